# zrt1ctl report: set and send recording against zrt1-sim, the report's files and JSON through
# the program, and the document rendered by headless Chromium (skipped, with the reason, when
# Chromium cannot start). The hand-written records in report/ stand for what line and
# stroke-test write.
add_executable(cli_report_sim_test
    ${CMAKE_CURRENT_LIST_DIR}/ctlprocess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cli_report_test.cpp)
target_compile_definitions(cli_report_sim_test PRIVATE ZRT1CTL_PATH="$<TARGET_FILE:zrt1ctl>")
target_link_libraries(cli_report_sim_test PRIVATE zrt::test_support nlohmann_json::nlohmann_json
                      GTest::gtest_main)
add_dependencies(cli_report_sim_test zrt1ctl zrt1-sim)
gtest_discover_tests(cli_report_sim_test TEST_PREFIX "cli.report." PROPERTIES
                     ENVIRONMENT "${ZRT_TEST_ENV}" DISCOVERY_TIMEOUT 30)

find_package(ZLIB REQUIRED)
add_executable(report_browser_test ${CMAKE_CURRENT_LIST_DIR}/report_browser_test.cpp)
target_compile_definitions(report_browser_test PRIVATE
    ZRT1CTL_PATH="$<TARGET_FILE:zrt1ctl>"
    ZRT_REPORT_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/report")
target_link_libraries(report_browser_test PRIVATE zrt::test_support ZLIB::ZLIB GTest::gtest_main)
add_dependencies(report_browser_test zrt1ctl)
gtest_discover_tests(report_browser_test TEST_PREFIX "cli.report_browser." PROPERTIES
                     ENVIRONMENT "${ZRT_TEST_ENV}" TIMEOUT 60 DISCOVERY_TIMEOUT 30)
