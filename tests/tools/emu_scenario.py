"""Changes an emulated machine's scenario while its programs run.

The change is made the way the emulator itself changes the machine: under the
sandbox's lock (a flock of the sandbox directory, then of its lock file),
written to a temporary file and renamed over the scenario, with the lock
file's count of write-backs moved on, so that a running emulated program loads
the new machine at its next request.
"""
import errno
import fcntl
import json
import os
import stat
import struct
import sys


def not_regular(mode):
    """What is wrong with a file that is not a regular one, as the emulators
    say it."""
    if stat.S_ISDIR(mode):
        return os.strerror(errno.EISDIR)
    if stat.S_ISLNK(mode):
        return "a symbolic link, not a regular file"
    return "not a regular file"


def problem(path, error):
    """Why PATH could not be opened: a link names itself as one."""
    if error.errno == errno.ELOOP:
        try:
            return not_regular(os.lstat(path).st_mode)
        except OSError:
            pass
    return error.strerror


def checked(root, tool):
    """ROOT when it is a sandbox with a scenario; otherwise ends TOOL with one
    line that says what is missing, before anything is written."""
    if not root:
        sys.exit("%s: no sandbox given: export UBO_EMU_ROOT (or VK_EMU_ROOT) in this shell "
                 "to the running program's sandbox" % tool)
    if not os.path.lexists(os.path.join(root, "scenario.json")):
        sys.exit("%s: %s: no scenario.json there: not a sandbox a program has run in"
                 % (tool, root))
    return root


def open_regular(path, flags, tool, what=""):
    """A descriptor of the regular file PATH, never through a link nor waiting
    on a FIFO; otherwise ends TOOL with one line, as the emulators refuse it."""
    try:
        fd = os.open(path, flags | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC, 0o600)
    except OSError as e:
        sys.exit("%s: %s%s: %s" % (tool, what, path, problem(path, e)))
    mode = os.fstat(fd).st_mode
    if not stat.S_ISREG(mode):
        os.close(fd)
        sys.exit("%s: %s%s: %s" % (tool, what, path, not_regular(mode)))
    return fd


def change(root, edit, tool):
    """Calls edit(path, doc) on the scenario of sandbox ROOT and writes it back.
    A scenario or lock that cannot be used (a link, a FIFO, a directory, a
    text that is no JSON, a write that fails) ends TOOL with one line, and
    the scenario stays as it was."""
    path = os.path.join(checked(root, tool), "scenario.json")
    directory = os.open(root, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    fcntl.flock(directory, fcntl.LOCK_EX)
    lock = open_regular(os.path.join(root, ".scenario.lock"), os.O_RDWR | os.O_CREAT, tool,
                        "cannot open ")
    tmp = "%s.%d.tmp" % (path, os.getpid())
    try:
        fcntl.flock(lock, fcntl.LOCK_EX)
        with os.fdopen(open_regular(path, os.O_RDONLY, tool), encoding="utf-8") as f:
            doc = json.load(f)
        if not isinstance(doc, dict):
            sys.exit("%s: %s: not a JSON object" % (tool, path))
        edit(path, doc)
        with open(tmp, "w") as f:
            json.dump(doc, f, indent=2)
        os.rename(tmp, path)
        count = os.pread(lock, 8, 0)
        generation = struct.unpack("<Q", count)[0] if len(count) == 8 else 0
        os.pwrite(lock, struct.pack("<Q", generation + 1), 0)
    except ValueError as e:
        sys.exit("%s: %s: %s" % (tool, path, e))
    except OSError as e:
        sys.exit("%s: %s: %s" % (tool, e.filename or path, e.strerror))
    finally:
        if os.path.lexists(tmp):
            os.unlink(tmp)
        fcntl.flock(lock, fcntl.LOCK_UN)
        os.close(lock)
        os.close(directory)
