add_executable(link_transaction_test
    ${CMAKE_CURRENT_LIST_DIR}/link_transaction_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link_port_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link_answerregister_test.cpp)
target_link_libraries(link_transaction_test PRIVATE zrt::link zrt::test_support GTest::gtest_main)
add_test(NAME link_transactions COMMAND link_transaction_test)

add_executable(link_libmodbus_test ${CMAKE_CURRENT_LIST_DIR}/link_libmodbus_test.cpp)
target_link_libraries(link_libmodbus_test PRIVATE zrt::link zrt::test_support PkgConfig::LIBMODBUS
                      GTest::gtest_main)
add_test(NAME link_libmodbus COMMAND link_libmodbus_test)
