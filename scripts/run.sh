#!/usr/bin/env bash
# Set-up command 1: installs what is missing, builds, and shows the emulated
# hardware with vk_cli-emu, and ubocli-emu opening the first adapter and
# listing the adapters.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh default
status=0
if [ -x build/default/vk_cli/vk_cli-emu ]; then
    build/default/vk_cli/vk_cli-emu show || status=$?
else
    echo "Built. vk_cli-emu does not exist yet: the command shell is still to come."
fi
if [ -x build/default/ubocli/ubocli-emu ]; then
    # It ends with status 1 once the commands of its command line ran.
    build/default/ubocli/ubocli-emu 'open ubo0 : controller list' || [ "$?" -eq 1 ] || status=1
else
    echo "Built. ubocli-emu does not exist yet: its command interpreter is still to come."
fi
exit "$status"
