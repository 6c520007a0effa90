# Makes the Debian package from the build tree under test, as an office would get it, and unpacks
# it into a fresh folder. Arguments (-D): BUILD_DIR, PACKAGE_DIR, UNPACK_DIR, CPACK.
foreach(argument BUILD_DIR PACKAGE_DIR UNPACK_DIR CPACK)
    if(NOT DEFINED ${argument})
        message(FATAL_ERROR "BuildPackage.cmake needs -D${argument}=...")
    endif()
endforeach()

file(REMOVE_RECURSE ${PACKAGE_DIR})
# Packed under the group-writable umask of a Debian 13 login, whatever the caller's: the modes of
# the package's folders must not come from the umask of the one who builds (lintian's check).
execute_process(COMMAND sh -c "umask 0002 && exec \"$0\" -G DEB -B \"$1\"" ${CPACK} ${PACKAGE_DIR}
                WORKING_DIRECTORY ${BUILD_DIR} COMMAND_ERROR_IS_FATAL ANY)
file(GLOB packages ${PACKAGE_DIR}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package in ${PACKAGE_DIR}, found: ${packages}")
endif()

file(REMOVE_RECURSE ${UNPACK_DIR})
file(MAKE_DIRECTORY ${UNPACK_DIR})
execute_process(COMMAND dpkg -x ${packages} ${UNPACK_DIR} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "unpacked ${packages} into ${UNPACK_DIR}")
