# The hardening that Debian's dpkg-buildflags gives C++ (hardening=+all), for Release builds: the
# stack protector for functions with arrays or addresses taken, glibc's checked variants of the
# string and memory functions, read-only relocations bound at start-up, and position independent
# executables, for the optimised builds (Release and RelWithDebInfo, the tree that scripts/test
# builds and packs). Debug and sanitizer builds stay as they are: _FORTIFY_SOURCE needs
# optimisation, and the sanitizers do their own checking (scripts/fuzz turns it off).
option(UNITSEL_HARDENING "Build optimised binaries with Debian's hardening flags" ON)

# Every target, executable or not, is position independent; executables are linked as PIE.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

if(UNITSEL_HARDENING)
    # A compiler that defines _FORTIFY_SOURCE itself would warn about a second definition.
    add_compile_options("$<$<CONFIG:Release,RelWithDebInfo>:-fstack-protector-strong;-Wformat;-Werror=format-security;-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    add_link_options("$<$<CONFIG:Release,RelWithDebInfo>:LINKER:-z,relro;LINKER:-z,now>")
endif()
