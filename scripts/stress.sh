#!/usr/bin/env bash
# Repeats every unit test that starts threads or a second process (the ctest
# label "threads", given by tests/thread_tests.cmake) 20 times in one
# sanitizer tree, pinned to two cores so that the threads contend as on a
# loaded machine; it stops at a test's first failure. Only the test programs
# named in tests/thread_tests.cmake are built. Arguments go to ctest (e.g.
# -R REGEX to take a part).
#   PRESET=ci   the tree: ci (AddressSanitizer + UndefinedBehaviorSanitizer)
#               or tsan (ThreadSanitizer: any race report fails its test)
#   CORES=0,1   the cores to pin to; empty: no pinning (scripts/test.sh)
#   REPEAT=20   runs of each test
#   JOBS=2      tests at once, and compile jobs
#   BUILD=0     use the tree as it is built
set -uo pipefail
cd "$(dirname "$0")/.."
preset="${PRESET:-ci}"
cores="${CORES-0,1}"
if [ "${BUILD:-1}" != 0 ]; then
    mapfile -t programs < <(sed -n 's/^ *"\([A-Za-z0-9_]*\):.*/\1/p' tests/thread_tests.cmake | sort -u)
    cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" -j "${JOBS:-2}" --target "${programs[@]}" || exit 1
fi
# A race report makes the test's run fail (exit code 66); the second process
# of a test reports as the first does. Nothing is suppressed.
export TSAN_OPTIONS="${TSAN_OPTIONS:-exitcode=66 second_deadlock_stack=1}"
pin=()
[ -n "$cores" ] && pin=(taskset -c "$cores")
exec "${pin[@]}" ctest --preset "$preset" -L threads --repeat "until-fail:${REPEAT:-20}" \
    -j "${JOBS:-2}" "$@"
