"""Fails every request a command sends, one at a time, and sorts the runs.

    fault_sweep.py [options] TABLE

For each command of TABLE the program runs once without a fault, with the
emulator's request trace on, to learn the requests the command sends; then
once per request k and per fault kind, with that fault aimed at the k-th
request (the fault's "skip" set to k, "count" to 1). Every run has a fresh
copy of the machine's sandbox. A faulted run is

  REPORTED   the program reported an error in its own form (an --error-line
             on the --error-stream or an --error-text inside standard output,
             and the --error-status) and every line it printed on standard
             output, errors and empty lines taken out, is a line of the
             fault-free output, in order (a row may be cut short where the
             error came);
  UNCHANGED  standard output equals the fault-free run's; for a change also
             the machine afterwards (the fault lists aside);
  EXCEPTED   neither, but the faulted request's traced name is in the table
             of exceptions, which says why that failure is harmless;
  FAULTY     anything else (a run a signal ended, or one with a sanitizer's
             report on standard error, is always FAULTY).

TABLE, one entry a line ('#' starts a comment):

  machine NAME FILE|default   the following commands run on this machine
                              (FILE beside TABLE or relative to the working
                              directory; "default": the emulator seeds its own)
  read WORDS...               a command that only reads (shell-quoted words)
  change WORDS...             a command that changes the machine
  except NAME :: REASON       a failure of the request traced as NAME is
                              harmless, for REASON

The program runs with the sandbox in --root-env; --prepare (shell-quoted
words) runs once per machine first, so that every run starts from the
machine as discovery left it. --faults-at is the dotted path of the fault
list in the scenario (numbers index lists); the sweep's fault goes first in
that list. --trace-line is a regular expression whose group "name" picks the
request's name from a trace line of the target controller; trace lines are
taken out of standard error before it is judged. --out-ignore is a regular
expression of standard-output lines that a background thread prints when it
gets to it (a progress report); they are taken out of every run's output
before it is judged.

A command whose fault-free run reports an error is refused (listed, and the
sweep fails): its faulted runs would test nothing about the command.

Prints a summary per command, the exceptions that were used with their
reasons, and every FAULTY run; exits 1 when any, or when an exception was
never used (a whole-table run).
"""
import argparse
import concurrent.futures
import copy
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("table")
    p.add_argument("--program", required=True)
    p.add_argument("--root-env", required=True, help="sandbox variable, e.g. VK_EMU_ROOT")
    p.add_argument("--trace-env", required=True, help="trace variable, e.g. VK_EMU_TRACE")
    p.add_argument("--trace-value", default="1")
    p.add_argument("--trace-line", required=True, help="regex with group 'name'")
    p.add_argument("--emu-lines", default=None,
                   help="regex of the emulator's other lines on standard error, dropped")
    p.add_argument("--out-ignore", default=None,
                   help="regex of standard-output lines a background thread prints, dropped")
    p.add_argument("--faults-at", required=True, help="e.g. controllers.0.faults")
    p.add_argument("--fault", action="append", required=True, metavar="NAME=JSON",
                   help="a fault kind; skip and count are set per run")
    p.add_argument("--error-stream", choices=["stdout", "stderr"], default="stderr")
    p.add_argument("--error-line", required=True, help="regex an error line matches")
    p.add_argument("--error-text", default=None,
                   help="regex of an error text the program prints inside standard output")
    p.add_argument("--error-status", choices=["nonzero", "any"], default="nonzero")
    p.add_argument("--prepare", default="", help="command run once per machine first")
    p.add_argument("--jobs", type=int, default=2)
    p.add_argument("--only", default=None, help="run only the commands matching this regex")
    return p.parse_args(argv)


def read_table(path):
    machines, exceptions = [], {}
    base = os.path.dirname(os.path.abspath(path))
    with open(path) as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            key, _, rest = line.partition(" ")
            rest = rest.strip()
            if key == "machine":
                name, _, where = rest.partition(" ")
                where = where.strip()
                if where != "default" and not os.path.isabs(where):
                    beside = os.path.join(base, where)
                    where = beside if os.path.exists(beside) else os.path.abspath(where)
                machines.append({"name": name, "file": where, "commands": []})
            elif key in ("read", "change"):
                if not machines:
                    sys.exit(f"{path}:{number}: a command before any machine")
                machines[-1]["commands"].append((key, rest, shlex.split(rest)))
            elif key == "except":
                name, sep, reason = rest.partition(" :: ")
                if not sep or not reason.strip():
                    sys.exit(f"{path}:{number}: an exception names its reason after ' :: '")
                exceptions[name.strip()] = reason.strip()
            else:
                sys.exit(f"{path}:{number}: unknown entry '{key}'")
    return machines, exceptions


def fault_list(doc, path, create):
    node = doc
    parts = path.split(".")
    for i, part in enumerate(parts):
        last = i == len(parts) - 1
        if isinstance(node, list):
            node = node[int(part)]
            continue
        if part not in node:
            if not create:
                return None
            node[part] = [] if last else {}
        node = node[part]
    return node


