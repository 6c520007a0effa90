# Run by CPack before it makes a package: the packaged program must look for its report project
# in the folder where the package puts it.
set(packaged_report_dir "${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_UNITSEL_DATA_FOLDER}")
if(NOT CPACK_UNITSEL_REPORT_DIR STREQUAL packaged_report_dir)
    message(FATAL_ERROR
        "This build's Project1 looks for rav1.rav in ${CPACK_UNITSEL_REPORT_DIR}, but the package "
        "installs it in ${packaged_report_dir}. Configure the package build with "
        "-DUNITSEL_REPORT_DIR=${packaged_report_dir}.")
endif()
