# The hardening that Debian's dpkg-buildflags gives C++ on the release this tree is built on
# (hardening=+all), for the optimised builds (Release and RelWithDebInfo, the tree that
# scripts/test builds and packs): on Debian 12 the stack protector for functions with arrays or
# addresses taken, glibc's checked variants of the string and memory functions, read-only
# relocations bound at start-up and position independent executables; Debian 13 adds stack clash
# protection and control-flow protection. The flags are asked of dpkg-buildflags when the tree is
# configured, so that each release's package follows that release's policy; without it (not a
# Debian machine) Debian 12's set is used. Debug and sanitizer builds stay as they are:
# _FORTIFY_SOURCE needs optimisation, and the sanitizers do their own checking (scripts/fuzz turns
# it off).
option(UNITSEL_HARDENING "Build optimised binaries with Debian's hardening flags" ON)

# Every target, executable or not, is position independent; executables are linked as PIE.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

# The hardening flags among dpkg-buildflags' VARIABLE (CPPFLAGS, CXXFLAGS, LDFLAGS), as a list;
# the optimisation, debug and file-prefix flags stay the build type's. -Wformat is left out: the
# project's -Wformat=2 holds it, and a -Wformat after it would lower it to level 1.
function(unitsel_debian_hardening variable out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${UNITSEL_DPKG_BUILDFLAGS} --get ${variable}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags INCLUDE REGEX
         "^(-fstack-protector.*|-fstack-clash-protection|-fcf-protection.*|-mbranch-protection=.*|-Werror=format-security|-D_FORTIFY_SOURCE=.*|-Wl,-z,(relro|now))$")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

if(UNITSEL_HARDENING)
    find_program(UNITSEL_DPKG_BUILDFLAGS dpkg-buildflags)
    if(UNITSEL_DPKG_BUILDFLAGS)
        unitsel_debian_hardening(CPPFLAGS cpp_flags)
        unitsel_debian_hardening(CXXFLAGS cxx_flags)
        unitsel_debian_hardening(LDFLAGS link_flags)
        set(compile_flags ${cxx_flags} ${cpp_flags})
        list(TRANSFORM link_flags REPLACE "^-Wl," "LINKER:")
    else()
        set(compile_flags -fstack-protector-strong -Werror=format-security
                          -D_FORTIFY_SOURCE=2)
        set(link_flags LINKER:-z,relro LINKER:-z,now)
    endif()
    message(STATUS "Hardening of optimised builds: ${compile_flags} ${link_flags}")
    # A compiler that defines _FORTIFY_SOURCE itself would warn about a second definition.
    list(TRANSFORM compile_flags REPLACE "^-D_FORTIFY_SOURCE=" "-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=")
    list(JOIN compile_flags ";" compile_flags)
    list(JOIN link_flags ";" link_flags)
    add_compile_options("$<$<CONFIG:Release,RelWithDebInfo>:${compile_flags}>")
    add_link_options("$<$<CONFIG:Release,RelWithDebInfo>:${link_flags}>")
endif()
