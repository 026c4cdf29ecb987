#!/usr/bin/env bash
# The Windows program under Wine, connected to a simulated unit: builds the program folder
# (tools/windows-build.sh; the cross-build that tools/wine-test.sh made before is only brought up
# to date) and zrt1-sim for Linux (into build-sim, or $SIM_BUILD_DIR), maps
# zrt1-sim's pseudo-terminal as COM5 of a throwaway prefix, runs the window from a copy of the
# program folder on Qt's offscreen platform (no display), grabs each page to
# build-win-app/shot/window-page<N>.png (or into $1), and shows the settings the window saved in
# the registry when it closed. Any failure exits non-zero; the prefix and every process started
# here are gone afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WIN_APP_BUILD_DIR:-$root/build-win-app}
sim_build=${SIM_BUILD_DIR:-$root/build-sim}
out=$(realpath -m "${1:-$build/shot}")
SECONDS=0

bash "$root/tools/deps.sh" wine wine64 fonts-dejavu-core locales
WIN_APP_BUILD_DIR=$build bash "$root/tools/windows-build.sh"

echo "== zrt1-sim for Linux (${SECONDS} s)"
source "$root/tools/linuxsim.sh"
zrt_linux_sim_build

# A throwaway prefix of our own, with no display: Wine's null graphics driver, Qt's offscreen
# platform.
source "$root/tools/wineprefix.sh"
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1

zrt_sim_on_com 5

# The program folder as it ships, with the grabbing program beside ZRT1Setup.exe.
folder=$WINEPREFIX/drive_c/ZRT1Setup
cp -r "$build/dist" "$folder"
x86_64-w64-mingw32-strip --strip-unneeded -o "$folder/win32_window_shot.exe" \
    "$build/bin/win32_window_shot.exe"

# Wine passes no QT_* variable from Linux; WINE-prefixed ones reach the program without the
# prefix. The offscreen platform reads its fonts from one folder and, for a family it lacks,
# takes any font that has the script: with DejaVu's whole folder the Latin letters came out in
# a serif face next to sans Cyrillic. The folder holds DejaVu Sans alone, the face the window
# has on Linux.
fonts=$WINEPREFIX/drive_c/fonts
mkdir -p "$fonts"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
    "$fonts/"

echo "== ZRT1Setup.exe starts (${SECONDS} s)"
# The program itself, from its folder: it creates its registry key when it starts, which shows
# that it found every DLL and plug-in and got as far as building its window (the key is made
# there). Then it is ended; it saves nothing.
key='HKCU\Software\Norvant\ZRT1Setup\1.0'
(cd "$folder" && WINEQT_QPA_PLATFORM=offscreen WINEQT_QPA_FONTDIR='C:\fonts' \
    exec wine ZRT1Setup.exe) &
program=$!
pids+=($program)
started=0
for _ in $(seq 120); do
    if wine reg query "$key" >/dev/null 2>&1; then
        started=1
        break
    fi
    kill -0 "$program" 2>/dev/null || break
    sleep 0.5
done
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
[ "$started" = 1 ] || { echo "ZRT1Setup.exe did not start"; exit 1; }
echo "started: its registry key is there"

echo "== the window on COM5 (${SECONDS} s)"
mkdir -p "$out"
(cd "$folder" && LC_ALL=ru_RU.UTF-8 WINEQT_QPA_PLATFORM=offscreen WINEQT_QPA_FONTDIR='C:\fonts' \
    timeout 300 wine win32_window_shot.exe "Z:${out//\//\\}" COM5)
ls -l "$out"

echo "== settings saved on closing (${SECONDS} s)"
wine reg query "$key\\Connection" | tr -d '\r'
echo "== done (${SECONDS} s)"
