#!/usr/bin/env bash
# The Windows build, proven under Wine: the one cross-build of tools/windows-build.sh (into
# build-win-app, or $WIN_APP_BUILD_DIR), zrt1-sim, zrt1ctl and zrt-wine-runner for Linux (into
# build-sim, or $SIM_BUILD_DIR), then in a throwaway prefix every test program of the Windows
# back ends, zrt1ctl.exe itself, and the window's own tests. The back ends' tests and
# zrt1ctl.exe reach zrt1-sim on Linux pseudo-terminals that the prefix maps as COM ports; the
# window's tests have zrt-wine-runner start a simulator of their own for each test, mapped as
# COM1. Any failure exits non-zero; the prefix and every process started here are gone
# afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win_build=${WIN_APP_BUILD_DIR:-$root/build-win-app}
sim_build=${SIM_BUILD_DIR:-$root/build-sim}
SECONDS=0

bash "$root/tools/deps.sh" g++-mingw-w64-x86-64-posix wine wine64 googletest fonts-dejavu-core \
    locales

WIN_APP_BUILD_DIR=$win_build bash "$root/tools/windows-build.sh"
qt=$(bash "$root/tools/qt-mingw.sh" | tail -1)

echo "== zrt1-sim, zrt1ctl and zrt-wine-runner for Linux (${SECONDS} s)"
source "$root/tools/linuxsim.sh"
zrt_linux_sim_build zrt1ctl zrt-wine-runner
linux_ctl=$sim_build/cli/zrt1ctl
runner=$sim_build/tests/wine/zrt-wine-runner

# A throwaway prefix of our own, with no display: Wine's null graphics driver, set before any
# program starts (a window program started without it waits for a desktop that never comes).
# `work` holds zrt1ctl's output, a Linux port and config.
source "$root/tools/wineprefix.sh"
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
work=$(mktemp -d /tmp/zrt-wine-work.XXXXXX)
throwaway+=("$work")

# COM5: one unit at address 1; COM6: a unit that answers one request and then hangs up;
# COM255: one unit, for the longest port name; COM9: no port at all (a link to nowhere).
dosdevices=$WINEPREFIX/dosdevices
"$sim" --link "$dosdevices/com5" >/dev/null &
pids+=($!)
"$sim" --link "$dosdevices/com6" --hangup-after 1 >/dev/null &
pids+=($!)
"$sim" --link "$dosdevices/com255" >/dev/null &
pids+=($!)
# COM7: a unit of zrt1ctl.exe's own, untouched by the tests before; the same unit for zrt1ctl on
# Linux, whose output zrt1ctl.exe's is compared with.
"$sim" --link "$dosdevices/com7" >/dev/null &
pids+=($!)
"$sim" --link "$work/linux-port" >/dev/null &
pids+=($!)
ln -sfn /nonexistent/zrt-no-port "$dosdevices/com9"
for n in 5 6 7 255; do
    for _ in $(seq 50); do
        [ -e "$dosdevices/com$n" ] && break
        sleep 0.1
    done
    [ -e "$dosdevices/com$n" ] || { echo "zrt1-sim did not come up on COM$n"; exit 1; }
done
for _ in $(seq 50); do
    [ -e "$work/linux-port" ] && break
    sleep 0.1
done

echo "== Windows tests under Wine (${SECONDS} s)"
# The programs run as on a Russian Windows, with the ANSI code page 1251 (tools/wineprefix.sh).
export ZRT_COM_SIM=COM5 ZRT_COM_HANGUP=COM6 ZRT_COM_ABSENT=COM9 ZRT_COM_HIGH=COM255
failed=0

# Runs a command with a pseudo-terminal as its input, which Wine makes the program's console;
# the keys written to this function's input reach that console (Ctrl+C as byte 3, which the
# terminal turns into SIGINT for its foreground processes). The output goes to the files named.
# The shell that script(1) starts (named by SHELL, which a CI machine may not set) execs the
# program: a shell left waiting would take the SIGINT too, and dash dies of it, so the status
# reported would be 130 whatever the program did.
on_console() {
    local out=$1 err=$2
    shift 2
    local command
    printf -v command '%q ' "$@"
    SHELL=/bin/sh timeout 300 script -qec \
        "exec $command >$(printf %q "$out") 2>$(printf %q "$err")" /dev/null >/dev/null
}

for test in "$win_build"/bin/win32_*_test.exe; do
    echo "-- $(basename "$test")"
    if [ "$(basename "$test")" = win32_cli_test.exe ]; then
        # The stop keys go to a console, which a program started from a pipe has none of.
        if (cd "$(dirname "$test")" && on_console "$work/test.out" "$work/test.err" \
            env LC_ALL=ru_RU.UTF-8 wine "$test" </dev/null); then
            tail -n 1 "$work/test.out"
        else
            cat "$work/test.out" "$work/test.err"
            failed=1
        fi
        continue
    fi
    (cd "$(dirname "$test")" && LC_ALL=ru_RU.UTF-8 timeout 300 wine "$test") || failed=1
