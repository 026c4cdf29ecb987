#!/usr/bin/env bash
# The installed window on a screen, worked with the keyboard as an operator works it: in a fresh
# prefix on a virtual display (tools/winedesktop.sh; Wine's X11 driver, Qt's Windows platform)
# the installer (built by tools/windows-installer.sh, or --installer FILE) installs the program
# silently; the window is started, the port list is set from COM1 to COM5 (Alt+С, then Down four
# times), where zrt1-sim answers, "Подключить" is pressed with Alt+П, the window polls the unit,
# its picture is taken (OUTDIR/window-windows.png; OUTDIR is build-win-app/desktop by default),
# "Отключить" is pressed with Alt+Т and the window is closed with "Выход" (Alt+Ы). The settings it
# saved are then read from the registry. Any failure exits non-zero; the prefix and every process
# started here are gone afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sim_build=${SIM_BUILD_DIR:-$root/build-sim}
setup=""
if [ "${1:-}" = --installer ]; then
    setup=$(realpath "$2")
    shift 2
fi
out=$(realpath -m "${1:-${WIN_APP_BUILD_DIR:-$root/build-win-app}/desktop}")
SECONDS=0

bash "$root/tools/deps.sh" wine wine64 xvfb x11-xkb-utils xdotool maim locales
[ -n "$setup" ] || setup=$(bash "$root/tools/windows-installer.sh" | tee >(cat >&2) | tail -1)

echo "== zrt1-sim for Linux (${SECONDS} s)"
source "$root/tools/linuxsim.sh"
zrt_linux_sim_build

source "$root/tools/wineprefix.sh"
source "$root/tools/winedesktop.sh"

# zrt1-sim on COM5, with a record of every frame: the polls show in it.
frames=$WINEPREFIX.frames
throwaway+=("$frames")
zrt_sim_on_com 5 --log "$frames"
# The requests that reached the unit.
requests() { grep -c ' rx ' "$frames" 2>/dev/null || true; }

echo "== install (${SECONDS} s)"
wine "Z:${setup//\//\\}" /S

echo "== the window (${SECONDS} s)"
(cd "$WINEPREFIX/drive_c/Program Files/ZRT1Setup" && exec wine ZRT1Setup.exe) &
pids+=($!)
window=$(wait_window "Настройка блоков ZRT-1")
xdotool windowfocus "$window"
sleep 1
echo "window $window: $(xdotool getwindowgeometry "$window" | tail -1 | sed 's/^ *//')"

# The port list (&СОМ-порт: Alt+С, Cyrillic Es) from COM1 down to COM5, then "&Подключить".
xdotool key alt+Cyrillic_es Down Down Down Down
sleep 0.5
xdotool key alt+Cyrillic_pe
# The window polls four times a second; a few seconds of polls show its indicators settled.
for _ in $(seq 100); do
    [ "$(requests)" -ge 8 ] && break
    sleep 0.2
done
[ "$(requests)" -ge 8 ] || { echo "FAIL: the window does not poll the unit on COM5"; exit 1; }
sleep 2
echo "polling: $(requests) requests so far"

mkdir -p "$out"
xdotool mousemove 0 0
maim --hidecursor --window "$window" "$out/window-windows.png"
echo "picture: $out/window-windows.png"

# "О&тключить" (Alt+Т): the polls stop.
xdotool key alt+Cyrillic_te
sleep 1
before=$(requests)
sleep 2
[ "$(requests)" = "$before" ] || { echo "FAIL: the window still polls after Отключить"; exit 1; }
echo "disconnected after $before requests"

# "В&ыход" (Alt+Ы): the window saves its settings and closes.
xdotool key alt+Cyrillic_yeru
wait_window_gone "$window"

echo "== the settings it saved (${SECONDS} s)"
connection=$(wine reg query 'HKCU\Software\Norvant\ZRT1Setup\1.0\Connection' | tr -d '\r')
echo "$connection"
grep -Eq '^ *CommPort +REG_SZ +4$' <<<"$connection" || { echo "FAIL: CommPort is not 4 (COM5)"; exit 1; }
echo "== done (${SECONDS} s)"
