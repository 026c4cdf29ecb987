#!/usr/bin/env bash
# The Windows installer under Wine, used as an administrator uses it: builds it
# (tools/windows-installer.sh) and zrt1-sim for Linux (into build-sim, or $SIM_BUILD_DIR), then in
# a fresh prefix on a virtual display (tools/winedesktop.sh):
#   - installs silently (/S) and checks the program folder under Program Files, the Start-menu
#     shortcut and the uninstall entry with version and publisher;
#   - starts the window through the shortcut: it comes up and stays up, and its About box (opened
#     with the keyboard, its text copied with Ctrl+Insert) shows the installer's version;
#   - tries to install over the running window, which must be refused (and change nothing);
#   - runs the installed zrt1ctl against zrt1-sim on COM5;
#   - installs the same installer again over the installation (an upgrade) and runs zrt1ctl again;
#   - uninstalls silently and checks that nothing is left under Program Files, in the Start menu
#     and under the uninstall key, while the window's settings under HKCU stay.
# Any failure exits non-zero; the prefix and every process started here are gone afterwards.
# With --installer FILE, that installer is checked instead of building one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sim_build=${SIM_BUILD_DIR:-$root/build-sim}
SECONDS=0

bash "$root/tools/deps.sh" wine wine64 xvfb x11-xkb-utils xdotool xclip locales
if [ "${1:-}" = --installer ]; then
    setup=$(realpath "$2")
else
    setup=$(bash "$root/tools/windows-installer.sh" | tee >(cat >&2) | tail -1)
fi
# The version is in the installer's name: ZRT1Setup-<version>-setup.exe.
version=$(basename "$setup" | sed -n 's/^ZRT1Setup-\(.*\)-setup\.exe$/\1/p')
[ -n "$version" ] || { echo "not an installer's name: $setup"; exit 1; }
echo "installer $setup ($(du -h "$setup" | cut -f1)), version $version"

echo "== zrt1-sim for Linux (${SECONDS} s)"
source "$root/tools/linuxsim.sh"
zrt_linux_sim_build

source "$root/tools/wineprefix.sh"
source "$root/tools/winedesktop.sh"

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

zrt_sim_on_com 5

program_files=$WINEPREFIX/drive_c/Program\ Files
folder=$program_files/ZRT1Setup
start_menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZRT1Setup'
settings_key='HKCU\Software\Norvant\ZRT1Setup\1.0'
setup_win="Z:${setup//\//\\}"