done
# The version strings again as on a Western Windows (code page 1252): they still come in 1251.
echo "-- win32_utils_test.exe WinVersion.*, code page 1252"
(cd "$win_build/bin" && LC_ALL=C.UTF-8 timeout 300 wine win32_utils_test.exe \
    --gtest_filter='WinVersion.*' --gtest_brief=1) || failed=1

echo "== zrt1ctl.exe under Wine (${SECONDS} s)"
ctl=$win_build/bin/zrt1ctl.exe
# zrt1ctl on Linux reads no settings of the machine's user.
export XDG_CONFIG_HOME=$work/config
ctl_check() {
    echo "FAIL: zrt1ctl.exe $last: $*"
    failed=1
}
# Runs zrt1ctl.exe with the arguments given, expecting exit status $1 ("failure": any but 0). Standard output lands in
# $work/out (as written) and $work/out.lf (with the Windows line ends made Linux ones).
ctl() {
    local want=$1 rc=0
    shift
    last="$*"
    (cd "$work" && LC_ALL=ru_RU.UTF-8 timeout 120 wine "$ctl" "$@") >"$work/out" 2>"$work/err" \
        || rc=$?
    after_run "$want" "$rc"
}
after_run() {
    tr -d '\r' <"$work/out" >"$work/out.lf"
    if [ "$1" = failure ]; then
        [ "$2" != 0 ] || ctl_check "exit status 0, expected a failure"
    else
        [ "$2" = "$1" ] || ctl_check "exit status $2, expected $1; standard error: $(cat "$work/err")"
    fi
    # Redirected, the Russian texts are UTF-8 whatever the code page of the console.
    iconv -f UTF-8 -t UTF-8 "$work/out" >/dev/null 2>&1 || ctl_check "output is not UTF-8"
    iconv -f UTF-8 -t UTF-8 "$work/err" >/dev/null 2>&1 || ctl_check "standard error is not UTF-8"
}
# The output holds this text (standard output, or standard error with "err").
expect() {
    local file=$work/out.lf
    [ "${2:-}" = err ] && file=$work/err
    grep -qF -- "$1" "$file" || ctl_check "no '$1' in $(basename "$file"): $(head -c 600 "$file")"
}
# The output is, byte for byte but for the line ends, what zrt1ctl on Linux prints for the same
# command on the same unit.
same_as_linux() {
    "$linux_ctl" "$@" >"$work/linux.out" 2>/dev/null || true
    cmp -s "$work/linux.out" "$work/out.lf" \
        || ctl_check "output differs from Linux's: $(diff "$work/linux.out" "$work/out.lf" | head -20)"
}

ctl 0 status --port COM7 -a 1
expect "Блок 1, версия ПО 5"
expect "Состояние крана (список №1): Закрыт"
grep -q $'\r$' "$work/out" || ctl_check "no Windows line ends"
same_as_linux status --port "$work/linux-port" -a 1
ctl 0 status --port com7 -a 1 --json
expect '"firmware":5'
same_as_linux status --port "$work/linux-port" -a 1 --json
ctl 0 params --port COM7 -a 1
expect "Время схода с КВЗ"
same_as_linux params --port "$work/linux-port" -a 1
ctl 0 params --port COM7 -a 1 --json
same_as_linux params --port "$work/linux-port" -a 1 --json
ctl 0 send open --port COM7 -a 1
expect "Команда подтверждена блоком: Открыть"
ctl 0 scan --port COM7 --timeout 50
expect "Адрес 1: версия ПО 5"
expect "Поиск завершен. Найдено блоков: 1."
# The device namespace form names the port itself.
ctl 0 status --port '\\.\COM5' -a 1
expect "Блок 1, версия ПО 5"
ctl 3 status --port '\\.\COM9' -a 1
expect '\\.\COM9' err
ctl 2 status --port COM256 -a 1
expect "Недопустимый порт: COM256" err

# The window's settings in the registry as the defaults: COM7 (index 6), address 1.
key='HKCU\Software\Norvant\ZRT1Setup\1.0\Connection'
wine reg add "$key" /v CommPort /t REG_SZ /d 6 /f >/dev/null
wine reg add "$key" /v RtuAddr /t REG_SZ /d 1 /f >/dev/null
wine reg add "$key" /v Timeout /t REG_SZ /d 200 /f >/dev/null
ctl 0 status
expect "Блок 1, версия ПО 5"
ctl 0 status --json
expect '"address":1'
# An address that no unit has, from the settings: the unit at 1 stays silent.
wine reg add "$key" /v RtuAddr /t REG_SZ /d 2 /f >/dev/null
ctl 1 status
# A number where the window keeps text stops loading: the default port COM1 (the prefix's own,
# without a unit) instead of the unit's port.
wine reg add "$key" /v CommPort /t REG_DWORD /d 6 /f >/dev/null
ctl failure status --timeout 50
wine reg delete 'HKCU\Software\Norvant' /f >/dev/null

