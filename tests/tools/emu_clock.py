"""Moves an emulated machine's clock on, while its programs run.

    emu_clock.py SANDBOX SECONDS

SANDBOX is an emulator sandbox (the directory UBO_EMU_ROOT or VK_EMU_ROOT
names) whose scenario fixes the host's clock ("host": {"time": ...}). Its
time moves on by SECONDS, the way the emulator itself changes the machine:
under the sandbox's lock, written to a temporary file and renamed over the
scenario, with the lock file's count of write-backs moved on, so that a
running emulated program sees the new time at its next request and does
the work that falls due by then (task progress, its events). A scenario
or lock file it cannot use (a link, a FIFO, a directory, a text that is no
JSON) ends it with one line and status 1, and is left as it is, as the
emulators refuse it.

With "clock": "held" in the host, the programs' own sleeps leave the clock
where it stands, and this is the only thing that moves it: a transcript
says "advance 10 seconds" and shows what the machine did in them.
"""
import sys

import emu_scenario


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: emu_clock.py SANDBOX SECONDS")
    root = argv[1]
    try:
        seconds = int(argv[2])
    except ValueError:
        sys.exit("emu_clock.py: SECONDS: a whole number, not %r" % argv[2])

    def advance(path, doc):
        host = doc.get("host")
        if not isinstance(host, dict) or not isinstance(host.get("time"), int):
            sys.exit("emu_clock.py: %s: host.time: the clock must be fixed to move it" % path)
        host["time"] += seconds

    emu_scenario.change(root, advance, "emu_clock.py")


if __name__ == "__main__":
    main(sys.argv)