# The value $2 of the registry key $1 (empty when there is none).
reg_value() {
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# The program folder holds what the installer packed (the program folder that
# tools/windows-build.sh assembled) and the uninstaller.
check_installed() {
    local dist
    dist=$(dirname "$setup")/dist
    if [ -d "$dist" ]; then
        diff <(cd "$dist" && find . -type f | sort) \
            <(cd "$folder" && find . -type f ! -name Uninstall.exe | sort) ||
            fail "$1: the program folder differs from $dist"
    fi
    [ -f "$folder/Uninstall.exe" ] || fail "$1: no uninstaller"
    [ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] ||
        fail "$1: DisplayVersion is not $version"
    [ -n "$(reg_value "$uninstall_key" Publisher)" ] || fail "$1: no Publisher"
    [ "$(reg_value "$uninstall_key" InstallLocation)" = 'C:\Program Files\ZRT1Setup' ] ||
        fail "$1: InstallLocation is not C:\\Program Files\\ZRT1Setup"
    [ "$(find "$start_menu" -maxdepth 1 -name '*.lnk' | wc -l)" = 1 ] ||
        fail "$1: not one shortcut in the Start menu"
}

# Runs zrt1ctl.exe from the installed folder against the unit on COM5.
check_zrt1ctl() {
    local out rc=0
    out=$(timeout 120 wine "C:\\Program Files\\ZRT1Setup\\zrt1ctl.exe" status --port COM5 -a 1 \
        --json 2>&1) || rc=$?
    echo "zrt1ctl.exe status --port COM5 -a 1 --json: $(echo "$out" | tr -d '\r' | head -c 300)"
    [ "$rc" = 0 ] || fail "$1: zrt1ctl.exe exit status $rc"
    grep -q '"firmware":5' <<<"$out" || fail "$1: zrt1ctl.exe did not read the unit"
}

echo "== silent install (${SECONDS} s)"
rc=0
wine "$setup_win" /S || rc=$?
[ "$rc" = 0 ] || { echo "FAIL: the installer's exit status is $rc"; exit 1; }
check_installed "install"
echo "Program Files: $(cd "$program_files" && ls -d ZRT1Setup)"
echo "shortcut: $(cd "$start_menu" && ls ./*.lnk)"
wine reg query "$uninstall_key" | tr -d '\r'
[ -z "$(find "$WINEPREFIX/drive_c/Program Files (x86)" -maxdepth 1 -iname '*zrt*')" ] ||
    fail "something of ours under Program Files (x86)"

echo "== the window from the Start menu (${SECONDS} s)"
shortcut=$(find "$start_menu" -maxdepth 1 -name '*.lnk' | head -1)
wine start /unix "$shortcut"
window=$(wait_window "Настройка блоков ZRT-1")
pid=$(xdotool getwindowpid "$window")
command=$(tr '\0' ' ' <"/proc/$pid/cmdline")
echo "window $window, process $pid: $command"
grep -qF 'C:\Program Files\ZRT1Setup\ZRT1Setup.exe' <<<"$command" ||
    fail "the shortcut did not start the installed program"
sleep 5
xdotool getwindowname "$window" >/dev/null 2>&1 || fail "the window did not stay up"

# The About box: from the first control of the window (the port list) two steps back lies the
# button "О программе..."; Space presses it. Ctrl+Insert (Windows' other Copy key) in the box
# copies its caption and text.
xdotool windowfocus "$window"
sleep 0.5
xdotool key shift+Tab shift+Tab space
about=$(wait_window "О программе" 20)
xdotool windowfocus "$about"
sleep 0.5
xdotool key ctrl+Insert
sleep 1
text=$(timeout 10 xclip -o -selection clipboard | tr -d '\r' || true)
echo "About box: $text"
grep -qxF "Версия $version" <<<"$text" || fail "the About box does not show version $version"

echo "== installing over the running window (${SECONDS} s)"
rc=0
wine "$setup_win" /S || rc=$?
# ERROR_SHARING_VIOLATION: the program's file is in use.
[ "$rc" = 32 ] || fail "installing over the running window: exit status $rc, expected 32"
check_installed "refused install"

# Closing the box, then the window with its exit button (В&ыход): it saves its settings.
xdotool key Return
wait_window_gone "$about"
xdotool windowfocus "$window"
sleep 0.5
xdotool key alt+Cyrillic_yeru
wait_window_gone "$window" || fail "the window did not close"
wine reg query "$settings_key\\Connection" >/dev/null 2>&1 || fail "the window saved no settings"

echo "== zrt1ctl.exe on COM5 (${SECONDS} s)"
check_zrt1ctl "install"

echo "== the same installer again, over the installation (${SECONDS} s)"
rc=0
wine "$setup_win" /S || rc=$?
[ "$rc" = 0 ] || fail "upgrade: the installer's exit status is $rc"
check_installed "upgrade"
check_zrt1ctl "upgrade"

echo "== silent uninstall (${SECONDS} s)"
# As Add/Remove Programs runs it. The uninstaller copies itself to the temporary folder and
# returns at once; the copy removes the installation.
quiet=$(reg_value "$uninstall_key" QuietUninstallString)
echo "QuietUninstallString: $quiet"
[ "$quiet" = '"C:\Program Files\ZRT1Setup\Uninstall.exe" /S' ] ||
    fail "QuietUninstallString is not the uninstaller with /S"
wine 'C:\Program Files\ZRT1Setup\Uninstall.exe' /S
for _ in $(seq 120); do
    [ ! -e "$folder" ] && ! wine reg query "$uninstall_key" >/dev/null 2>&1 && break
    sleep 0.5
done
[ ! -e "$folder" ] || fail "left under Program Files: $(cd "$folder" && find . | head)"
! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall key is still there"
[ -z "$(find "$start_menu" -maxdepth 1 -name '*.lnk')" ] || fail "the shortcut is still there"
echo "Program Files: $(cd "$program_files" && ls)"
echo "the window's settings stay:"
wine reg query "$settings_key\\Connection" | tr -d '\r' || fail "the settings under HKCU are gone"

[ "$failed" = 0 ] || { echo "== FAILED (${SECONDS} s)"; exit 1; }
echo "== done (${SECONDS} s)"
