# shellcheck shell=bash
# Sourced by the scripts that run Windows programs under Wine against zrt1-sim on Linux.
#
# zrt_linux_sim_build TARGET...  builds zrt1-sim and the other targets named for Linux into
#     $sim_build, configured alike by every script (the tests on, for zrt-wine-runner), so that
#     they share one build; sets `sim` to the simulator.
# zrt_sim_on_com N [ARG...]  starts zrt1-sim with the arguments given, its line linked as COMN
#     of the Wine prefix (tools/wineprefix.sh), adds it to `pids` and waits for the link.

zrt_linux_sim_build() {
    cmake -S "$root" -B "$sim_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZRT_BUILD_TESTS=ON \
        -DZRT_BUILD_BENCH=OFF -DZRT_BUILD_APP=OFF >/dev/null
    cmake --build "$sim_build" -j"$(nproc)" --target zrt1-sim "$@"
    sim=$sim_build/sim/zrt1-sim
}

zrt_sim_on_com() {
    local port=$WINEPREFIX/dosdevices/com$1
    shift
    "$sim" --link "$port" "$@" >/dev/null &
    pids+=($!)
    for _ in $(seq 50); do
        [ -e "$port" ] && return 0
        sleep 0.1
    done
    echo "zrt1-sim did not come up on $(basename "$port" | tr a-z A-Z)"
    exit 1
}
