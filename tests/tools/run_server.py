"""The runs of an emulated program through its run server (see
emu/common/run_server.h): one process of the program that has started once
runs each command in a child of its own, with the run's arguments,
environment changes and standard descriptors, as a fresh process would."""
import array
import os
import signal
import socket
import subprocess


class ServerGone(Exception):
    pass


class RunServer:
    """One server of `program`, started with `env` and the socket's number
    in `variable`; its own standard error is the caller's, so that anything
    it says (a refusal, a sanitizer's report) is seen."""

    def __init__(self, program, variable, env, cpu=None):
        self.program = program
        self.sock, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        env = dict(env)
        env[variable] = str(theirs.fileno())
        self.proc = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, pass_fds=[theirs.fileno()])
        theirs.close()
        if cpu is not None:
            # Before its first run: every run, a child, inherits the binding.
            # A server that has already ended is reported at its first run.
            try:
                os.sched_setaffinity(self.proc.pid, {cpu})
            except ProcessLookupError:
                pass

    def answer(self, word):
        text = self.sock.recv(256).decode()
        what, _, value = text.partition(" ")
        if what not in word.split("|"):
            self.close()
            raise ServerGone(f"the run server of {self.program} ended "
                             f"(status {self.proc.returncode}) instead of answering {word!r}")
        return what, int(value)

    def run(self, words, changes, timeout):
        """Runs the program with `words` after its name; `changes` are
        "NAME=VALUE" to set and "NAME" to unset. Returns (status, stdout,
        stderr) as subprocess.run gives them, the status "timeout" for a
        run that outlived `timeout` seconds (it is killed). The run writes
        its output into memory files, read once it ended: no wake-up of
        this process for each of its writes."""
        fields = [str(len(words) + 1), self.program] + words + changes
        payload = b"".join(f.encode() + b"\0" for f in fields)
        stdin = os.open(os.devnull, os.O_RDONLY | os.O_CLOEXEC)
        out = os.memfd_create("stdout", os.MFD_CLOEXEC)
        err = os.memfd_create("stderr", os.MFD_CLOEXEC)
        try:
            try:
                self.sock.sendmsg([payload], [(socket.SOL_SOCKET, socket.SCM_RIGHTS,
                                               array.array("i", [stdin, out, err]))])
            finally:
                os.close(stdin)
            pid = self.answer("pid")[1]
            self.sock.settimeout(timeout)
            try:
                how, value = self.answer("exit|signal")
                late = False
            except socket.timeout:
                late = True
            finally:
                self.sock.settimeout(None)
            if late:
                os.kill(pid, signal.SIGKILL)
                how, value = self.answer("exit|signal")
            status = "timeout" if late else value if how == "exit" else -value
            return status, read_all(out), read_all(err)
        finally:
            os.close(out)
            os.close(err)

    def close(self):
        self.sock.close()
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def read_all(fd):
    os.lseek(fd, 0, os.SEEK_SET)
    chunks = []
    while True:
        data = os.read(fd, 1 << 20)
        if not data:
            return b"".join(chunks)
        chunks.append(data)


def fresh_run(program, words, changes, timeout):
    """The same run as RunServer.run gives it, in a process of its own."""
    env = dict(os.environ)
    for change in changes:
        name, sep, value = change.partition("=")
        if sep:
            env[name] = value
        else:
            env.pop(name, None)
    try:
        done = subprocess.run([program] + words, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                              timeout=timeout)
        return done.returncode, done.stdout, done.stderr
    except subprocess.TimeoutExpired as e:
        return "timeout", e.stdout or b"", e.stderr or b""


def main(argv):
    """run_server.py [--fresh] PROGRAM VARIABLE [NAME=VALUE|NAME ...] < LINES

    Runs each line of standard input (shell-quoted words) through one run
    server of PROGRAM (with --fresh, each in a process of its own), with the
    environment changes given, and prints what each run printed: the line
    after "run: ", its standard output, each line of its standard error
    after "2> ", then its status in brackets."""
    import shlex
    import sys
    fresh = argv[:1] == ["--fresh"]
    if fresh:
        argv = argv[1:]
    program, variable, changes = argv[0], argv[1], argv[2:]
    server = None if fresh else RunServer(program, variable, os.environ)
    try:
        for line in sys.stdin:
            line = line.rstrip("\n")
            words = shlex.split(line)
            status, out, err = fresh_run(program, words, changes, 60) if fresh else \
                server.run(words, changes, timeout=60)
            sys.stdout.write(f"run: {line}\n" + out.decode("utf-8", "replace"))
            for x in err.decode("utf-8", "replace").splitlines():
                sys.stdout.write(f"2> {x}\n")
            sys.stdout.write(f"[{status}]\n")
            sys.stdout.flush()
    finally:
        if server:
            server.close()
    return 0


if __name__ == "__main__":
    import sys
    sys.exit(main(sys.argv[1:]))
