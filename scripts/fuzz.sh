#!/usr/bin/env bash
# Runs each fuzz target of the `ci` tree (clang, ASan + UBSan), building them
# there first when they are missing or out of date:
#   scripts/fuzz.sh            CI: a replay of the seed corpus and of the kept
#                              findings, then about 20 seconds of fuzzing
#   scripts/fuzz.sh --long     10 million executions or an hour per target,
#                              whichever comes first
#   scripts/fuzz.sh --long N   N seconds per target instead of an hour
# Inputs found along the way stay in build/ci/fuzz-run[-long]/<target>/corpus; a
# crash, hang, leak or sanitizer report leaves its input beside it and fails the
# run. Mend it, then keep the input in tests/fuzz/findings/<target>/.
# FUZZ_JOBS sets how many targets run at a time (default: half the cores).
set -uo pipefail
cd "$(dirname "$0")/.."

mode=short
seconds=20
runs=0
if [ "${1:-}" = "--long" ]; then
    mode=long
    seconds="${2:-3600}"
    runs=10000000
fi

cmake --preset ci >/dev/null || exit 1
cmake --build --preset ci -j "${JOBS:-$(nproc)}" --target fuzz_targets || exit 1

bin=build/ci/tests/fuzz
out=build/ci/fuzz-run
[ "$mode" = long ] && out=build/ci/fuzz-run-long
parallel=${FUZZ_JOBS:-$(( ${JOBS:-$(nproc)} / 2 ))}
((parallel < 1)) && parallel=1

run_target() {
    local t="$1" dir="$out/$1"
    rm -rf "$dir/root" "$dir/artifacts"
    mkdir -p "$dir/corpus" "$dir/root" "$dir/artifacts"
    local seeds=(tests/fuzz/corpus/"$t")
    [ -d tests/fuzz/findings/"$t" ] && seeds+=(tests/fuzz/findings/"$t")
    # 30 s: a hang, not a loaded machine pausing the process.
    local flags=(-timeout=30 -rss_limit_mb=2048 -artifact_prefix="$dir/artifacts/"
                 -print_final_stats=1)
    [ -f tests/fuzz/"$t".dict ] && flags+=(-dict=tests/fuzz/"$t".dict)
    export VK_EMU_ROOT="$PWD/$dir/root"
    # Replay: every seed and every kept finding once, each on its own.
    local status=0
    local files
    mapfile -t files < <(find "${seeds[@]}" -type f | sort)
    if ((${#files[@]})); then
        "$bin/$t" "${flags[@]}" "${files[@]}" >"$dir/replay.log" 2>&1 || status=1
    fi
    if ((status == 0)); then
        local limit=()
        ((runs > 0)) && limit=(-runs="$runs")
        "$bin/$t" "${flags[@]}" -max_total_time="$seconds" "${limit[@]}" \
            "$dir/corpus" "${seeds[@]}" >"$dir/fuzz.log" 2>&1 || status=1
    fi
    local execs cov found
    execs=$(grep -ho 'stat::number_of_executed_units: [0-9]*' "$dir/fuzz.log" 2>/dev/null | awk '{print $2}')
    cov=$(grep -ho 'cov: [0-9]*' "$dir/fuzz.log" 2>/dev/null | tail -1 | awk '{print $2}')
    found=$(find "$dir/artifacts" -type f | wc -l)
    printf '%-20s %-5s executions %-10s coverage %-6s findings %s\n' "$t" \
        "$( ((status == 0 && found == 0)) && echo ok || echo FAIL)" "${execs:--}" "${cov:--}" "$found"
    if ((status != 0 || found != 0)); then
        echo "  see $dir/replay.log, $dir/fuzz.log and $dir/artifacts/" >&2
        return 1
    fi
}
export -f run_target
export bin out seconds runs

targets=$(find "$bin" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x -printf '%f\n' | sort)
echo "=== fuzzing ($mode: ${seconds}s per target, $parallel at a time) ==="
printf '%s\n' $targets | xargs -P "$parallel" -I{} bash -c 'run_target {}'
