add_executable(cli_linetable_test ${CMAKE_CURRENT_LIST_DIR}/cli_linetable_test.cpp)
target_link_libraries(cli_linetable_test PRIVATE zrt::cli GTest::gtest_main)
add_test(NAME cli_linetable COMMAND cli_linetable_test)
