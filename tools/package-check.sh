#!/usr/bin/env bash
# Builds the Debian package zrt1setup, installs it on this machine with apt-get, checks what it
# installed and that the installed programs run, then removes and purges it and checks that
# nothing of it is left. Needs root (or sudo) and Debian's package mirror for the dependencies.
#
#   bash tools/package-check.sh [BUILD_DIR]
#
# BUILD_DIR (default ./build-package) is configured for /usr without tests and benchmarks, so
# the package is made exactly as a release would be. A zrt1setup package installed before the
# check is purged first; the machine is left without it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-package}
started=$(date +%s)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

step() { printf '\n== %s\n' "$*"; }
fail() {
    echo "package-check: $*" >&2
    exit 1
}
installed() { dpkg-query -W -f='${Status}' zrt1setup 2>/dev/null | grep -q "install ok installed"; }
known() { dpkg-query -W zrt1setup >/dev/null 2>&1; }
purge() { known && $sudo apt-get purge -y -q zrt1setup >/dev/null; true; }

scratch=$(mktemp -d /tmp/zrt1setup-package-XXXXXX)
chmod 755 "$scratch" # apt's download user reads the package file from here
cleanup() {
    local rc=$?
    purge || rc=1
    rm -rf "$scratch"
    exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if known; then
    step "Purging a zrt1setup installed before this check"
    purge
fi

step "Building the package in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DZRT_BUILD_TESTS=OFF -DZRT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/zrt1setup_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/zrt1setup_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "expected one zrt1setup_*.deb in $build"
fi
deb="$scratch/$(basename "${debs[0]}")"
cp "${debs[0]}" "$deb"
chmod 644 "$deb"
version=$(dpkg-deb -f "$deb" Version)
dpkg-deb -f "$deb" Package Version Architecture Section Maintainer Depends

step "Installing $(basename "$deb")"
$sudo apt-get install -y -q "$deb" >"$scratch/apt.log" 2>&1 || {
    cat "$scratch/apt.log"
    fail "apt-get install failed"
}
installed || fail "zrt1setup is not installed after apt-get install"

step "Checking the install tree"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=/usr/lib/$multiarch
id=example.norvant.ZRT1Setup
expected=(
    /usr/bin/ZRT1Setup
    /usr/bin/zrt1-sim
    /usr/bin/zrt1ctl
    "$libdir"/libzrtutils.so
    "$libdir"/libzrtutils.so.1
    "$libdir"/libzrtutils.so.1.0.0
    "$libdir"/cmake/zrtutils/zrtutils-config.cmake
    "$libdir"/cmake/zrtutils/zrtutils-config-version.cmake
    "$libdir"/cmake/zrtutils/zrtutils-targets.cmake
    "$libdir"/cmake/zrtutils/zrtutils-targets-relwithdebinfo.cmake
    /usr/include/zrtutils/cp1251.h
    /usr/include/zrtutils/extfileutils.h
    /usr/include/zrtutils/extstrutils.h
    /usr/include/zrtutils/openarray.h
    /usr/include/zrtutils/tstrings.h
    /usr/include/zrtutils/zrtutilsexport.h
    "/usr/share/applications/$id.desktop"
    "/usr/share/metainfo/$id.metainfo.xml"
    "/usr/share/icons/hicolor/scalable/apps/$id.svg"
    /usr/share/man/man1/ZRT1Setup.1.gz
    /usr/share/man/man1/zrt1-sim.1.gz
    /usr/share/man/man1/zrt1ctl.1.gz
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
printf '%s\n' "${expected[@]}" | sort >"$scratch/expected"
# Every path the package owns that is not a directory: exactly the expected list.
dpkg-query -L zrt1setup | while read -r path; do
    if [ ! -d "$path" ] || [ -L "$path" ]; then echo "$path"; fi
done | sort >"$scratch/owned"
diff -u "$scratch/expected" "$scratch/owned" || fail "the package owns other files than expected"
for path in "${expected[@]}"; do
    [ -e "$path" ] || fail "missing: $path"
done
[ "$(readlink "$libdir/libzrtutils.so.1")" = libzrtutils.so.1.0.0 ] ||
    fail "libzrtutils.so.1 does not point to libzrtutils.so.1.0.0"
objdump -p "$libdir/libzrtutils.so.1.0.0" | grep -q 'SONAME *libzrtutils.so.1$' ||
    fail "libzrtutils has no SONAME libzrtutils.so.1"
# (with a merged /usr the loader may name it through /lib)
found=$(ldd /usr/bin/ZRT1Setup | awk '$1 == "libzrtutils.so.1" { print $3 }')
if [ -z "$found" ] || [ "$(readlink -f "$found")" != "$libdir/libzrtutils.so.1.0.0" ]; then
    fail "ZRT1Setup does not load the installed libzrtutils (it finds '$found')"
fi
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' ||
    fail "the computed dependencies do not name Qt"
echo "the package owns the ${#expected[@]} expected files"

step "Validating the menu entry and the metainfo"
desktop-file-validate "/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml"

step "Rendering the manual pages"
for page in /usr/share/man/man1/ZRT1Setup.1.gz /usr/share/man/man1/zrt1-sim.1.gz \
    /usr/share/man/man1/zrt1ctl.1.gz; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" >"$scratch/page.txt" 2>"$scratch/page.err"
    if [ -s "$scratch/page.err" ]; then
        cat "$scratch/page.err" >&2
        fail "$page renders with warnings"
    fi
    [ "$(wc -l <"$scratch/page.txt")" -gt 20 ] || fail "$page renders almost nothing"
    echo "$page: $(wc -l <"$scratch/page.txt") lines"
done
# The simulator's page comes from its --help: an option from the end of that text is in it.
grep -q -- '--max-seconds' <(zcat /usr/share/man/man1/zrt1-sim.1.gz | sed 's/\\-/-/g') ||
    fail "zrt1-sim.1 does not list --max-seconds"

step "Using the library from another CMake project"
for header in cp1251.h extfileutils.h extstrutils.h openarray.h tstrings.h zrtutilsexport.h; do
    echo "#include <$header>" |
        g++ -std=c++17 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I/usr/include/zrtutils -x c++ - ||
        fail "$header does not compile on its own"
done
mkdir -p "$scratch/consumer"
cat >"$scratch/consumer/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.22)
project(zrtutils_consumer CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(zrtutils 1 REQUIRED)
add_executable(consumer main.cpp)
target_link_libraries(consumer PRIVATE zrtutils::zrtutils)
EOF
cat >"$scratch/consumer/main.cpp" <<'EOF'
#include <extfileutils.h>
#include <extstrutils.h>

#include <cstdio>

int main(int argc, char** argv) {
    const std::string trimmed = TrimChar("**ZRT-1**", '*');
    const std::string version = GetVersionStr(argc > 1 ? argv[1] : "", "FileVersion", "none");
    std::printf("%s %s\n", trimmed.c_str(), version.c_str());
    return 0;
}
EOF
cmake -S "$scratch/consumer" -B "$scratch/consumer/build" >/dev/null
cmake --build "$scratch/consumer/build" >/dev/null
answer=$("$scratch/consumer/build/consumer" /usr/bin/ZRT1Setup)
[ "$answer" = "ZRT-1 $version" ] || fail "the library answered '$answer', expected 'ZRT-1 $version'"
echo "find_package(zrtutils) links and runs: $answer"

step "Running the installed programs"
export XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
rc=0
QT_QPA_PLATFORM=offscreen timeout 2 /usr/bin/ZRT1Setup >"$scratch/window.log" 2>&1 || rc=$?
if [ $rc -ne 124 ]; then
    cat "$scratch/window.log" >&2
    fail "ZRT1Setup ended by itself (exit $rc) instead of staying up for 2 s"
fi
echo "ZRT1Setup stayed up for 2 s offscreen"
rc=0
timeout 10 /usr/bin/zrt1-sim --max-seconds 1 >"$scratch/sim.out" 2>&1 || rc=$?
[ $rc -eq 0 ] || fail "zrt1-sim --max-seconds 1 exited with $rc: $(cat "$scratch/sim.out")"
line=$(head -n1 "$scratch/sim.out")
[[ $line =~ ^/dev/pts/[0-9]+$ ]] || fail "zrt1-sim printed '$line' instead of its pseudo-terminal"
echo "zrt1-sim served $line for 1 s"
# The installed zrt1ctl talks to the installed simulator.
timeout 20 /usr/bin/zrt1-sim --max-seconds 10 >"$scratch/sim2.out" 2>&1 &
sim=$!
for _ in $(seq 50); do [ -s "$scratch/sim2.out" ] && break; sleep 0.1; done
line=$(head -n1 "$scratch/sim2.out")
rc=0
/usr/bin/zrt1ctl status --port "$line" -a 1 --json >"$scratch/status.json" 2>&1 || rc=$?
kill "$sim" 2>/dev/null || true
wait "$sim" 2>/dev/null || true
[ $rc -eq 0 ] || fail "zrt1ctl status exited with $rc: $(cat "$scratch/status.json")"
grep -q '"firmware": *5' "$scratch/status.json" ||
    fail "zrt1ctl status did not report the simulated unit: $(cat "$scratch/status.json")"
echo "zrt1ctl read the status of the simulated unit on $line"

step "Removing the package"
$sudo apt-get remove -y -q zrt1setup >/dev/null
$sudo apt-get purge -y -q zrt1setup >/dev/null
known && fail "dpkg still knows zrt1setup after the purge"
for path in "${expected[@]}" /usr/include/zrtutils "$libdir/cmake/zrtutils"; do
    if [ -e "$path" ] || [ -L "$path" ]; then fail "left behind: $path"; fi
done
left=$(find /usr -path /usr/local -prune -o \( -iname '*zrt1*' -o -name '*zrtutils*' \) -print)
[ -z "$left" ] || fail "left behind in /usr: $left"
echo "nothing of zrt1setup is left in /usr"

echo
echo "package-check: $(basename "$deb") passed in $(($(date +%s) - started)) s"
