#!/usr/bin/env bash
# The Windows program folder: gets the Qt for Windows that tools/qt-mingw.sh builds, cross-builds
# the window and everything else the Windows build has (zrtutils, zrt1ctl, the test programs of
# the back ends and the window's own tests) with MinGW-w64 into build-win-app (or
# $WIN_APP_BUILD_DIR), and assembles dist/ there: the program,
# zrt1ctl, zrtutils, the Qt DLLs and plug-ins they load, MinGW's C++ run time and Qt's Russian
# texts, all stripped. The folder runs as it is, copied anywhere on Windows (or into a Wine prefix).
# This is the one cross-build: tools/wine-test.sh and tools/windows-shot.sh run what it made.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WIN_APP_BUILD_DIR:-$root/build-win-app}
jobs=$(nproc)
SECONDS=0

bash "$root/tools/deps.sh" g++-mingw-w64-x86-64-posix googletest icoutils qt6-translations-l10n

echo "== Qt for Windows (${SECONDS} s)"
qt=$(bash "$root/tools/qt-mingw.sh" | tail -1)
echo "$qt"

echo "== cross-build for Windows (${SECONDS} s)"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DZRT_BUILD_APP=ON -DZRT_BUILD_BENCH=OFF \
    -DZRT_GTEST_SOURCE_DIR=/usr/src/googletest \
    -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
cmake --build "$build" -j"$jobs"

echo "== program folder (${SECONDS} s)"
dist=$build/dist
rm -rf "$dist"
mkdir -p "$dist/platforms" "$dist/styles" "$dist/translations"
bin=$build/bin
# The window, zrt1ctl and zrtutils; MinGW's C++ run time, which the build put beside them.
cp "$bin/ZRT1Setup.exe" "$bin/zrt1ctl.exe" "$bin/libzrtutils.dll" \
    "$bin/libstdc++-6.dll" "$bin/libgcc_s_seh-1.dll" "$bin/libwinpthread-1.dll" "$dist/"
# Qt: the three libraries the window links; the Windows platform (offscreen for running without
# a display) and the native style. Qt looks for plug-ins in these folders beside the program.
cp "$qt/bin/Qt6Core.dll" "$qt/bin/Qt6Gui.dll" "$qt/bin/Qt6Widgets.dll" "$dist/"
cp "$qt/plugins/platforms/qwindows.dll" "$qt/plugins/platforms/qoffscreen.dll" "$dist/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$dist/styles/"
# Qt's Russian texts (Да/Нет in the message boxes), from Debian's qt6-translations-l10n; the
# program loads them from "translations" beside itself.
cp /usr/share/qt6/translations/qtbase_ru.qm "$dist/translations/"

find "$dist" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

echo "== done (${SECONDS} s): $dist, $(du -sh "$dist" | cut -f1)"
find "$dist" -type f -printf '%P\t%s\n' | sort
