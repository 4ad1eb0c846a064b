#!/usr/bin/env bash
# Repeats every unit test that starts threads or a second process (the ctest
# label "threads", given by tests/thread_tests.cmake) 20 times in the `ci`
# tree (AddressSanitizer + UndefinedBehaviorSanitizer), pinned to two cores so
# that the threads contend as on a loaded machine; it stops at a test's first
# failure. Arguments go to ctest (e.g. -R REGEX to take a part).
#   CORES=0,1   the cores to pin to
#   REPEAT=20   runs of each test
#   JOBS=2      tests at once
#   BUILD=0     use the tree as it is built
set -uo pipefail
cd "$(dirname "$0")/.."
cores="${CORES:-0,1}"
if [ "${BUILD:-1}" != 0 ]; then
    cmake --preset ci >/dev/null && cmake --build --preset ci -j "${JOBS:-2}" || exit 1
fi
exec taskset -c "$cores" ctest --preset ci -L threads --repeat "until-fail:${REPEAT:-20}" \
    -j "${JOBS:-2}" "$@"
