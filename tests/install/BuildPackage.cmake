# Makes the Debian package as an office would get it and unpacks it into a fresh folder.
# The package is built in a build tree of its own, inside this one: its program must have the
# installed data folder compiled in as the report folder, which the tree under test does not.
# Arguments (-D): SOURCE_DIR, BUILD_DIR, PACKAGE_DIR, UNPACK_DIR, GENERATOR, MAKE_PROGRAM,
# CXX_COMPILER, CPACK.
foreach(argument SOURCE_DIR BUILD_DIR PACKAGE_DIR UNPACK_DIR GENERATOR CPACK)
    if(NOT DEFINED ${argument})
        message(FATAL_ERROR "BuildPackage.cmake needs -D${argument}=...")
    endif()
endforeach()

set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
    -DUNITSEL_REPORT_DIR=/usr/share/unitselection -DBUILD_TESTING=OFF -DUNITSEL_BENCH=OFF)
if(MAKE_PROGRAM)
    list(APPEND configure -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
if(CXX_COMPILER)
    list(APPEND configure -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
endif()
execute_process(COMMAND ${configure} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --parallel COMMAND_ERROR_IS_FATAL ANY)

file(REMOVE_RECURSE ${PACKAGE_DIR})
execute_process(COMMAND ${CPACK} -G DEB -B ${PACKAGE_DIR} WORKING_DIRECTORY ${BUILD_DIR}
                COMMAND_ERROR_IS_FATAL ANY)
file(GLOB packages ${PACKAGE_DIR}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package in ${PACKAGE_DIR}, found: ${packages}")
endif()

file(REMOVE_RECURSE ${UNPACK_DIR})
file(MAKE_DIRECTORY ${UNPACK_DIR})
execute_process(COMMAND dpkg -x ${packages} ${UNPACK_DIR} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "unpacked ${packages} into ${UNPACK_DIR}")
