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
#   RUN=0       only build (scripts/test.sh times the tree's build apart)
#   SESSIONS=1  also the transcripts labelled "sessions" (their programs
#               built too), whose sessions start an adapter-event thread; in
#               the tsan tree any report from a program they start fails them
set -uo pipefail
cd "$(dirname "$0")/.."
preset="${PRESET:-ci}"
cores="${CORES-0,1}"
if [ "${BUILD:-1}" != 0 ]; then
    mapfile -t programs < <(sed -n 's/^ *"\([A-Za-z0-9_]*\):.*/\1/p' tests/thread_tests.cmake | sort -u)
    if [ "${SESSIONS:-0}" != 0 ]; then
        read -ra more < <(sed -n 's/^set(RAID_SESSION_PROGRAMS \(.*\))$/\1/p' tests/thread_tests.cmake)
        programs+=("${more[@]}")
    fi
    cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" -j "${JOBS:-2}" --target "${programs[@]}" || exit 1
fi
[ "${RUN:-1}" = 0 ] && exit 0
# A race report makes the test's run fail (exit code 66); the second process
# of a test reports as the first does. Nothing is suppressed.
export TSAN_OPTIONS="${TSAN_OPTIONS:-exitcode=66 second_deadlock_stack=1}"
pin=()
[ -n "$cores" ] && pin=(taskset -c "$cores")
labels=threads
[ "${SESSIONS:-0}" != 0 ] && labels='^(threads|sessions)$'
exec "${pin[@]}" ctest --preset "$preset" -L "$labels" --repeat "until-fail:${REPEAT:-20}" \
    -j "${JOBS:-2}" "$@"
