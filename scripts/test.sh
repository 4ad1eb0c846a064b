#!/usr/bin/env bash
# Set-up command 2, and what CI runs: installs what is missing, checks that the
# C++ sources follow the repository's .clang-format, builds the `ci` tree
# (clang, AddressSanitizer + UndefinedBehaviorSanitizer, every test and every
# fuzz target from the same objects), runs every test in it, then runs each
# fuzz target briefly (scripts/fuzz.sh), and last builds the test programs
# that start threads and the programs of the session transcripts in the
# `tsan` tree (clang, ThreadSanitizer) and runs each test labelled `threads`
# and each transcript labelled `sessions` once there (scripts/stress.sh),
# where any report of ThreadSanitizer fails its test. Each stage prints its time (elapsed
# and processor seconds; each tree's build is a stage of its own), and the end
# shows them all with the ten slowest tests of the `ci` tree.
# RAID_DROP_TREES=1 removes each tree once it has served (CI does).
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh || exit 1

status=0
jobs="${JOBS:-$(nproc)}"
tree=build/ci
stages=()

times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
# cpu_now: sets cpu to the processor seconds (user + system) the finished child
# processes used so far. `times` must run in this shell, not in a subshell.
cpu_now() {
    times > "$times_file"
    cpu=$(awk 'NR == 2 { t = 0
        for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] }
        printf "%d\n", t }' "$times_file")
}
cpu_now
stage_start=$SECONDS
stage_cpu=$cpu

# stage_end NAME: prints how long the stage took (elapsed and processor
# seconds) and keeps the line for the summary.
stage_end() {
    local line
    cpu_now
    line=$(printf 'stage %-10s %5d s elapsed %6d s processor' "$1" $((SECONDS - stage_start)) \
        $((cpu - stage_cpu)))
    echo "$line"
    stages+=("$line")
    stage_start=$SECONDS
    stage_cpu=$cpu
}

echo "=== format check ==="
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror; then
    echo "format check failed: run clang-format -i on the files above" >&2
    status=1
fi
stage_end format

echo "=== ci build ==="
built=1
if ! scripts/build.sh ci; then
    echo "build ci failed" >&2
    status=1
    built=0
fi
stage_end ci-build
du -sh "$tree" 2>/dev/null | awk '{print "tree size " $1}'

if ((built)); then
    echo "=== tests ==="
    ctest --preset ci -j "$jobs" || status=1
    stage_end tests

    echo "=== fuzz targets ==="
    FUZZ_JOBS="${FUZZ_JOBS:-$jobs}" scripts/fuzz.sh || status=1
    stage_end fuzz
fi

# The ten slowest tests of the ci tree, kept before the tree may go.
slowest=$(mktemp)
trap 'rm -f "$times_file" "$slowest"' EXIT
costs="$tree/Testing/Temporary/CTestCostData.txt"
if [ -f "$costs" ]; then
    # Lines "<test> <runs> <seconds>" up to the "---" that starts the failures.
    sed '/^---$/,$d' "$costs" | sort -k3,3 -g -r | head -10 |
        awk '{printf "  %8.1f  %s\n", $3, $1}' > "$slowest"
fi
# CI machines can be short of disk: each tree goes once it has served, the
# ci tree before the tsan tree is built.
[ -n "${RAID_DROP_TREES:-}" ] && rm -rf "$tree"

# Each test that starts threads or a second process, and each ubocli
# transcript whose sessions start an adapter-event thread, once, built with
# ThreadSanitizer: a race report (or any other report of it) fails the test.
echo "=== tsan build ==="
tsan_built=1
if ! PRESET=tsan SESSIONS=1 JOBS="$jobs" RUN=0 scripts/stress.sh; then
    echo "build tsan failed" >&2
    status=1
    tsan_built=0
fi
stage_end tsan-build
if ((tsan_built)); then
    echo "=== threads under ThreadSanitizer ==="
    PRESET=tsan REPEAT=1 SESSIONS=1 JOBS="$jobs" CORES= TSAN_OPTIONS= BUILD=0 scripts/stress.sh ||
        status=1
    stage_end tsan
fi
du -sh build/tsan 2>/dev/null | awk '{print "tree size " $1}'
[ -n "${RAID_DROP_TREES:-}" ] && rm -rf build/tsan

echo "=== times ==="
printf '%s\n' "${stages[@]}"
cpu_now
printf 'stage %-10s %5d s elapsed %6d s processor\n' total "$SECONDS" "$cpu"
if [ -s "$slowest" ]; then
    echo "slowest tests (seconds):"
    cat "$slowest"
fi
exit $status
