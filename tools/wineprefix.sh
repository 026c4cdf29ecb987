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
# The server is started first, with its own log: a line that hangs up under it makes it print its
# state, which is noise here.
wineserver -p 2>"$WINEPREFIX.server.log" || true
rm -f "$WINEPREFIX.server.log"
wineboot --init >/dev/null 2>&1
