#!/usr/bin/env bash
# The Windows installer: builds the program folder (tools/windows-build.sh, in build-win-app or
# $WIN_APP_BUILD_DIR) and packs it with NSIS into ZRT1Setup-<version>-setup.exe beside it
# (packaging/windows/). The installer's path is the last line printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WIN_APP_BUILD_DIR:-$root/build-win-app}
SECONDS=0

# makensis must be there when windows-build.sh configures: the installer target needs it.
bash "$root/tools/deps.sh" nsis
WIN_APP_BUILD_DIR=$build bash "$root/tools/windows-build.sh"

echo "== installer (${SECONDS} s)"
rm -f "$build"/ZRT1Setup-*-setup.exe
cmake --build "$build" --target zrt_installer
setup=$(ls "$build"/ZRT1Setup-*-setup.exe)
echo "== done (${SECONDS} s): $(du -h "$setup" | cut -f1)"
echo "$setup"
