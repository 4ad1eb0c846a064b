#!/usr/bin/env bash
# Set-up command 2: installs what is missing, then builds and runs every test
# twice: a normal build and an AddressSanitizer + UndefinedBehaviorSanitizer one,
# then builds the fuzz targets and runs each briefly (scripts/fuzz.sh).
# First it checks that the C++ sources follow the repository's .clang-format.
# RAID_DROP_TREES=1 removes each build tree once its tests have run (CI does).
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh || exit 1

status=0
jobs="${JOBS:-$(nproc)}"

echo "=== format check ==="
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror; then
    echo "format check failed: run clang-format -i on the files above" >&2
    status=1
fi

for preset in default asan; do
    echo "=== $preset build ==="
    if ! scripts/build.sh "$preset"; then
        echo "build $preset failed" >&2
        status=1
        continue
    fi
    echo "=== $preset tests ==="
    ctest --preset "$preset" -j "$jobs" || status=1
    # CI machines can be short of disk: a tree whose tests have run goes.
    [ -n "${RAID_DROP_TREES:-}" ] && rm -rf "build/$preset"
done

echo "=== fuzz targets ==="
scripts/fuzz.sh || status=1
exit $status
