#!/usr/bin/env bash
# The commissioning walk-through of README.md, run against zrt1-sim in real time: a line of three
# units (one with a slower valve, one with firmware 3 whose valve sticks on the way), looked at
# with line, each valve stroked, the slow unit's limits set from its measured strokes and stroked
# again, all into one record, then the report made from it. About four minutes.
#
#   bash tools/commissioning-demo.sh [OUTDIR]     (default: a new folder under /tmp)
#
# Leaves in OUTDIR: day.jsonl (the record), line.html (the report), and each command's output.
# With ZRT_DEMO_PICTURE=1 it also renders docs/report.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=${1:-$(mktemp -d /tmp/zrt-commissioning.XXXXXX)}
mkdir -p "$out"
ctl=$build/cli/zrt1ctl
sim=$build/sim/zrt1-sim
# The simulator links its line as COM3 in a port map of our own, not the user's.
export XDG_CONFIG_HOME=$out/config
"$sim" --com 3 --unit 3 --unit 4 --unit 7:3 --travel 8 --travel-at 4=14 --stuck 7 --pace >/dev/null &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null || true' EXIT
sleep 1
record=$out/day.jsonl
rm -f "$record"
run() {
    echo "\$ zrt1ctl $*" | tee -a "$out/session.txt"
    "$ctl" "$@" 2>&1 | tee -a "$out/session.txt" || true
}
run scan --port COM3
# line for ten seconds, as a person would look and then press Ctrl+C.
echo "\$ zrt1ctl line --port COM3 --record day.jsonl   (Ctrl+C after 10 s)" | tee -a "$out/session.txt"
timeout -s INT 10 "$ctl" line --port COM3 --record "$record" --json >"$out/line.jsonl" || true
tail -n 3 "$out/line.jsonl" | tee -a "$out/session.txt"
for unit in 3 4 7; do
    run stroke-test --port COM3 -a "$unit" --yes --suggest 25% --record "$record"
done
run set --port COM3 -a 4 leave-closed=4 leave-open=4 reach-open=15 reach-closed=15 --record "$record"
run stroke-test --port COM3 -a 4 --yes --record "$record"
run report "$record" -o "$out/line.html"
if [ "${ZRT_DEMO_PICTURE:-0}" = 1 ]; then
    SHOT_SIZE=900x2560 ZRT1CTL=$ctl bash "$root/tools/report-shot.sh" "$record" "$root/docs/report.png"
fi
echo "record: $record; report: $out/line.html"
