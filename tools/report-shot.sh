#!/usr/bin/env bash
# Renders the commissioning report of record files to a PNG with headless Chromium: the picture
# of the report in README.md.
#
#   bash tools/report-shot.sh RECORD... OUT.png
#
# ZRT1CTL: the zrt1ctl that makes the report (default build/cli/zrt1ctl);
# SHOT_SIZE: the browser window in CSS pixels, WIDTHxHEIGHT (default 900x1270: the first sheet).
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 RECORD... OUT.png" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
zrt1ctl=${ZRT1CTL:-$root/build/cli/zrt1ctl}
size=${SHOT_SIZE:-900x1270}
records=("${@:1:$#-1}")
out=${!#}
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
    echo "chromium is not installed (bash tools/deps.sh installs it)" >&2
    exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$zrt1ctl" report "${records[@]}" -o "$tmp/report.html"
# --no-sandbox: Chromium's sandbox refuses to start as root (CI runs as root); the page is our
# own file and has no script.
"$browser" --headless --no-sandbox --disable-gpu --disable-dev-shm-usage --hide-scrollbars --no-first-run \
    --user-data-dir="$tmp/profile" --window-size="${size/x/,}" \
    --screenshot="$(realpath -m "$out")" "file://$tmp/report.html" >"$tmp/browser.log" 2>&1 || {
    cat "$tmp/browser.log" >&2
    exit 1
}
[ -s "$out" ] || { cat "$tmp/browser.log" >&2; exit 1; }
echo "$out"
