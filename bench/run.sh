#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the test suite; the figures go to
# docs/performance.md by hand).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/tools/build.sh"
echo "== link: 23-register read, ours vs libmodbus"
"$build/bench/link_bench" 3000
echo "== device search of an empty line"
"$build/bench/search_bench" 3
echo "== start-up: exec to mapped window, the program vs a bare Qt Widgets window (Xvfb)"
if command -v Xvfb > /dev/null && [ -x "$build/bench/startup_bench" ]; then
    "$build/bench/startup_bench" 20
else
    echo "skipped: needs Xvfb (Debian xvfb) and libxcb1-dev at build time"
fi
echo "== zrt1ctl line: cycle time of 1, 8 and 32 units on zrt1-sim --pace"
"$build/bench/line_bench" 5
echo "== version reader on crafted files"
"$build/bench/versionread_bench" 5
echo "== stroke-test: measured steps against zrt1-sim's true edge times (real time, --pace)"
if [ -x "$build/bench/stroke_bench" ]; then
    "$build/bench/stroke_bench" 2 3 6.5 12
else
    echo "skipped: needs the test suite's support (ZRT_BUILD_TESTS) on Linux"
fi
