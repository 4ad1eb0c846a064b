"""Makes a Drovan drive of an emulated machine fail, while its programs run.

    emu_drive_fail.py SANDBOX DEVICE [CHANNEL [ADAPTER]]

SANDBOX is an emulator sandbox (the directory UBO_EMU_ROOT names). The
device with id DEVICE on channel CHANNEL (default 0) of Drovan adapter
ADAPTER (default 0) gets "fail_after": 0, so that it fails at its
adapter's next request, whoever sends it. The change is made the way the
emulator changes the machine (as emu_clock.py moves the clock): under the
sandbox's lock, written to a temporary file and renamed over the scenario,
with the lock file's count of write-backs moved on, so that a running
program sees it at its next request.
"""
import sys

import emu_scenario


def main(argv):
    if not 3 <= len(argv) <= 5:
        sys.exit("usage: emu_drive_fail.py SANDBOX DEVICE [CHANNEL [ADAPTER]]")
    try:
        device, channel, adapter = (int(a) for a in (argv[2:] + ["0", "0"])[:3])
    except ValueError:
        sys.exit("emu_drive_fail.py: DEVICE, CHANNEL and ADAPTER are whole numbers")
    root = argv[1]

    def fail(path, doc):
        try:
            devices = doc["drovan"]["adapters"][adapter]["channels"][channel]["devices"]
            drive = next(d for d in devices if d.get("id") == device)
        except (KeyError, IndexError, TypeError, StopIteration):
            sys.exit("emu_drive_fail.py: %s: no device %d on channel %d of Drovan adapter %d"
                     % (path, device, channel, adapter))
        drive["fail_after"] = 0

    emu_scenario.change(root, fail, "emu_drive_fail.py")


if __name__ == "__main__":
    main(sys.argv)
