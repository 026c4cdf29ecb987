add_executable(link_crc_test ${CMAKE_CURRENT_LIST_DIR}/link_crc_test.cpp)
target_link_libraries(link_crc_test PRIVATE zrt_link zrt_test_support GTest::gtest_main)
add_test(NAME link_crc COMMAND link_crc_test)
