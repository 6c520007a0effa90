# Every custom build step (Qt's moc and rcc among them) runs through cmake/utf8-step, which gives
# it a UTF-8 locale when the build's environment has none, so that a build from a login without a
# locale is as quiet as any other. A launcher set before (CTest's, with CTEST_USE_LAUNCHERS) still
# runs, inside this one.
get_property(unitsel_step_launcher GLOBAL PROPERTY RULE_LAUNCH_CUSTOM)
string(STRIP "/bin/sh \"${CMAKE_SOURCE_DIR}/cmake/utf8-step\" ${unitsel_step_launcher}"
       unitsel_step_launcher)
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM "${unitsel_step_launcher}")