# watch, ended by Ctrl+C typed on its console after some polls: the summary and status 0. The key
# goes once the program has written its first line, which it does after its stop handler is in
# place, rather than after a fixed wait that a slow machine may not keep.
ctrl_c_when_started() {
    for _ in $(seq 600); do
        [ -s "$work/out" ] && break
        sleep 0.1
    done
    sleep 2
    printf '\003'
}
last="watch (Ctrl+C)"
rc=0
rm -f "$work/out"
ctrl_c_when_started | on_console "$work/out" "$work/err" \
    env LC_ALL=ru_RU.UTF-8 wine "$ctl" watch --port COM7 -a 1 || rc=$?
after_run 0 "$rc"
expect "Наблюдение; Ctrl+C - завершить."
expect "Итог наблюдения: опросов"
last="watch --json (Ctrl+C)"
rc=0
rm -f "$work/out"
ctrl_c_when_started | on_console "$work/out" "$work/err" \
    env LC_ALL=ru_RU.UTF-8 wine "$ctl" watch --port COM7 -a 1 --json || rc=$?
after_run 0 "$rc"
tail -n 1 "$work/out.lf" | grep -q '^{"event":"summary"' || ctl_check "no summary at the end"

echo "== zrt1ctl.exe's commissioning commands on a console under Wine (${SECONDS} s)"
# Waits until $work/out holds the text given (at most 60 s).
out_has() {
    for _ in $(seq 600); do
        grep -qF -- "$1" "$work/out" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
# line over two units on COM10. The adapter is pulled (the simulator behind COM10 ends and its
# link goes) and put back (a new one on the same COM10): line says so and carries on by itself;
# Ctrl+C then ends it with a summary per unit. Into a file its changes come as JSON.
zrt_sim_on_com 10 --unit 1 --unit 2
line_sim=${pids[-1]}
last="line (adapter pulled and put back, Ctrl+C)"
rc=0
rm -f "$work/out" "$work/replug.pid"
{
    out_has '"unit":2' || true
    kill "$line_sim"
    out_has '"event":"adapter_lost"' || true
    "$sim" --link "$dosdevices/com10" --unit 1 --unit 2 >/dev/null &
    echo $! >"$work/replug.pid"
    out_has '"event":"adapter_back"' || true
    sleep 1
    printf '\003'
} | on_console "$work/out" "$work/err" \
    env LC_ALL=ru_RU.UTF-8 wine "$ctl" line --port COM10 -a 1,2 || rc=$?
[ -f "$work/replug.pid" ] && pids+=("$(cat "$work/replug.pid")")
after_run 0 "$rc"
expect '"event":"adapter_lost","port":"COM10"'
expect '"event":"adapter_back","port":"COM10"'
[ "$(grep -c '"event":"summary"' "$work/out.lf")" = 2 ] || ctl_check "not one summary per unit"

# stroke-test on COM11, broken off by Ctrl+C on the console while the valve leaves its limit
# switch: the console control handler ends the wait, "Стоп" is sent and confirmed, and the valve
# stands where it was stopped (read back by zrt1ctl on Linux through the same link).
zrt_sim_on_com 11 --unit 4 --travel 10
last="stroke-test (Ctrl+C mid-stroke)"
rc=0
rm -f "$work/out"
{
    out_has '"step":"leave"' || true
    printf '\003'
} | on_console "$work/out" "$work/err" \
    env LC_ALL=ru_RU.UTF-8 wine "$ctl" stroke-test --port COM11 -a 4 --yes --json || rc=$?
after_run 1 "$rc"
expect "Стоп подтвержден: соленоиды выключены." err
"$linux_ctl" status --port "$dosdevices/com11" -a 4 >"$work/status" 2>&1 || true
grep -qF "Стоп открытия" "$work/status" || ctl_check "the valve was not stopped: $(cat "$work/status")"

echo "== the window's tests under Wine (${SECONDS} s)"
window_start=$SECONDS
# A fresh start of the prefix's Wine for them: once zrt1ctl.exe had been ended by Ctrl+C on its
# console, every window program started afterwards waited some 14 s more (Wine 8.0; a second
# service manager had come up). The services are started by wineboot, as at the beginning, not
# by a test: ctest reads a test's output for as long as anything it started runs.
wineserver -k
wineserver -w
wineserver -p 2>/dev/null || true
wineboot >/dev/null 2>&1
# Qt's offscreen platform (the build sets it for each test). Qt's DLLs come from the Qt for
# Windows, found through WINEPATH (its plug-ins lie beside them); its offscreen platform takes its
# fonts from one folder, here DejaVu Sans alone, the face the window has on Linux.
fonts=$WINEPREFIX/drive_c/fonts
mkdir -p "$fonts"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
    "$fonts/"
# One test after another: they share COM1 and the window's registry key.
(cd "$win_build" && LC_ALL=ru_RU.UTF-8 WINEPATH="Z:${qt//\//\\}\\bin" \
    WINEQT_QPA_FONTDIR='C:\fonts' "$runner" ctest --output-on-failure --no-tests=error --timeout 300) || failed=1
echo "-- the window's tests took $((SECONDS - window_start)) s"

echo "== Wine tests done (${SECONDS} s)"
exit $failed
