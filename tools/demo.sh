#!/usr/bin/env bash
# Installs what is missing, builds, and opens the window against a simulated unit on COM1.
# Everything runs in a throwaway settings folder, so the operator's own settings and port map
# stay untouched. Extra arguments go to zrt1-sim (e.g. --unit 1:3 --time-scale 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/tools/deps.sh"
bash "$root/tools/build.sh"

scratch=$(mktemp -d /tmp/zrt1setup-demo-XXXXXX)
export XDG_CONFIG_HOME="$scratch"
sim_pid=""
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

"$build/sim/zrt1-sim" --com 1 "$@" >"$scratch/sim.out" &
sim_pid=$!
for _ in $(seq 50); do
    [ -s "$scratch/sim.out" ] && break
    sleep 0.1
done
echo "Simulated unit on $(head -n1 "$scratch/sim.out"), reachable as COM1."
"$build/app/ZRT1Setup"
