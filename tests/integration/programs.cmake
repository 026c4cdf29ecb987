# The programs' own command-line answers (--version, --help), and zrt1ctl's bash completion as
# bash runs it.
add_executable(programs_test ${CMAKE_CURRENT_LIST_DIR}/programs_test.cpp)
target_link_libraries(programs_test PRIVATE zrt::test_support zrt::utils GTest::gtest_main)
target_compile_definitions(programs_test PRIVATE
    ZRT1CTL_PATH="$<TARGET_FILE:zrt1ctl>"
    ZRT_TEST_VERSION="${CMAKE_PROJECT_VERSION}"
    ZRT_TEST_COPYRIGHT="${ZRT_MAKER_COPYRIGHT}"
    ZRT_TEST_WEB="${ZRT_MAKER_WEB}")
add_dependencies(programs_test zrt1ctl zrt1-sim)
if(TARGET ZRT1Setup)
    target_compile_definitions(programs_test PRIVATE ZRT1SETUP_PATH="$<TARGET_FILE:ZRT1Setup>")
    add_dependencies(programs_test ZRT1Setup)
endif()
add_test(NAME programs.version_and_help COMMAND programs_test)

# Needs bash-completion, whose helpers the script uses as every completion does; skipped (77)
# where it is not installed.
add_test(NAME cli.bash_completion
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/completion_test.sh ${ZRT_CTL_COMPLETION}
                 $<TARGET_FILE:zrt1ctl>)
set_tests_properties(cli.bash_completion PROPERTIES SKIP_RETURN_CODE 77)
