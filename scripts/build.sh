#!/usr/bin/env bash
# Configures and builds one preset (default, asan or ci), all of it or only
# the targets named after it:  scripts/build.sh default vk_cli ubocli
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
shift || true
targets=()
(($#)) && targets=(--target "$@")
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "${JOBS:-$(nproc)}" "${targets[@]}"
