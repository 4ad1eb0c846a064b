"""Fails every request a command sends, one at a time, and sorts the runs.

    fault_sweep.py [options] TABLE

For each command of TABLE the program runs once without a fault, with the
emulator's request trace on, to learn the requests the command sends; then,
per fault kind (--fault), once per request k that kind reaches, with that
fault aimed at the k-th request (its "skip" and "count" 1). A kind reaches
every request, or with --aim only the trace lines its regular expression
matches: the named groups of the match become fields of the fault, and the
skip counts the earlier requests that gave the same fields (a fault the
emulator narrows to one service counts only that service's requests). Every
run has a fresh copy of the machine's sandbox. A faulted run is

  REPORTED   the program reported the failed request's error in its own form
             (an --error-line on the --error-stream or an --error-text inside
             standard output, and the --error-status), and that error is one
             the kind's --reported expression accepts; every line it printed
             on standard output, errors and empty lines taken out, is a line
             of the fault-free output, in order (a row may be cut short where
             the error came), and with --keep-lines a read keeps every line
             of the fault-free output but one, the failed object's own: its
             row cut at the cell (a row keeps its first cell), or a line of
             one value (--attribute-line) left out for the error that takes
             its place; and a change left the machine (the fault list and
             --state-ignore aside) as the fault-free run left it or as it
             was before the command;
  UNCHANGED  standard output equals the fault-free run's; for a change also
             the machine afterwards (the fault list and --state-ignore aside);
             a failure of a request whose fault-free trace line the kind's
             --unchanged expression matches must be this, never REPORTED
             (the program answers it itself, as a detail of a device, or it
             goes to an adapter the command does not use);
  EXCEPTED   neither, but the kind and the faulted request's traced name are
             in the table of exceptions, which says why that failure is
             harmless, and a change left each part of the machine as before
             the command or as the fault-free run left it; or the run
             reported the failure as REPORTED asks, its machine so, and the
             table names that request "partial"; or a read reported it, its
             lines in order, but left out more than the failed object's
             line, the table names that request "whole", and each line it
             left out or cut is one of the table's that entry names; or the
             table calls that request's failure "aside", the command is none
             of those its entry names, and the run ends as the fault-free
             run does: its status, its output with the error's lines added
             and nothing else changed, its machine so;
  KNOWN      reported, over a machine a known fault of the command leaves
             (every part as one of the two runs left it but those its
             "known" line names), or a read short of more lines than its
             own, each one its "known" line names;
  FAULTY     anything else (a run a signal ended, or one with a sanitizer's
             report on standard error, is always FAULTY; so is one whose
             listing, with --object-line, shows an object of the fault-free
             run's listing under another number or name, or, the failure
             not reported, leaves one out: no table entry excuses that).

A command whose fault-free run reports an error is refused: its faulted runs
would show nothing about the command. So is a command that sends none of
the requests its row sweeps (a command that does not parse, a sequence
whose command sends nothing): a row that sweeps nothing shows nothing.
"Before the command" is the machine the sweep starts from (as --prepare
left it), or the one a fault-free session without the command leaves: a
run that reports its failure after it changed something else is FAULTY.

TABLE, one entry a line ('#' starts a comment):

  machine NAME FILE|default   the following commands run on this machine
                              (FILE beside TABLE or relative to the working
                              directory; "default": the emulator seeds its own)
  read WORDS...               a command that only reads (shell-quoted words)
  change WORDS...             a command that changes the machine
  sequence WORDS...           one session of commands in the last word, split
                              by --separator; the fault goes into the last
                              but one (every request after a session without
                              the last two, up to the end of one without the
                              last), judged as a change with the commands
                              before it, and the last, a listing, must print
                              what a fresh process lists on the machine the
                              run left (both from the last --command-mark
                              line on), or report the failure (with standard
                              output as the error stream)
  read-last WORDS...          a read or a change that is a session of commands
  change-last WORDS...        (split by --separator) whose fault goes into its
                              last command only: the requests a session
                              without that command sends are left to the
                              rows that sweep those commands
  change-first WORDS...       a change that is a session of commands whose
                              fault goes into its first command only: the
                              requests after it are left to a sequence that
                              sweeps them
  kinds NAME...|all           the following commands of this machine take
                              only the kinds named (each machine starts with
                              all of them)
  except KIND NAME :: REASON  a failure of kind KIND (or of each of KIND,KIND...)
                              of the request traced as NAME is harmless, for
                              REASON
  whole KIND NAME :: LINES :: REASON
                              such a failure, reported by a read, decides a
                              whole table (the list of units, the count of
                              ports): with --keep-lines the lines of that
                              table, which the regular expression LINES
                              matches, may go with it, and no other line, for
                              REASON (an entry of its own, beside an except
                              or partial one of the same request)
  aside KIND NAME :: COMMANDS :: REASON
                              such a failure is about an object built for
                              every command line (a controller, an
                              enclosure) that only the commands the regular
                              expression COMMANDS matches cover: any other
                              command ends by its own result, as the
                              fault-free run ends (its status, its output
                              with the error's lines added, its machine),
                              never as failed, for REASON; a command that
                              covers it is judged as without the entry
  partial KIND NAME :: REASON such a failure, reported, may leave the command
                              cut short between steps that are each a change
                              of their own: each part of the machine as before
                              the command or as the fault-free run left it
                              (never as neither), for REASON
  known KIND NAME :: PARTS :: REASON
                              written after a command: a fault of that command,
                              known and not yet mended, for REASON: a failure
                              of kind KIND (or of each of KIND,KIND...) of the
                              request traced as NAME, reported, leaves the
                              PARTS of the machine as neither run left them.
                              A part is a dotted path ("*" an entry of a list,
                              or any key), "=JSON" after it for the value it
                              is left at; a "*" reaches only what the
                              fault-free run made, removed or changed (the
                              object the command acts on), so another
                              container's loss or change is never excused.
                              Under a read, PARTS is a regular expression
                              that each line the run leaves out or cuts,
                              beyond its own, matches (with --keep-lines).
                              Such runs are listed apart, never counted as
                              sound, and an entry no longer used fails the
                              table as an unused exception does

The program runs with the sandbox in --root-env; --prepare (shell-quoted
words) runs once per machine first, so that every run starts from the
machine as discovery left it. --faults-at is the dotted path of the fault
list in the scenario (numbers index lists); the sweep's fault goes first in
that list. --trace-line is a regular expression whose group "name" picks the
request's name from a trace line of the target controller; trace lines are
taken out of standard error before it is judged. --out-ignore is a regular
expression of standard-output lines that a background thread prints when it
gets to it (a progress report); they are taken out of every run's output
before it is judged. With --loop-passes, of a run of back-to-back requests
that the trace names alike (a loop over devices, the pieces of one
transfer) only the first two and the last are failed: a failure of a later
pass takes the path of the second's. With --in-turn, kinds that are answers
of one sort take a row's requests in turn: the first request goes to the
first of them, the second to the second, and so on, so that each request
meets one of them and each of them meets a share of every row's requests.
Sequence runs that left the same machine share one fresh process's
listing. --object-line is a regular expression whose groups "number" and
"name" pick an object (a container) from a listing ("^" and "$" match at
each line, so that it may take more than one line; a row without a name,
an array shown without its members, is taken by its number): in every run,
each object the fault-free run lists keeps its number and its name, and a
run that reports no failure lists each of them. --lean-env settings (e.g. a
sanitizer's options that leave out its leak check at exit) apply to the
faulted runs, the fresh listings, the --prepare run and the fault-free runs
of a shorter session (whose trace and machine alone are read), not to the
fault-free run. With --run-server NAME those lean runs go through a run
server of the program (NAME its variable; emu/common/run_server.h): each a
child of one process of the program started with the lean settings, as a
fresh process would run, without a new process's start-up. Rows of a
machine whose shorter sessions are alike share their runs, and --jobs runs
go at once (each job with a server of its own, which keeps to one
processor with its runs: a run's threads share it). The runs' sandboxes are
made in memory (/dev/shm) where the machine has it.

Prints a summary per command and kind (the requests the kind reaches and
that are failed, then the runs by verdict), the exceptions that were used
with their reasons, and every FAULTY run; exits 1 when any, when a command
was refused, or when an exception was never used (a whole-table run).
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sweep_runs import Kind, Part, Row, Sweep, between  # noqa: E402

VERDICTS = ("REPORTED", "UNCHANGED", "EXCEPTED", "KNOWN", "FAULTY")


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
    p.add_argument("--state-ignore", action="append", default=[], metavar="PATH",
                   help="dotted path of a part of the machine a change is not judged by")
    p.add_argument("--fault", action="append", required=True, metavar="NAME=JSON",
                   help="a fault kind; skip and count are set per run")
    p.add_argument("--aim", action="append", default=[], metavar="NAME=REGEX",
                   help="the trace lines a kind reaches; named groups become fault fields")
    p.add_argument("--reported", action="append", default=[], metavar="NAME=REGEX",
                   help="the errors that report a failure of this kind")
    p.add_argument("--unchanged", action="append", default=[], metavar="NAME=REGEX",
                   help="the trace lines of the requests whose failure must leave the run "
                        "unchanged")
    p.add_argument("--error-stream", choices=["stdout", "stderr"], default="stderr")
    p.add_argument("--error-line", required=True, help="regex an error line matches")
    p.add_argument("--error-text", default=None,
                   help="regex of an error text the program prints inside standard output")
    p.add_argument("--error-status", choices=["nonzero", "any"], default="nonzero")
    p.add_argument("--separator", default=None, help="between a sequence's commands")
    p.add_argument("--command-mark", default=None,
                   help="regex of the line that starts a command's output in a session")
    p.add_argument("--lean-env", action="append", default=[], metavar="NAME=VALUE",
                   help="environment of the faulted runs and fresh listings only")
    p.add_argument("--loop-passes", action="store_true",
                   help="of back-to-back requests of one name, fail the first two and the last")
    p.add_argument("--in-turn", action="append", default=[], metavar="NAME,NAME...",
                   help="kinds that take the requests in turn, each a share of a row's")
    p.add_argument("--object-line", default=None,
                   help="regex with groups 'number' and 'name' of a listing's object lines")
    p.add_argument("--keep-lines", action="store_true",
                   help="a read's reported failure keeps every line but the failed object's own")
    p.add_argument("--attribute-line", default=None,
                   help="regex of a listing's lines of one value each, which an error may replace")
    p.add_argument("--prepare", default="", help="command run once per machine first")
    p.add_argument("--run-server", default=None, metavar="NAME",
                   help="the program's run-server variable: the lean runs go through a server")
    p.add_argument("--jobs", type=int, default=2)
    p.add_argument("--only", default=None, help="run only the commands matching this regex")
    a = p.parse_args(argv)
    a.prepare_words = shlex.split(a.prepare)
    return a


def named(items, what):
    found = {}
    for item in items:
        name, sep, value = item.partition("=")
        if not sep:
            sys.exit(f"{what} {item!r}: expected NAME=...")
        found[name] = value
    return found


def kinds_of(a):
    faults = named(a.fault, "--fault")
    aims, texts = named(a.aim, "--aim"), named(a.reported, "--reported")
    strict = named(a.unchanged, "--unchanged")
    for name in set(aims) | set(texts) | set(strict):
        if name not in faults:
            sys.exit(f"no fault kind {name!r}")
    return [Kind(name, json.loads(text), aims.get(name), texts.get(name), strict.get(name))
            for name, text in faults.items()]


def machine_file(base, where):
    if where == "default" or os.path.isabs(where):
        return where
    beside = os.path.join(base, where)
    return beside if os.path.exists(beside) else os.path.abspath(where)


def read_table(path, separator):
    machines, exceptions, chosen = [], {}, None
    base = os.path.dirname(os.path.abspath(path))
    with open(path) as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            key, _, rest = line.partition(" ")
            rest = rest.strip()
            where = f"{path}:{number}"
            if key == "machine":
                name, _, file = rest.partition(" ")
                machines.append({"name": name, "file": machine_file(base, file.strip()),
                                 "rows": []})
                chosen = None
            elif key == "kinds":
                chosen = None if rest == "all" else rest.split()
            elif key in ("read", "change", "sequence", "read-last", "change-last",
                         "change-first"):
                if not machines:
                    sys.exit(f"{where}: a command before any machine")
                try:
                    row = Row(key, rest, shlex.split(rest), separator)
                except ValueError as e:
                    sys.exit(f"{where}: {e}")
                row.kinds, row.where, row.known = chosen, where, {}
                machines[-1]["rows"].append(row)
            elif key == "aside":
                for k, (commands, reason) in read_known(where, rest, True).items():
                    exceptions[("aside",) + k] = (key, reason, where, commands)
            elif key == "whole":
                # A whole request may be an except or partial one too.
                for k, (lines, reason) in read_known(where, rest, True).items():
                    exceptions[("whole",) + k] = (key, reason, where, lines)
            elif key in ("except", "partial"):
                for k, reason in read_exception(where, rest).items():
                    exceptions[k] = (key, reason, where)
            elif key == "known":
                if not machines or not machines[-1]["rows"]:
                    sys.exit(f"{where}: a known fault before any command")
                row = machines[-1]["rows"][-1]
                for k, (state, reason) in read_known(where, rest, row.kind == "read").items():
                    row.known[k] = (reason, where, state)
            else:
                sys.exit(f"{where}: unknown entry '{key}'")
    return machines, exceptions


def read_exception(where, rest):
    target, sep, reason = rest.partition(" :: ")
    kinds, _, name = target.strip().partition(" ")
    if not sep or not reason.strip() or not name.strip():
        sys.exit(f"{where}: an exception names its kind, its request and its reason after ' :: '")
    return {(kind, name.strip()): reason.strip() for kind in kinds.split(",")}


def read_known(where, rest, listing):
    """A known fault names its request, the state it leaves and its reason:
    for a change the parts of the machine it may leave as neither run left
    them, for a read a regular expression of the lines it may leave out or
    cut. A whole entry names its request, its table's lines and its
    reason."""
    target, sep, tail = rest.partition(" :: ")
    state, sep2, reason = tail.partition(" :: ")
    if not sep2 or not state.strip():
        sys.exit(f"{where}: an entry names its request, the state (the lines) it leaves and "
                 "its reason, each after ' :: '")
    try:
        parts = re.compile(state.strip()) if listing else \
            tuple((p.segs, p) for p in map(Part, state.split()))
    except (ValueError, re.error) as e:
        sys.exit(f"{where}: {e}")
    return {k: (parts, reason) for k, reason in
            read_exception(where, f"{target} :: {reason}").items()}


class Report:
    """The summary table, the exceptions used and the faulty runs."""

    def __init__(self, exceptions):
        self.exceptions, self.used, self.faulty, self.refused = exceptions, {}, [], []
        # (machine, command, kind, request) -> runs, of the known faults met
        self.known, self.known_lines = {}, set()
        self.known_table, self.reasons = {}, {}

    def header(self, machine, rows, kinds):
        self.width = max([28] + [len(r.text) for r in rows])
        self.kw = max([4] + [len(k.name) for k in kinds])
        print(f"machine {machine}")
        print(f"  {'command':<{self.width}} {'kind':<{self.kw}} {'requests':>8} {'reported':>8} "
              f"{'unchanged':>9} {'excepted':>8} {'known':>5} {'faulty':>6}")

    def refuse(self, machine, row, why):
        self.refused.append((machine, row.text, why))
        print(f"  {row.text:<{self.width}} refused: the fault-free run reports an error")

    def empty(self, machine, row, run):
        """A command that sends none of the requests its row sweeps (one
        that does not parse, or a sequence whose command sends nothing)."""
        lines = [x.strip() for x in run.out.splitlines() + run.err if x.strip()]
        why = f"{len(run.names)} requests in all; it printed {lines[-1]!r}" if lines else \
            f"{len(run.names)} requests in all; it printed nothing"
        self.refused.append((machine, row.text, f"sweeps no request: {why}"))
        print(f"  {row.text:<{self.width}} refused: the command sends no request to sweep")

    def count(self, machine, row, kind, runs):
        counts = dict.fromkeys(VERDICTS, 0)
        for v in runs:
            verdict = v["verdict"]
            if verdict == "MISSED":
                verdict = "FAULTY"
            key = (kind.name, v["hit"])
            entry = self.exceptions.get(key, (None,))[0]
            # An exception never excuses a part of the machine as neither
            # run left it, nor an object renumbered, renamed or lost; a
            # partial request excuses a report of a command cut short, a
            # whole one a report that left out more than its own line.
            cut = (not v.get("third") or v.get("partial")) and not v.get("moved")
            whole = self.exceptions.get(("whole",) + key) if v.get("dropped") else None
            # A whole entry excuses the lines of the table its request
            # decides, never a line of another table or of another value.
            beyond = [x for x in v["dropped"] if not whole[3].search(x)] if whole else []
            # An aside request's failure is about an object the command may
            # not cover: a command that does not ends by its own result.
            aside = self.exceptions.get(("aside",) + key)
            if aside and aside[3].search(row.text):
                aside = None
            if aside and v.get("aside"):
                verdict = "EXCEPTED"
                self.used[("aside",) + key] = self.used.get(("aside",) + key, 0) + 1
            elif aside and verdict != "UNCHANGED":
                verdict = "FAULTY"
                v["why"] = v.get("why") or ("reported, but the failure is about an object the "
                                            "command does not cover: it ends as failed")
            elif verdict == "FAULTY" and cut and whole and not beyond:
                verdict = "EXCEPTED"
                self.used[("whole",) + key] = self.used.get(("whole",) + key, 0) + 1
            elif verdict == "FAULTY" and cut and whole and key not in row.known:
                v["why"] = ("reported, but it left out or cut a line beyond the table its "
                            f"request decides: {beyond[0].strip()!r}")
            elif verdict == "FAULTY" and cut and (entry == "except" or entry == "partial"
                                                  and v.get("reported")):
                verdict = "EXCEPTED"
                self.used[key] = self.used.get(key, 0) + 1
            elif verdict == "FAULTY" and key in row.known and (v.get("third") or v.get("dropped")) \
                    and v.get("reported") and not v.get("moved"):
                # Reported, but over a third machine, or a listing short of
                # more than the failed object's line: a fault of the command
                # that the table names, listed apart and never a sound run,
                # when only the parts (the lines) its line names are so.
                state = row.known[key][2]
                if between(*v["left"], state) if v.get("third") else \
                        all(state.search(x) for x in v["dropped"]):
                    verdict = "KNOWN"
                    mine = (machine, row.text) + key
                    self.known[mine] = self.known.get(mine, 0) + 1
                    self.known_lines.add(row.known[key][1])
                else:
                    v["why"] += "; not only in what its known line names"
            counts[verdict] += 1
            if verdict == "FAULTY":
                self.faulty.append((machine, row.text, v))
        return counts

    def line(self, row, kind, first, reached, counts):
        text = row.text if first else ""
        print(f"  {text:<{self.width}} {kind.name:<{self.kw}} {reached:>8} "
              + " ".join(f"{counts[v]:>{len(h)}}" for v, h in
                         zip(VERDICTS, ("reported", "unchanged", "excepted", "known", "faulty"))))

    def close(self, whole):
        if self.used:
            print("excepted runs, by kind and request:")
            for key in sorted(self.used, key=lambda k: k[-2:] + k[:-2]):
                kind, name = key[-2:]
                print(f"  {kind} {name} ({self.used[key]}): {self.exceptions[key][1]}")
        if self.known:
            print("known faults, reported over a third machine or a short listing, by command, "
                  "kind and request:")
            for machine, text, kind, name in sorted(self.known):
                print(f"  {machine} {text} {kind} {name} "
                      f"({self.known[(machine, text, kind, name)]}): "
                      f"{self.reasons[(text, kind, name)]}")
        for machine, text, why in self.refused:
            print(f"refused: {machine} {text}: {why}")
        if self.faulty:
            print("faulty runs:")
        for machine, text, v in self.faulty:
            run = v["run"]
            err = f"; {run.err[0]}" if run.err else ""
            print(f"  {machine} {text} k={v['index']} {v['kind']} [{v['hit']}] "
                  f"status {run.status}: {v['why']}{err}")
        # An entry of the table is used when any of its kinds is.
        lines = {e[2]: k[-2:] for k, e in self.exceptions.items()}
        used = {self.exceptions[k][2] for k in self.used}
        unused = sorted(k for where, k in lines.items() if where not in used)
        unused += sorted(k for where, k in self.known_table.items()
                         if where not in self.known_lines)
        if unused and whole:
            print("exceptions never used:")
            for kind, name in unused:
                print(f"  {kind} {name}")
        return 1 if self.faulty or self.refused or (unused and whole) else 0


def middle_passes(names):
    """The requests between the second and the last of each run of
    back-to-back requests of one name (a loop over devices, the pieces of
    one transfer): failing them takes the path failing the second takes."""
    skipped, start = set(), 0
    for i in range(1, len(names) + 1):
        if i == len(names) or names[i] != names[start]:
            skipped.update(range(start + 2, i - 1))
            start = i
    return skipped


def in_turn(kinds, turns, swept):
    """Kinds that take a row's requests in turn: of the requests they all
    reach, the i-th goes to the (i mod n)-th of those the row sweeps."""
    for group in turns:
        mine = [i for i, k in enumerate(kinds) if k.name in group]
        for place, i in enumerate(mine):
            swept[i] = [t for n, t in enumerate(swept[i]) if n % len(mine) == place]
    return swept


def sweep_row(sweep, pool, report, template, machine, row, kinds, turns, plan):
    """Queues the row's faulted runs once its fault-free run (plan, a
    future) is in, and returns what counts and prints them: the rows of a
    machine are queued together and printed in order."""
    kinds = [k for k in kinds if row.kinds is None or k.name in row.kinds]
    base = plan.result()
    why = sweep.fault_free_error(base)
    if why:
        return lambda: report.refuse(machine, row, why)
    lines = base["run"].lines[:base["reach"]]
    passed = middle_passes(base["run"].names[:base["reach"]]) if sweep.a.loop_passes else set()
    swept = in_turn(kinds, turns, [[t for t in kind.targets(lines)
                                    if t[0] >= base["start"] and t[0] not in passed]
                                   for kind in kinds])
    if not any(swept):
        return lambda: report.empty(machine, row, base["run"])
    jobs = [[pool.submit(sweep.faulted, template, row, base, kind, index, fields)
             for index, fields in targets] for kind, targets in zip(kinds, swept)]

    def finish():
        for i, (kind, targets) in enumerate(zip(kinds, swept)):
            counts = report.count(machine, row, kind, [j.result() for j in jobs[i]])
            report.line(row, kind, i == 0, len(targets), counts)
    return finish


def sandboxes_parent():
    """Where the runs' sandboxes go: in memory (/dev/shm) where the machine
    has it, else the temporary directory. Every run makes, fills and
    removes a sandbox, and the emulator locks and replaces its scenario
    there at each request; on a disk, the journal of those changes cost a
    tenth of a run."""
    shm = "/dev/shm"
    return shm if os.path.isdir(shm) and os.access(shm, os.W_OK | os.X_OK) else None


def main(argv):
    a = parse_args(argv)
    kinds = kinds_of(a)
    machines, exceptions = read_table(a.table, a.separator)
    names = {k.name for k in kinds}
    turns = [group.split(",") for group in a.in_turn]
    for row in (r for m in machines for r in m["rows"]):
        for name in (row.kinds or []) + [n for g in turns for n in g]:
            if name not in names:
                sys.exit(f"{row.where}: no fault kind {name!r}")
    only = re.compile(a.only) if a.only else None
    report = Report(exceptions)
    rows = [r for m in machines for r in m["rows"] if not only or only.search(r.text)]
    report.known_table = {where: k for r in rows for k, (_, where, _) in r.known.items()}
    report.reasons = {(r.text,) + k: known[0] for r in rows for k, known in r.known.items()}
    with tempfile.TemporaryDirectory(prefix="fault-sweep-", dir=sandboxes_parent()) as work:
        sweep = Sweep(a, work)
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool, \
                sweep.servers_closed():
            for machine in machines:
                rows = [r for r in machine["rows"] if not only or only.search(r.text)]
                if not rows:
                    continue
                template = sweep.prepare(machine)
                report.header(machine["name"], rows, kinds)
                # Every fault-free run first, then every faulted run, so that
                # no worker waits for a row to end before the next starts.
                plans = [pool.submit(sweep.plan, template, row) for row in rows]
                finish = [sweep_row(sweep, pool, report, template, machine["name"], row, kinds,
                                    turns, plan) for row, plan in zip(rows, plans)]
                for row_done in finish:
                    row_done()
                shutil.rmtree(template)
    return report.close(whole=not only)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
