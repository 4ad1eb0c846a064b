"""Runs one table of fault cases against ubocli-emu and prints one row per case.

    fault_table.py ubo|drovan MACHINE FAULTS COMMANDS

MACHINE is a scenario; the first adapter of the family is the one the faults
go to. It is opened and closed once first, so that every case starts from
the machine as the program leaves it after a plain open. FAULTS holds lines
"<name> <json>", COMMANDS lines "<json> <command line>"; every fault meets
every command in a fresh run of the program (one-shot mode, with the config
and test commands enabled), the command's json merged into an emulator
fault (a request code or opcode that narrows it to the command).

A fault is one of:
  - an emulator fault (it has a "type"), put in the adapter's fault list;
  - {"info": {...}} (family B), merged into the adapter's information;
  - {"held": "fcntl" | "flock", "file": <name under /var/lock>,
     "release_ms": <n>}: this process holds the lock file the way another
    program would (a write lock on its first byte, or an exclusive flock)
    while the command runs, and lets it go after release_ms when given;
  - {"planted": <name under /var/lock>}: a directory stands at that name
    while the command runs, where the program keeps a lock file;
  - any other object (Drovan), merged into the adapter's description.
Besides, "options" in a fault lists words the program is started with.

A row: the fault's name, the command, the exit status, the first line that
holds "Error" (else "| " and the first 40 characters of the first line the
last command printed) and CHANGED when the machine differs afterwards,
fault counters and the count of notifications the adapter was sent aside.
"""
import fcntl
import json
import os
import re
import shutil
import subprocess
import sys
import threading

TIMEOUT_S = 60
OPEN_NAME = {"ubo": "ubo0", "drovan": "DVN0"}


def adapter_of(doc, family):
    return doc[family]["adapters"][0]


def strip(doc, family):
    for a in doc[family]["adapters"]:
        a.pop("faults", None)
        # What the adapter was told (its notification count), not what it holds.
        for key in ("last_notification", "notifications"):
            a.get("cluster", {}).pop(key, None)
        if a.get("cluster") == {}:
            a.pop("cluster")
        for t in a.get("tasks", []):
            t.pop("last_ms", None)
    return json.dumps(doc, sort_keys=True)


def ubocli(root, words):
    env = dict(os.environ, UBO_EMU_ROOT=root)
    try:
        run = subprocess.run(["ubocli-emu"] + words, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             timeout=TIMEOUT_S)
        return run.returncode, run.stdout.decode("latin-1")
    except subprocess.TimeoutExpired as e:
        return 124, (e.stdout or b"").decode("latin-1")


def first_line(out):
    for line in out.splitlines():
        if "Error" in line:
            return line
    found, shown = False, ""
    for line in out.splitlines():
        if line.startswith("Executing:"):
            found, shown = True, ""
        elif found and not shown and re.search(r"[^ ]", line) and not line.startswith("Stat:"):
            shown = "| " + line[:40]
    return shown


class Holder:
    """A lock file held by this process while a command runs."""

    def __init__(self, root, fault):
        self.fd = None
        self.timer = None
        self.planted = None
        if "planted" in fault:
            self.planted = os.path.join(root, "var", "lock", fault["planted"])
            if os.path.isfile(self.planted):
                os.unlink(self.planted)
            os.makedirs(self.planted)
        if "held" not in fault:
            return
        lock_dir = os.path.join(root, "var", "lock")
        os.makedirs(lock_dir, exist_ok=True)
        self.fd = os.open(os.path.join(lock_dir, fault["file"]), os.O_RDWR | os.O_CREAT, 0o600)
        self.posix = fault["held"] == "fcntl"
        if self.posix:
            fcntl.lockf(self.fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 0)
        else:
            fcntl.flock(self.fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        if "release_ms" in fault:
            self.timer = threading.Timer(fault["release_ms"] / 1000.0, self.release)
            self.timer.start()

    def release(self):
        if self.fd is None:
            return
        if self.posix:
            fcntl.lockf(self.fd, fcntl.LOCK_UN, 1, 0)
        else:
            fcntl.flock(self.fd, fcntl.LOCK_UN)

    def close(self):
        if self.planted:
            os.rmdir(self.planted)
        if self.timer:
            self.timer.cancel()
            self.timer.join()
        if self.fd is not None:
            os.close(self.fd)


def add_fault(doc, family, fault):
    adapter = adapter_of(doc, family)
    fault = {k: v for k, v in fault.items() if k != "options"}
    if "held" in fault or "planted" in fault:
        return
    if "type" in fault:
        adapter["faults"] = [fault]
    elif "info" in fault:
        adapter.setdefault("info", {}).update(fault["info"])
    else:
        adapter.update(fault)


def read_pairs(path):
    with open(path) as f:
        return [line.rstrip("\n").split(None, 1) for line in f if line.strip()]


def main():
    family, machine, faults, commands = sys.argv[1:5]
    root = os.environ["UBO_EMU_ROOT"]
    scenario = os.path.join(root, "scenario.json")
    os.makedirs(root, exist_ok=True)
    shutil.copyfile(machine, scenario)
    ubocli(root, ["open %s : close" % OPEN_NAME[family]])
    with open(scenario) as f:
        discovered = f.read()
    for name, fault_text in read_pairs(faults):
        for where, command in read_pairs(commands):
            doc = json.loads(discovered)
            fault = json.loads(fault_text)
            if "type" in fault:
                fault.update(json.loads(where))
            add_fault(doc, family, fault)
            with open(scenario, "w") as f:
                json.dump(doc, f)
            before = strip(doc, family)
            holder = Holder(root, fault)
            try:
                status, out = ubocli(root, fault.get("options", []) + ["pmv", "kgrz", command])
            finally:
                holder.close()
            with open(scenario) as f:
                after = strip(json.load(f), family)
            first = first_line(out)
            row = "%-9s %-34s %d%s%s" % (name, command, status, " " + first if first else "",
                                         " CHANGED" if before != after else "")
            sys.stdout.buffer.write((row + "\n").encode("latin-1"))
            sys.stdout.flush()


main()
