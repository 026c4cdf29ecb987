add_executable(device_test
    ${CMAKE_CURRENT_LIST_DIR}/parse_texttoint_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/device_map_test.cpp)
target_link_libraries(device_test PRIVATE zrt::device zrt::parse GTest::gtest_main)
add_test(NAME device_tables COMMAND device_test)
