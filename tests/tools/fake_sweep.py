"""The fault sweep (fault_sweep.py) run against a fake program, in this one
process: how the runner judges a program whose faults are known.

    fake_sweep.py TABLE

The fake program's machine is a list of containers in scenario.json
("containers"); its session is its one word, commands split by " : ". Each
command's output starts with "> COMMAND"; an error is a line "Error: ..."
with status 1. Every read of a container and every write is one request,
traced as "fake: NAME -> ok|EIO"; the first fault of "faults" fails the
request its "skip" counts to (first: 0), once ("count" 1, set to 0 when it
fires). Commands:

  list              reads each container and prints it; a failed read ends
                    the listing with an error
  show              reads each container and prints it; a container it
                    cannot read keeps its line, cut where the error is
                    printed, the others are shown, and it ends with status 1
  table             reads the count of containers, then shows them as show
                    does: a failed count ends it with an error
  tables            the table, then the disks ("disks", each a read traced
                    "disk N", shown as show shows a container): a failed
                    count leaves out the containers' table, reports its
                    error and goes on to the disks
  shaky-tables      the same, but a failed count ends it with an error: the
                    disks' table goes with the containers'
  gap-show          reads each container and prints it; one it cannot read
                    is left out, the others keep their numbers, and the
                    failure is reported at the end
  peek-list         peeks at each container and prints it; one it cannot
                    peek at keeps its line and number, marked "(not seen)",
                    and no error is reported
  skip-list         the same, but one it cannot peek at is left out and the
                    rest are numbered from 0 again
  blind-list        peeks at each container and prints "container N: NAME,
                    LENGTH" (the length of its name); one it cannot peek at
                    is shown without its name, with the length of the
                    container after it, and no error is reported
  delete N          reads each container, then writes the list without the
                    N-th; a failed request ends it with an error, unchanged
  shaky-delete N    reads each container, leaving out one it cannot read,
                    deletes the N-th of those it read, and then reports the
                    failed read: another container is gone
  mark-delete N     reads each container, marks the N-th "(deleting)" with
                    a write, then writes the list without it; a failed
                    request ends it with an error, the mark left
  clear             deletes the containers one at a time, a write each; a
                    failed write ends it with an error, the rest kept
  size              builds the shelf (its request "build shelf"), an object
                    of every session that it does not show: a failed build
                    is said and the command goes on; then shows the
                    containers as show does
  fussy-size        the same, but a failed build ends it as failed
  shelf             builds the shelf and shows it ("shelf: ok"); a failed
                    build is said and ends it as failed
  blind-shelf       the same, but a failed build ends it as if it had not
                    failed
  anything else     "unknown command", sent to no container
"""
import json
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fault_sweep  # noqa: E402
import sweep_runs  # noqa: E402


class Failed(Exception):
    pass


