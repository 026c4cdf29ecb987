#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs each of them in
# turn, starting from its seeds in fuzz/corpus/<target>/. New inputs go to a scratch folder, so
# the seeds in the repository stay as they are; a crash, a sanitizer report, a broken check or
# an input slower than 10 s stops the run and leaves the input in $FUZZ_OUT (default
# build-fuzz/findings).
#
#   bash fuzz/run.sh              # smoke run: 20 s per target (CI)
#   bash fuzz/run.sh 60           # 60 s per target
#   bash fuzz/run.sh -runs=10000000 fuzz_texttoint   # a number of inputs, chosen targets
#
# Long runs, one target at a time, keeping the grown corpus between runs:
#   bash fuzz/run.sh -runs=10000000
#   FUZZ_KEEP=1 bash fuzz/run.sh 3600 fuzz_versionblock   # corpus kept in build-fuzz/corpus/
#   FUZZ_ARGS="-max_len=512" bash fuzz/run.sh -runs=10000000 fuzz_extstrutils  # more libFuzzer flags
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
out=${FUZZ_OUT:-$build/findings}

limit=${1:-20}
shift || true
case "$limit" in
    -runs=*) budget=("$limit") ;;
    *) budget=("-max_total_time=$limit") ;;
esac

# clang and its libFuzzer runtime (libclang-rt-dev is only recommended by clang, so named here).
bash "$root/tools/deps.sh" clang libclang-rt-dev
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DZRT_FUZZ=ON -DZRT_BUILD_TESTS=OFF -DZRT_BUILD_APP=OFF \
    -DZRT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target zrt_fuzzers -j"${JOBS:-2}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for seeds in "$root"/fuzz/corpus/*/; do
        targets+=("$(basename "$seeds")")
    done
fi

mkdir -p "$out"
status=0
for target in "${targets[@]}"; do
    binary=$build/fuzz/$target
    if [ ! -x "$binary" ]; then
        echo "no fuzz target $target" >&2
        exit 2
    fi
    if [ -n "${FUZZ_KEEP:-}" ]; then
        work=$build/corpus/$target
        mkdir -p "$work"
    else
        work=$(mktemp -d)
    fi
    echo "== $target (${budget[*]})"
    # shellcheck disable=SC2086 # FUZZ_ARGS holds several flags
    if ! "$binary" "${budget[@]}" ${FUZZ_ARGS:-} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$out/$target-" "$work" "$root/fuzz/corpus/$target" \
        >"$out/$target.log" 2>&1; then
        echo "$target: FAILED, see $out/$target.log" >&2
        tail -n 40 "$out/$target.log" >&2
        status=1
    fi
    grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|Done )' \
        "$out/$target.log" || true
    if [ -z "${FUZZ_KEEP:-}" ]; then
        rm -rf "$work"
    fi
done
exit $status
