# zrt1ctl as a process: against zrt1-sim on pseudo-terminals, and its frames against
# libmodbus's RTU server.
find_package(nlohmann_json 3 REQUIRED)
add_executable(cli_test
    ${CMAKE_CURRENT_LIST_DIR}/ctlprocess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cli_sim_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cli_libmodbus_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cli_stroke_test.cpp)
target_compile_definitions(cli_test PRIVATE ZRT1CTL_PATH="$<TARGET_FILE:zrt1ctl>")
target_link_libraries(cli_test PRIVATE zrt::test_support nlohmann_json::nlohmann_json
                      PkgConfig::LIBMODBUS GTest::gtest_main)
add_dependencies(cli_test zrt1ctl zrt1-sim)
include(GoogleTest)
gtest_discover_tests(cli_test TEST_PREFIX "cli." PROPERTIES ENVIRONMENT "${ZRT_TEST_ENV}"
                     DISCOVERY_TIMEOUT 30)

# zrt1ctl's reader of the window's settings file against the window's own: one table, both
# readers, the same results.
if(TARGET zrt::window)
    add_executable(settings_readers_test ${CMAKE_CURRENT_LIST_DIR}/settings_readers_test.cpp)
    target_link_libraries(settings_readers_test PRIVATE zrt::cli zrt::window zrt::test_support
                          GTest::gtest)
    add_test(NAME cli.settings_readers COMMAND settings_readers_test)
    set_tests_properties(cli.settings_readers PROPERTIES ENVIRONMENT "${ZRT_TEST_ENV}")
endif()
