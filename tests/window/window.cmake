# Tests of the window's behaviour against zrt1-sim on pseudo-terminals, message boxes scripted.
add_library(zrt_window_test_support STATIC windowfixture.h windowfixture.cpp)
set_target_properties(zrt_window_test_support PROPERTIES AUTOMOC ON)
add_library(zrt::window_test_support ALIAS zrt_window_test_support)
target_link_libraries(zrt_window_test_support PUBLIC zrt::window zrt::test_support Qt6::Test)

set(tests tst_connection tst_indicators tst_settings tst_parameters tst_commands tst_search
          tst_messageboxes tst_accessibility tst_keyboard tst_about tst_trace)
# The long soak run with its settings file stays with Linux.
if(NOT WIN32)
    list(APPEND tests tst_soak)
endif()
foreach(name ${tests})
    add_executable(${name} ${name}.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE zrt::window_test_support)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ZRT_TEST_ENV}" TIMEOUT 300)
endforeach()

# Renders the real window (idle or connected to zrt1-sim) to PNG files, for looking at it.
add_executable(zrt-window-shot window_shot.cpp)
target_link_libraries(zrt-window-shot PRIVATE zrt::window_test_support)

# The About test reads the block embedded in itself and the one of the real program, and a
# program of ours without one (zrt-render-form). On Windows the programs lie side by side in bin/
# and are named by their file names alone.
zrt_add_version_block(tst_about)
add_dependencies(tst_about zrt-render-form)
if(WIN32)
    set(program $<TARGET_FILE_NAME:ZRT1Setup>)
    set(noBlock $<TARGET_FILE_NAME:zrt-render-form>)
else()
    set(program $<TARGET_FILE:ZRT1Setup>)
    set(noBlock $<TARGET_FILE:zrt-render-form>)
endif()
target_compile_definitions(tst_about PRIVATE ZRT1SETUP_PATH="${program}"
                           ZRT_NO_VERSION_BLOCK_PATH="${noBlock}"
                           ZRT_MAKER_COPYRIGHT="${ZRT_MAKER_COPYRIGHT}")
add_dependencies(tst_about ZRT1Setup)

# The settings tests fill and read the store itself: the settings file, or the registry.
if(WIN32)
    target_sources(tst_settings PRIVATE settingsstore.h settingsstore_win32.cpp)
else()
    target_sources(tst_settings PRIVATE settingsstore.h settingsstore_posix.cpp)
endif()
