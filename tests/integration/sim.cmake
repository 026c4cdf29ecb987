# zrt1-sim against libmodbus as an independent Modbus master, the simulator's own command line
# and its log of true edge times. Each test starts its own simulator on its own pseudo-terminal.
add_executable(sim_test
    ${CMAKE_CURRENT_LIST_DIR}/sim_modbus_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim_valve_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim_process_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim_edges_test.cpp)
target_link_libraries(sim_test PRIVATE zrt::device zrt::test_support PkgConfig::LIBMODBUS
                      GTest::gtest_main)
add_dependencies(sim_test zrt1-sim)
include(GoogleTest)
gtest_discover_tests(sim_test TEST_PREFIX "sim." PROPERTIES ENVIRONMENT "${ZRT_TEST_ENV}"
                     DISCOVERY_TIMEOUT 30)