class Session:
    def __init__(self, doc, trace):
        self.doc, self.trace = doc, trace
        self.out, self.err, self.sent = [], [], 0
        self.status = 0

    def request(self, name):
        faults = self.doc.get("faults", [])
        fault = faults[0] if faults else None
        hit = (fault is not None and fault.get("count", 1) > 0
               and fault.get("skip", 0) == self.sent)
        self.sent += 1
        if hit:
            fault["count"] = 0
        if self.trace:
            self.err.append(f"fake: {name} -> {'EIO' if hit else 'ok'}")
        if hit:
            raise Failed(f"Error: {name} failed")

    def read_all(self, shaky=False):
        read = []
        for i, name in enumerate(self.doc["containers"]):
            try:
                self.request(f"read {i}")
                read.append(name)
            except Failed as e:
                if not shaky:
                    raise
                self.missed = str(e)
        return read

    def rows(self, request, label, names):
        """A row a name, each its own read: one that fails keeps its line,
        cut where the error is printed, and the command ends as failed."""
        for i, name in enumerate(names):
            try:
                self.request(f"{request} {i}")
                self.out.append(f"{label} {i}: {name}")
            except Failed as e:
                self.out.append(f"{label} {i}: {e}")
                self.status = 1

    def command(self, words):
        self.out.append(f"> {' '.join(words)}")
        what = words[0] if words else ""
        if what == "list":
            for i, name in enumerate(self.read_all()):
                self.out.append(f"container {i}: {name}")
        elif what in ("show", "table"):
            if what == "table":
                self.request("count")
            self.rows("read", "container", self.doc["containers"])
        elif what == "gap-show":
            missed = None
            for i, name in enumerate(self.doc["containers"]):
                try:
                    self.request(f"read {i}")
                    self.out.append(f"container {i}: {name}")
                except Failed as e:
                    missed = e
            if missed:
                raise missed
        elif what in ("tables", "shaky-tables"):
            try:
                self.request("count")
                self.rows("read", "container", self.doc["containers"])
            except Failed as e:
                if what == "shaky-tables":
                    raise
                self.out.append(str(e))
                self.status = 1
            self.rows("disk", "disk", self.doc.get("disks", []))
        elif what in ("delete", "shaky-delete"):
            self.missed = None
            read = self.read_all(shaky=what == "shaky-delete")
            gone = read[int(words[1])]
            self.request("write")
            self.doc["containers"] = [x for x in self.doc["containers"] if x != gone]
            if self.missed:
                raise Failed(self.missed)
            self.out.append("Done.")
        elif what == "blind-list":
            names = self.doc["containers"]
            for i, name in enumerate(names):
                try:
                    self.request(f"peek {i}")
                    self.out.append(f"container {i}: {name}, {len(name)}")
                except Failed:
                    self.out.append(f"container {i}: {len(names[(i + 1) % len(names)])}")
        elif what in ("peek-list", "skip-list"):
            shown = []
            for i, name in enumerate(self.doc["containers"]):
                try:
                    self.request(f"peek {i}")
                    shown.append(name)
                except Failed:
                    shown.append(f"{name} (not seen)" if what == "peek-list" else None)
            for i, name in enumerate(x for x in shown if x):
                self.out.append(f"container {i}: {name}")
        elif what in ("size", "fussy-size", "shelf", "blind-shelf"):
            built = True
            try:
                self.request("build shelf")
            except Failed as e:
                self.out.append(str(e))
                built = False
                self.status = 1 if what in ("fussy-size", "shelf") else 0
            if what.endswith("size"):
                self.rows("read", "container", self.doc["containers"])
            elif built:
                self.out.append("shelf: ok")
        elif what == "mark-delete":
            gone = self.read_all()[int(words[1])]
            self.request("mark")
            marked = f"{gone} (deleting)"
            self.doc["containers"] = [marked if x == gone else x for x in self.doc["containers"]]
            self.request("write")
            self.doc["containers"].remove(marked)
            self.out.append("Done.")
        elif what == "clear":
            for i, name in enumerate(list(self.doc["containers"])):
                self.request(f"write {i}")
                self.doc["containers"].remove(name)
            self.out.append("Done.")
        else:
            self.out.append("unknown command")


def fake_run(argv, env=None, **_):
    root = env["FAKE_ROOT"]
    path = os.path.join(root, "scenario.json")
    with open(path) as f:
        doc = json.load(f)
    session = Session(doc, "FAKE_TRACE" in env)
    status = 0
    for command in argv[-1].split(" : "):
        session.status = 0
        try:
            session.command(command.split())
        except Failed as e:
            session.out.append(str(e))
            status = 1
        status = max(status, session.status)
    with open(path, "w") as f:
        json.dump(doc, f)
    return subprocess.CompletedProcess(argv, status, "\n".join(session.out + [""]).encode(),
                                       "\n".join(session.err + [""]).encode())


def main(argv):
    sweep_runs.subprocess.run = fake_run
    return fault_sweep.main([
        "--program", "fake", "--root-env", "FAKE_ROOT", "--trace-env", "FAKE_TRACE",
        "--trace-line", "^fake: (?P<name>.+) -> ", "--faults-at", "faults",
        "--fault", 'eio={"type": "eio"}', "--error-stream", "stdout", "--error-line", "^Error: ",
        "--error-text", "(?<=: )Error: ",
        "--separator", " : ", "--command-mark", "^> ", "--jobs", "1"] + argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
