add_executable(session_test ${CMAKE_CURRENT_LIST_DIR}/session_test.cpp)
target_link_libraries(session_test PRIVATE zrt::session GTest::gtest_main)
add_test(NAME session_layer COMMAND session_test)