def without_faults(doc, path):
    doc = copy.deepcopy(doc)
    parts = path.split(".")
    node = doc
    for part in parts[:-1]:
        node = node[int(part)] if isinstance(node, list) else node.get(part, {})
    if isinstance(node, dict):
        node.pop(parts[-1], None)
    return json.dumps(doc, sort_keys=True)


class Sweep:
    def __init__(self, args, work):
        self.a = args
        self.work = work
        self.trace_re = re.compile(args.trace_line)
        self.error_re = re.compile(args.error_line)
        self.text_re = re.compile(args.error_text) if args.error_text else None
        self.faults = []
        for item in args.fault:
            name, _, text = item.partition("=")
            self.faults.append((name, json.loads(text)))
        self.emu_re = re.compile(args.emu_lines) if args.emu_lines else None
        self.ignore_re = re.compile(args.out_ignore) if args.out_ignore else None

    def fresh_root(self, template):
        root = tempfile.mkdtemp(dir=self.work)
        if template:
            shutil.copytree(template, root, symlinks=True, dirs_exist_ok=True)
        return root

    def run(self, root, words, trace):
        env = dict(os.environ)
        env[self.a.root_env] = root
        env.pop(self.a.trace_env, None)
        if trace:
            env[self.a.trace_env] = self.a.trace_value
        try:
            done = subprocess.run([self.a.program] + words, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                                  timeout=120)
            status = done.returncode
            out, err = done.stdout, done.stderr
        except subprocess.TimeoutExpired as e:
            status, out, err = "timeout", e.stdout or b"", e.stderr or b""
        names, rest = [], []
        for line in err.decode("utf-8", "replace").splitlines():
            m = self.trace_re.search(line)
            if m:
                names.append(m.group("name"))
            elif not (self.emu_re and self.emu_re.search(line)):
                rest.append(line)
        out = out.decode("utf-8", "replace")
        if self.ignore_re:
            out = "".join(line for line in out.splitlines(True)
                          if not self.ignore_re.search(line))
        return status, out, rest, names

    def scenario(self, root):
        with open(os.path.join(root, "scenario.json")) as f:
            return json.load(f)

    def prepare(self, machine):
        root = self.fresh_root(None)
        if machine["file"] != "default":
            shutil.copyfile(machine["file"], os.path.join(root, "scenario.json"))
        if self.a.prepare:
            self.run(root, shlex.split(self.a.prepare), False)
        return root

    def plan(self, template, kind, words):
        """The fault-free run: its output, its trace, the machine afterwards."""
        root = self.fresh_root(template)
        status, out, err, names = self.run(root, words, True)
        after = without_faults(self.scenario(root), self.a.faults_at) if kind == "change" else None
        shutil.rmtree(root)
        return {"status": status, "out": out, "err": err, "names": names, "after": after}

    def faulted(self, template, kind, words, base, k, fault):
        root = self.fresh_root(template)
        doc = self.scenario(root)
        entry = dict(fault, skip=k, count=1)
        if k == 0:
            entry.pop("skip")
        faults = fault_list(doc, self.a.faults_at, True)
        before = len(faults)
        faults.insert(0, entry)
        with open(os.path.join(root, "scenario.json"), "w") as f:
            json.dump(doc, f)
        status, out, err, names = self.run(root, words, True)
        doc = self.scenario(root)
        left = fault_list(doc, self.a.faults_at, False) or []
        fired = len(left) <= before or left[0].get("count", 1) == 0
        after = without_faults(doc, self.a.faults_at) if kind == "change" else None
        shutil.rmtree(root)
        hit = names[k] if k < len(names) else None
        return self.judge(kind, base, status, out, err, after, fired, hit)

    def failed_without_fault(self, base):
        """The fault-free run itself reported an error (or ended on a signal)."""
        status = base["status"]
        if status == "timeout" or (isinstance(status, int) and status < 0):
            return True
        if self.a.error_status == "nonzero" and status != 0:
            return True
        # Only the error lines: an error text inside standard output can be
        # what a listing shows (an event queue's message codes).
        lines = base["out"].splitlines() if self.a.error_stream == "stdout" else base["err"]
        return any(self.error_re.search(line) for line in lines)

    def reported(self, status, out, err):
        if status == "timeout" or (isinstance(status, int) and status < 0):
            return False
        if self.a.error_status == "nonzero" and status == 0:
            return False
        lines = out.splitlines() if self.a.error_stream == "stdout" else err
        if any(self.error_re.search(line) for line in lines):
            return True
        return bool(self.text_re and any(self.text_re.search(line) for line in out.splitlines()))

    def printed(self, out):
        """Standard output without the error lines and texts on it: a line
        that holds an error text keeps what came before it, as a row cut
        short."""
        kept = []
        for line in out.splitlines():
            if not line.strip():
                continue  # spacing shows no value
            if self.a.error_stream == "stdout" and self.error_re.search(line):
                continue
            m = self.text_re.search(line) if self.text_re else None
            if not m:
                kept.append(line)
            elif line[:m.start()].strip():
                kept.append(line[:m.start()])
        return kept

    def judge(self, kind, base, status, out, err, after, fired, hit):
        row = {"status": status, "out": out, "err": err, "hit": hit}
        if not fired:
            row["verdict"] = "MISSED"
            return row
        signalled = status == "timeout" or (isinstance(status, int) and status < 0)
        # A sanitizer's report is a crash, whatever status it left.
        signalled = signalled or any(SANITIZER.search(line) for line in err)
        if not signalled and self.reported(status, out, err):
            if in_order(self.printed(out), base["out"].splitlines()):
                row["verdict"] = "REPORTED"
                return row
        same = out == base["out"] and (kind != "change" or after == base["after"])
        if not signalled and same and status == base["status"]:
            row["verdict"] = "UNCHANGED"
            return row
        row["verdict"] = "FAULTY"
        return row


