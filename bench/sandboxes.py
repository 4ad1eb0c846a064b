"""The emulator's sandboxes as the benchmarks use them: a root prepared once,
and a fresh copy of it for every measured run."""
import os
import shutil
import subprocess
import tempfile
import time

TIME = "/usr/bin/time"
LOCK = ".scenario.lock"  # its first 8 bytes count the write-backs (little-endian)


class NotPrepared(RuntimeError):
    """A measured run wrote its sandbox back: the root it was copied from had
    not been prepared, and the run paid for the emulator's set-up."""


def writebacks(root):
    """How many times the emulator has written the scenario of `root` back."""
    try:
        with open(os.path.join(root, LOCK), "rb") as f:
            head = f.read(8)
    except FileNotFoundError:
        return 0
    return int.from_bytes(head, "little") if len(head) == 8 else 0


def fresh_copy(root, prefix):
    """A copy of `root` in a new temporary directory."""
    work = tempfile.mkdtemp(prefix=prefix)
    shutil.rmtree(work)
    shutil.copytree(root, work, symlinks=True)
    return work


def measured(root, prefix, launch):
    """Calls launch(sandbox) on a fresh copy of `root` and returns what it
    returns; raises NotPrepared when the run wrote the copy back."""
    work = fresh_copy(root, prefix)
    try:
        before = writebacks(work)
        result = launch(work)
        after = writebacks(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if after != before:
        raise NotPrepared("a measured run wrote its sandbox back %d times (%s)" %
                          (after - before, root))
    return result


def timed(argv, env):
    """Runs argv: (seconds, peak resident KiB, stdout, stderr). The peak comes
    from time(1), 0 where it is missing: a child of this Python process would
    start from Python's own high-water mark."""
    rss_file = os.path.join(tempfile.gettempdir(), "bench-rss-%d" % os.getpid())
    wrapper = [TIME, "-f", "%M", "-o", rss_file] if os.access(TIME, os.X_OK) else []
    start = time.perf_counter()
    proc = subprocess.run(wrapper + list(argv), env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    rss = 0
    if wrapper:
        with open(rss_file) as f:
            rss = int(f.read().split()[-1])
        os.unlink(rss_file)
    return (elapsed, rss, proc.stdout.decode(errors="replace"),
            proc.stderr.decode(errors="replace"))
