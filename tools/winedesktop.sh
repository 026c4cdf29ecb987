# shellcheck shell=bash
# Sourced after tools/wineprefix.sh by the scripts that show Windows programs on a screen: turns
# the throwaway prefix into a Russian Windows desktop on a virtual X display (Xvfb), as an
# operator's machine is. Programs then use Wine's X11 driver and Qt its Windows platform.
#
# - A virtual display of its own (a free display number, chosen by Xvfb) with a Russian keyboard,
#   no window manager: Wine draws the window frames itself, title bar and close box as on Windows.
# - Wine's own fonts in the prefix's Fonts folder: the fonts every Windows has (Tahoma, the dialog
#   font, and Marlett, the symbols of the title bar's buttons). Debian's Wine does not find them
#   where it installs them, and Windows programs would get a serif stand-in and letters for
#   the close box.
# Adds Xvfb to `pids` and its folders to `throwaway`, which tools/wineprefix.sh clears at exit.
# Defines wait_window and wait_window_gone.

echo "== virtual display (${SECONDS} s)"
zrt_desktop=$(mktemp -d /tmp/zrt-desktop.XXXXXX)
throwaway+=("$zrt_desktop")

# The prefix was made without a display; its server and desktop process go, so that the next
# Windows program starts them again on this display.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset 5>"$zrt_desktop/display" \
    2>"$zrt_desktop/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$zrt_desktop/display" ] && break
    sleep 0.1
done
[ -s "$zrt_desktop/display" ] || { echo "Xvfb did not start: $(cat "$zrt_desktop/xvfb.log")"; exit 1; }
DISPLAY=:$(tr -d '\n' <"$zrt_desktop/display")
export DISPLAY
echo "display $DISPLAY"
# A Russian keyboard, as the operators have: xdotool then presses Alt+П on the key that carries
# П. A symbol missing from the keyboard (a Latin letter now) is typed through a key that xdotool
# maps for a moment, and Wine may read that key after the mapping is gone (seen: Alt+П arrived as
# Alt alone); keys such as Ctrl+Insert (copy) are on every keyboard. The server must not reset
# when its last client leaves (-noreset above), or it forgets the layout.
setxkbmap -layout ru

wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf \
    /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"

# The id of the top-level window whose title is exactly $1, once it is shown (within $2 seconds,
# default 60); fails when none comes.
wait_window() {
    local id
    for _ in $(seq $((${2:-60} * 5))); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    echo "no window \"$1\"" >&2
    return 1
}

# Returns once the window $1 is gone (within $2 seconds, default 30); fails otherwise.
wait_window_gone() {
    for _ in $(seq $((${2:-30} * 5))); do
        xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    echo "window $1 is still there" >&2
    return 1
}
