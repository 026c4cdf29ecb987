# The link's answer checks, run through the real transactions over a socket pair (StreamPeer).
# fuzz/run.sh runs them with the others (a long run: bash fuzz/run.sh -runs=10000000 fuzz_modbus_read).
# The link and the stream peer, instrumented for coverage like the targets themselves.
add_library(zrt_link_fuzz STATIC
    ${PROJECT_SOURCE_DIR}/link/linktrace.cpp
    ${PROJECT_SOURCE_DIR}/link/modbusrtu.cpp
    ${PROJECT_SOURCE_DIR}/link/portmap.cpp
    ${PROJECT_SOURCE_DIR}/link/serialport_posix.cpp
    ${PROJECT_SOURCE_DIR}/link/serialtimeouts.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/streampeer.cpp)
add_library(zrt::link_fuzz ALIAS zrt_link_fuzz)
target_compile_options(zrt_link_fuzz PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                       -fno-omit-frame-pointer)

zrt_add_fuzzer(fuzz_modbus_read SOURCES fuzz_modbus_read.cpp LIBS zrt::link_fuzz)
zrt_add_fuzzer(fuzz_modbus_write SOURCES fuzz_modbus_write.cpp LIBS zrt::link_fuzz)
