# The programs' own command-line answers (--version, --help).
add_executable(programs_test ${CMAKE_CURRENT_LIST_DIR}/programs_test.cpp)
target_link_libraries(programs_test PRIVATE zrt::test_support GTest::gtest_main)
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

