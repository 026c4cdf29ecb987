# The link's answer checks, run through the real transactions over a socket pair (StreamPeer).
# A run adds what it finds to its first folder, so give it a scratch folder before the seeds:
#   mkdir -p /tmp/fuzz_modbus_read
#   build-fuzz/fuzz/fuzz_modbus_read -max_total_time=30 /tmp/fuzz_modbus_read fuzz/corpus/fuzz_modbus_read
# A long run: -runs=10000000 (or -max_total_time=3600) instead of -max_total_time=30.
if(NOT COMMAND zrt_add_fuzzer)
    # A libFuzzer target from its sources (*.c, *.cpp) and the libraries it links, in any order.
    function(zrt_add_fuzzer name)
        set(sources)
        set(libs)
        foreach(item IN LISTS ARGN)
            if(item MATCHES "\\.(c|cc|cpp)$")
                list(APPEND sources ${item})
            else()
                list(APPEND libs ${item})
            endif()
        endforeach()
        add_executable(${name} ${sources})
        target_link_libraries(${name} PRIVATE ${libs})
        target_compile_options(${name} PRIVATE ${ZRT_FUZZ_FLAGS})
        target_link_options(${name} PRIVATE ${ZRT_FUZZ_FLAGS})
    endfunction()
endif()

# The link and the stream peer, instrumented for coverage like the targets themselves.
add_library(zrt_link_fuzz STATIC
    ${PROJECT_SOURCE_DIR}/link/modbusrtu.cpp
    ${PROJECT_SOURCE_DIR}/link/portmap.cpp
    ${PROJECT_SOURCE_DIR}/link/serialport.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/streampeer.cpp)
target_include_directories(zrt_link_fuzz PUBLIC ${PROJECT_SOURCE_DIR}/link
                           ${PROJECT_SOURCE_DIR}/tests/support)
target_compile_options(zrt_link_fuzz PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                       -fno-omit-frame-pointer)

zrt_add_fuzzer(fuzz_modbus_read fuzz_modbus_read.cpp zrt_link_fuzz)
zrt_add_fuzzer(fuzz_modbus_write fuzz_modbus_write.cpp zrt_link_fuzz)
