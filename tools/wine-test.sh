#!/usr/bin/env bash
# The Windows back ends, proven under Wine: cross-builds the Windows programs with MinGW-w64 into
# build-win (or $WIN_BUILD_DIR), builds zrt1-sim for Linux into build-sim (or $SIM_BUILD_DIR),
# and runs every Windows test program under Wine in a throwaway prefix. The link's tests reach
# zrt1-sim on Linux pseudo-terminals that the prefix maps as COM ports. Any failure exits
# non-zero; the prefix and every process started here are gone afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win_build=${WIN_BUILD_DIR:-$root/build-win}
sim_build=${SIM_BUILD_DIR:-$root/build-sim}
jobs=$(nproc)
SECONDS=0

bash "$root/tools/deps.sh" g++-mingw-w64-x86-64-posix wine wine64 googletest

echo "== cross-build for Windows (${SECONDS} s)"
cmake -S "$root" -B "$win_build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DZRT_BUILD_APP=OFF -DZRT_BUILD_BENCH=OFF \
    -DZRT_GTEST_SOURCE_DIR=/usr/src/googletest >/dev/null
cmake --build "$win_build" -j"$jobs"

echo "== zrt1-sim for Linux (${SECONDS} s)"
cmake -S "$root" -B "$sim_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZRT_BUILD_TESTS=OFF \
    -DZRT_BUILD_BENCH=OFF -DZRT_BUILD_APP=OFF >/dev/null
cmake --build "$sim_build" -j"$jobs" --target zrt1-sim
sim=$sim_build/sim/zrt1-sim

# A prefix of our own, without a display, quiet, with no Mono or Gecko to install.
export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/zrt-wine.XXXXXX)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

echo "== Wine prefix (${SECONDS} s)"
# The server is started first, with its own log: a line that hangs up under it makes it print
# its state, which is noise here.
wineserver -p 2>"$WINEPREFIX.server.log" || true
rm -f "$WINEPREFIX.server.log"
wineboot --init >/dev/null 2>&1

# COM5: one unit at address 1; COM6: a unit that answers one request and then hangs up;
# COM255: one unit, for the longest port name; COM9: no port at all (a link to nowhere).
dosdevices=$WINEPREFIX/dosdevices
"$sim" --link "$dosdevices/com5" >/dev/null &
pids+=($!)
"$sim" --link "$dosdevices/com6" --hangup-after 1 >/dev/null &
pids+=($!)
"$sim" --link "$dosdevices/com255" >/dev/null &
pids+=($!)
ln -sfn /nonexistent/zrt-no-port "$dosdevices/com9"
for n in 5 6 255; do
    for _ in $(seq 50); do
        [ -e "$dosdevices/com$n" ] && break
        sleep 0.1
    done
    [ -e "$dosdevices/com$n" ] || { echo "zrt1-sim did not come up on COM$n"; exit 1; }
done

echo "== Windows tests under Wine (${SECONDS} s)"
# The programs run as on a Russian Windows, with the ANSI code page 1251 (Wine takes it from the
# locale's name; the locale need not be installed).
export ZRT_COM_SIM=COM5 ZRT_COM_HANGUP=COM6 ZRT_COM_ABSENT=COM9 ZRT_COM_HIGH=COM255
failed=0
for test in "$win_build"/bin/win32_*_test.exe; do
    echo "-- $(basename "$test")"
    (cd "$(dirname "$test")" && LC_ALL=ru_RU.UTF-8 timeout 300 wine "$test") || failed=1
done
echo "== Wine tests done (${SECONDS} s)"
exit $failed
