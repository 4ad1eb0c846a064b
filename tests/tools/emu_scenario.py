"""Changes an emulated machine's scenario while its programs run.

The change is made the way the emulator itself changes the machine: under the
sandbox's lock, written to a temporary file and renamed over the scenario, with
the lock file's count of write-backs moved on, so that a running emulated
program loads the new machine at its next request.
"""
import fcntl
import json
import os
import struct
import sys


def checked(root, tool):
    """ROOT when it is a sandbox with a scenario; otherwise ends TOOL with one
    line that says what is missing, before anything is written."""
    if not root:
        sys.exit("%s: no sandbox given: export UBO_EMU_ROOT (or VK_EMU_ROOT) in this shell "
                 "to the running program's sandbox" % tool)
    if not os.path.isfile(os.path.join(root, "scenario.json")):
        sys.exit("%s: %s: no scenario.json there: not a sandbox a program has run in"
                 % (tool, root))
    return root


def change(root, edit, tool):
    """Calls edit(path, doc) on the scenario of sandbox ROOT and writes it back."""
    path = os.path.join(checked(root, tool), "scenario.json")
    lock = os.open(os.path.join(root, ".scenario.lock"), os.O_RDWR | os.O_CREAT, 0o600)
    fcntl.flock(lock, fcntl.LOCK_EX)
    try:
        with open(path) as f:
            doc = json.load(f)
        edit(path, doc)
        tmp = "%s.%d.tmp" % (path, os.getpid())
        with open(tmp, "w") as f:
            json.dump(doc, f, indent=2)
        os.rename(tmp, path)
        count = os.pread(lock, 8, 0)
        generation = struct.unpack("<Q", count)[0] if len(count) == 8 else 0
        os.pwrite(lock, struct.pack("<Q", generation + 1), 0)
    finally:
        fcntl.flock(lock, fcntl.LOCK_UN)
        os.close(lock)