def same_or_cut(line, full):
    """The line as the fault-free run printed it, or cut short where the error came."""
    cut = line.rstrip()
    return line == full or (cut != "" and full.startswith(cut))


SANITIZER = re.compile(r"ERROR: \w+Sanitizer|runtime error: ")


def in_order(lines, within):
    i = 0
    for line in lines:
        while i < len(within) and not same_or_cut(line, within[i]):
            i += 1
        if i == len(within):
            return False
        i += 1
    return True


def first_difference(out, base):
    got, want = out.splitlines(), base.splitlines()
    for i in range(max(len(got), len(want))):
        g = got[i] if i < len(got) else "<end>"
        w = want[i] if i < len(want) else "<end>"
        if g != w:
            return f"line {i + 1}: {g.strip()!r} (fault-free {w.strip()!r})"
    return "same output"


def main(argv):
    a = parse_args(argv)
    machines, exceptions = read_table(a.table)
    only = re.compile(a.only) if a.only else None
    faulty, used, refused = [], {}, []
    with tempfile.TemporaryDirectory(prefix="fault-sweep-") as work:
        sweep = Sweep(a, work)
        pool = concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs))
        for machine in machines:
            commands = [c for c in machine["commands"] if not only or only.search(c[1])]
            if not commands:
                continue
            template = sweep.prepare(machine)
            print(f"machine {machine['name']}")
            width = max([28] + [len(c[1]) for c in commands])
            print(f"  {'command':<{width}} {'requests':>8} {'reported':>8} {'unchanged':>9} "
                  f"{'excepted':>8} {'faulty':>6}")
            for kind, text, words in commands:
                base = sweep.plan(template, kind, words)
                if sweep.failed_without_fault(base):
                    refused.append((machine["name"], text, base))
                    continue
                jobs = [(k, name, pool.submit(sweep.faulted, template, kind, words, base, k, f))
                        for k in range(len(base["names"])) for name, f in sweep.faults]
                counts = {"REPORTED": 0, "UNCHANGED": 0, "EXCEPTED": 0, "FAULTY": 0}
                for k, fname, job in jobs:
                    row = job.result()
                    verdict = row["verdict"]
                    request = row["hit"] or base["names"][k]
                    if verdict == "FAULTY" and request in exceptions:
                        verdict = "EXCEPTED"
                        used[request] = used.get(request, 0) + 1
                    if verdict == "MISSED":
                        verdict = "FAULTY"
                        why = "the fault never fired"
                    else:
                        why = first_difference(row["out"], base["out"])
                    counts[verdict] += 1
                    if verdict == "FAULTY":
                        faulty.append((machine["name"], text, k, fname, request, row, why))
                print(f"  {text:<{width}} {len(base['names']):>8} {counts['REPORTED']:>8} "
                      f"{counts['UNCHANGED']:>9} {counts['EXCEPTED']:>8} {counts['FAULTY']:>6}")
            shutil.rmtree(template)
        pool.shutdown()
    if used:
        print("excepted runs, by request:")
        for name in sorted(used):
            print(f"  {name} ({used[name]}): {exceptions[name]}")
    if faulty:
        print("faulty runs:")
        for machine, text, k, fname, request, row, why in faulty:
            err = row["err"][0] if row["err"] else ""
            print(f"  {machine} {text} k={k} {fname} [{request}] status {row['status']}: "
                  f"{why}{'; ' + err if err else ''}")
    if refused:
        print("refused rows (they fail without a fault, so their faults test nothing):")
        for machine, text, base in refused:
            err = base["err"][0] if base["err"] else ""
            print(f"  {machine} {text}: status {base['status']}{'; ' + err if err else ''}")
    unused = sorted(set(exceptions) - set(used))
    if unused and not only:
        print("exceptions never used:")
        for name in unused:
            print(f"  {name}")
    return 1 if faulty or refused or (unused and not only) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
