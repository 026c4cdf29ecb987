# zrt1ctl report's model, its JSON and its HTML writer, without a port.
add_executable(cli_report_test ${CMAKE_CURRENT_LIST_DIR}/cli_report_test.cpp)
target_link_libraries(cli_report_test PRIVATE zrt::cli GTest::gtest_main)
target_compile_definitions(cli_report_test PRIVATE
    ZRT_REPORT_FIXTURES="${PROJECT_SOURCE_DIR}/tests/integration/report")
add_test(NAME cli.report_model COMMAND cli_report_test)
