"""Moves an emulated machine's clock on, while its programs run.

    emu_clock.py SANDBOX SECONDS

SANDBOX is an emulator sandbox (the directory UBO_EMU_ROOT or VK_EMU_ROOT
names) whose scenario fixes the host's clock ("host": {"time": ...}). Its
time moves on by SECONDS, the way the emulator itself changes the machine:
under the sandbox's lock, written to a temporary file and renamed over the
scenario, with the lock file's count of write-backs moved on, so that a
running emulated program sees the new time at its next request and does
the work that falls due by then (task progress, its events).

With "clock": "held" in the host, the programs' own sleeps leave the clock
where it stands, and this is the only thing that moves it: a transcript
says "advance 10 seconds" and shows what the machine did in them.
"""
import fcntl
import json
import os
import struct
import sys


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: emu_clock.py SANDBOX SECONDS")
    root, seconds = argv[1], int(argv[2])
    path = os.path.join(root, "scenario.json")
    lock = os.open(os.path.join(root, ".scenario.lock"), os.O_RDWR | os.O_CREAT, 0o600)
    fcntl.flock(lock, fcntl.LOCK_EX)
    try:
        with open(path) as f:
            doc = json.load(f)
        host = doc.get("host")
        if not isinstance(host, dict) or not isinstance(host.get("time"), int):
            sys.exit("emu_clock.py: %s: host.time: the clock must be fixed to move it" % path)
        host["time"] += seconds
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


if __name__ == "__main__":
    main(sys.argv)
