#!/usr/bin/env bash
# Set-up command 1: installs what is missing, builds, and shows the emulated
# hardware with vk_cli-emu.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh default
if [ -x build/default/vk_cli/vk_cli-emu ]; then
    exec build/default/vk_cli/vk_cli-emu show
else
    echo "Built. vk_cli-emu does not exist yet: the command shell is still to come."
fi
