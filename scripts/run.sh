#!/usr/bin/env bash
# Set-up command 1: installs what is missing, builds the two programs, their
# emulated builds and wait_for_text, the tool with which the examples of
# emu/ubo/README.md wait for a session's output (no test), shows the
# emulated hardware with vk_cli-emu, and ubocli-emu opening the first adapter
# and listing the adapters; then tells where the programs are.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
programs=(vk_cli vk_cli-emu ubocli ubocli-emu wait_for_text)
scripts/build.sh default "${programs[@]}"
status=0
build/default/vk_cli/vk_cli-emu show || status=$?
# ubocli ends with status 1 once the commands of its command line ran.
build/default/ubocli/ubocli-emu 'open ubo0 : controller list' || [ "$?" -eq 1 ] || status=1

dirs="$PWD/build/default/vk_cli:$PWD/build/default/ubocli"
cat <<EOF

The programs:
  $PWD/build/default/vk_cli/vk_cli        $PWD/build/default/vk_cli/vk_cli-emu
  $PWD/build/default/ubocli/ubocli        $PWD/build/default/ubocli/ubocli-emu
The -emu builds run on the emulated hardware. To put them on PATH:
  export PATH="$dirs:\$PATH"
EOF
exit "$status"
