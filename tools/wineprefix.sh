# Sourced by the scripts that run Windows programs under Wine. Makes a throwaway prefix of their
# own (WINEPREFIX), quiet, with no display and no Mono or Gecko to install, and starts it. At exit
# every process whose PID was added to `pids` is ended, the Wine server is stopped, and the prefix
# and any folder added to `throwaway` are removed.
export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/zrt-wine.XXXXXX)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
pids=()
throwaway=()
zrt_wine_cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$WINEPREFIX" "${throwaway[@]}"
}
trap zrt_wine_cleanup EXIT

echo "== Wine prefix (${SECONDS} s)"
# The programs run as on a Russian Windows: Wine takes the code pages from the locale (ANSI 1251,
# OEM 866), and only from one the C library can load. The locale is compiled into a throwaway
# folder (LOCPATH), so the machine's own locales stay as they are. The scripts that source this
# install Debian's `locales` for localedef.
zrt_locale=$(mktemp -d /tmp/zrt-locale.XXXXXX)
throwaway+=("$zrt_locale")
localedef -i ru_RU -f UTF-8 "$zrt_locale/ru_RU.UTF-8"
export LOCPATH=$zrt_locale
# This shell cannot take up the new LOCPATH itself and would warn; the programs it starts can.
export LC_ALL=ru_RU.UTF-8 2>/dev/null
# The server is started first, with its own log: a line that hangs up under it makes it print its
# state, which is noise here.
wineserver -p 2>"$WINEPREFIX.server.log" || true
rm -f "$WINEPREFIX.server.log"
wineboot --init >/dev/null 2>&1
# A check that the locale took: Wine keeps the ANSI code page it chose in the registry.
acp=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP 2>/dev/null |
    tr -d '\r' | awk '$1 == "ACP" { print $3 }')
[ "$acp" = 1251 ] || { echo "the Wine prefix did not take the Russian locale: code page '$acp'"; exit 1; }
