"""The runs of the fault sweep (fault_sweep.py) and how each is judged."""
import contextlib
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading

from run_server import RunServer, fresh_run

# A sanitizer's report is a crash, whatever status it left.
SANITIZER = re.compile(r"ERROR: \w+Sanitizer|runtime error: ")


class Run:
    """One run of the program: its status, output, standard error (trace and
    emulator lines taken out) and the target's trace: the requests' names
    and their whole lines."""

    def __init__(self, status, out, err, names, lines):
        self.status, self.out, self.err = status, out, err
        self.names, self.lines = names, lines

    def signalled(self):
        if self.status == "timeout" or (isinstance(self.status, int) and self.status < 0):
            return True
        return any(SANITIZER.search(line) for line in self.err)


class Kind:
    """A fault kind: the emulator's fault, the requests it can reach (all,
    or the trace lines its aim matches), the errors that report it and the
    requests whose failure must leave the run unchanged (a detail the
    program answers itself, a request to an adapter the command does not
    use)."""

    def __init__(self, name, fault, aim=None, reported=None, unchanged=None):
        self.name, self.fault = name, fault
        self.aim = re.compile(aim) if aim else None
        self.reported = re.compile(reported) if reported else None
        self.unchanged = re.compile(unchanged) if unchanged else None

    def must_be_unchanged(self, line):
        return bool(self.unchanged and self.unchanged.search(line))

    def targets(self, lines):
        """(index, fields) of every request the kind reaches: its place in
        the trace and the fields its fault takes. An aimed fault counts its
        skip among the requests its aim gives the same fields."""
        found, seen = [], {}
        for i, line in enumerate(lines):
            if self.aim is None:
                found.append((i, {"skip": i}))
                continue
            m = self.aim.search(line)
            if not m:
                continue
            fields = {k: as_number(v) for k, v in m.groupdict().items() if v is not None}
            key = json.dumps(fields, sort_keys=True)
            fields["skip"] = seen.get(key, 0)
            seen[key] = fields["skip"] + 1
            found.append((i, fields))
        return found

    def entry(self, fields):
        entry = dict(self.fault, **fields, count=1)
        if entry["skip"] == 0:
            entry.pop("skip")
        return entry


def as_number(text):
    return int(text) if text.isdigit() else text


class Row:
    """A command of the table. A sequence is one session of commands in the
    program's last argument, split by the separator: the fault goes into the
    last but one, the last is a listing judged against what a fresh process
    lists on the machine the run left, while the commands before it are
    judged as a change. A "-last" row ("read-last",
    "change-last") is a session whose fault goes into its last command only:
    the commands before it are swept by another row. A "change-first" row is
    a session whose fault goes into its first command only: the commands
    after it are swept by a sequence of the same session."""

    def __init__(self, kind, text, words, separator=None):
        self.kind = kind.removesuffix("-last").removesuffix("-first")
        self.text, self.words = text, words
        self.before = self.upto = None
        last, first = kind.endswith("-last"), kind.endswith("-first")
        if self.kind != "sequence" and not last and not first:
            return
        if not separator:
            raise ValueError(f"a {kind} row needs --separator")
        commands = words[-1].split(separator)
        if len(commands) < 2:
            raise ValueError(f"a session of one command: {text}")

        def session(cs):
            return words[:-1] + [separator.join(cs)]

        if last:
            self.before = session(commands[:-1])
            return
        if first:
            self.upto = session(commands[:1])
            return
        self.before = session(commands[:-2]) if len(commands) > 2 else None
        self.prefix = session(commands[:-1])
        self.listing = session(commands[:-2] + commands[-1:])


def drop_path(doc, path):
    parts = path.split(".")
    node = doc
    for part in parts[:-1]:
        if isinstance(node, list):
            node = node[int(part)] if int(part) < len(node) else {}
        else:
            node = node.get(part, {})
    if isinstance(node, dict):
        node.pop(parts[-1], None)


def fault_list(doc, path):
    """The fault list at the dotted path, made when it is missing."""
    node = doc
    parts = path.split(".")
    for i, part in enumerate(parts):
        if isinstance(node, list):
            node = node[int(part)]
        else:
            node = node.setdefault(part, [] if i == len(parts) - 1 else {})
    return node


def server_cpu(index):
    """The processor the index-th run server and its runs keep to, among
    those this process may use: the servers of one sweep take different
    ones, and sweeps side by side start from different places (by process
    number). A run's threads (the program's event thread beside the command)
    then share one processor: on two, each copy-on-write fault and unmap of
    the run must stop the other processor to flush its address translations,
    which in a virtual machine costs a tenth of the sweep."""
    cpus = sorted(os.sched_getaffinity(0))
    return cpus[(os.getpid() + index) % len(cpus)]


class Sweep:
    def __init__(self, args, work):
        self.a, self.work = args, work
        self.listings, self.sessions, self.lock = {}, {}, threading.Lock()
        self.local, self.servers = threading.local(), []
        self.lean_env = dict(x.partition("=")[::2] for x in args.lean_env)
        self.trace_re = re.compile(args.trace_line)
        self.error_re = re.compile(args.error_line)
        self.text_re = re.compile(args.error_text) if args.error_text else None
        self.emu_re = re.compile(args.emu_lines) if args.emu_lines else None
        self.ignore_re = re.compile(args.out_ignore) if args.out_ignore else None
        self.mark_re = re.compile(args.command_mark) if args.command_mark else None
        self.object_re = re.compile(args.object_line, re.M) if args.object_line else None
        self.attribute_re = re.compile(args.attribute_line) if args.attribute_line else None

    def fresh_root(self, template):
        root = tempfile.mkdtemp(dir=self.work)
        if template:
            shutil.copytree(template, root, symlinks=True, dirs_exist_ok=True)
        return root

    def run(self, root, words, trace=True, lean=False):
        """One run; a lean one (a faulted run, a fresh listing) also takes
        the --lean-env settings, and goes through a run server of the
        program with --run-server."""
        changes = [f"{self.a.root_env}={root}",
                   f"{self.a.trace_env}={self.a.trace_value}" if trace else self.a.trace_env]
        if lean and self.a.run_server:
            # The server was started with the lean settings.
            status, out, err = self.server().run(words, changes, timeout=120)
        else:
            lean_changes = [f"{k}={v}" for k, v in self.lean_env.items()] if lean else []
            status, out, err = fresh_run(self.a.program, words, lean_changes + changes,
                                         timeout=120)
        names, lines, rest = [], [], []
        for line in err.decode("utf-8", "replace").splitlines():
            m = self.trace_re.search(line)
            if m:
                names.append(m.group("name"))
                lines.append(line)
            elif not (self.emu_re and self.emu_re.search(line)):
                rest.append(line)
        out = out.decode("utf-8", "replace")
        if self.ignore_re:
            out = "".join(x for x in out.splitlines(True) if not self.ignore_re.search(x))
        return Run(status, out, rest, names, lines)

    def server(self):
        """This thread's run server, started with the lean settings at its
        first run, and bound to one processor with its runs (see
        server_cpu)."""
        mine = getattr(self.local, "server", None)
        if mine is None:
            env = dict(os.environ)
            env.update(self.lean_env)
            env.pop(self.a.root_env, None)
            env.pop(self.a.trace_env, None)
            with self.lock:
                mine = self.local.server = RunServer(self.a.program, self.a.run_server, env,
                                                     server_cpu(len(self.servers)))
                self.servers.append(mine)
        return mine

    @contextlib.contextmanager
    def servers_closed(self):
        """Closes every run server at the end (each ends with its socket)."""
        try:
            yield
        finally:
            for server in self.servers:
                server.close()

    def scenario(self, root):
        with open(os.path.join(root, "scenario.json")) as f:
            return json.load(f)

    def state(self, root, doc=None):
        """The machine as a change left it, its fault list and the parts
        that vary from run to run aside; `doc`, when given, is the
        scenario just read from root, which this takes apart."""
        doc = self.scenario(root) if doc is None else doc
        for path in [self.a.faults_at] + self.a.state_ignore:
            drop_path(doc, path)
        return json.dumps(doc, sort_keys=True)

    def prepare(self, machine):
        with self.lock:
            self.sessions.clear()  # the shorter sessions run on the machine before
        root = self.fresh_root(None)
        if machine["file"] != "default":
            shutil.copyfile(machine["file"], os.path.join(root, "scenario.json"))
        if self.a.prepare:
            # Nothing of this run is judged: it takes the lean settings.
            self.run(root, self.a.prepare_words, False, lean=True)
        return root

    def plan(self, template, row):
        """The fault-free run: its output, its trace, the machine afterwards
        and the requests to fail, from "start" up to "reach": in a sequence
        those of the command before the listing (where the session's trace
        parts from that of a session without the command and from one that
        ends with it), in a "-last" row those after a session without its
        last command, in a "-first" row those of its first command alone."""
        root = self.fresh_root(template)
        run = self.run(root, row.words)
        base = {"run": run, "start": 0, "reach": len(run.names)}
        change = row.kind != "read"
        base["after"] = self.state(root) if change else None
        shutil.rmtree(root)
        # The machine as it was before the faulted command: as the session
        # without it left it, or as the sweep starts from.
        base["before"] = self.state(template) if change and self.has_scenario(template) else None
        if row.kind == "sequence":
            base["reach"] = self.shared(template, row.prefix, run.lines)[0]
        if row.upto:
            base["reach"] = self.shared(template, row.upto, run.lines)[0]
        if row.before:
            base["start"], before = self.shared(template, row.before, run.lines, change)
            base["before"] = before
        return base

    def shared(self, template, words, lines, state=False):
        """How many requests a fault-free run of words sends as the first
        ones of lines, and (with state) the machine that run left. Only its
        trace and machine are read, so it takes the lean settings, and rows
        of one machine that start with the same session share one run."""
        with self.lock:
            # [a lock held while the session runs, its trace and machine]
            entry = self.sessions.setdefault((template, tuple(words)), [threading.Lock(), None])
        with entry[0]:
            if entry[1] is None:
                root = self.fresh_root(template)
                other = self.run(root, words, lean=True).lines
                entry[1] = (other, self.state(root) if state or self.has_scenario(root) else None)
                shutil.rmtree(root)
        other, left = entry[1]
        return len(os.path.commonprefix([other, lines])), left

    def has_scenario(self, root):
        return os.path.exists(os.path.join(root, "scenario.json"))

    def error_lines(self, run, out=None):
        """The lines with which the program reports an error."""
        out = run.out if out is None else out
        lines = out.splitlines() if self.a.error_stream == "stdout" else run.err
        found = [x for x in lines if self.error_re.search(x)]
        if self.text_re:
            found += [x for x in out.splitlines() if self.text_re.search(x)]
        return found

    def fault_free_error(self, base):
        """What makes a fault-free run unfit to sweep: it reports an error."""
        run = base["run"]
        # Only the error stream: a listing may show an error text as a value.
        lines = run.out.splitlines() if self.a.error_stream == "stdout" else run.err
        errors = [x for x in lines if self.error_re.search(x)]
        if errors:
            return errors[0].strip()
        failed = self.a.error_status == "nonzero" and run.status != 0
        return f"status {run.status}" if failed or run.signalled() else None

    def faulted(self, template, row, base, kind, index, fields):
        root = self.fresh_root(template)
        doc = self.scenario(root)
        faults = fault_list(doc, self.a.faults_at)
        before = len(faults)
        faults.insert(0, kind.entry(fields))
        with open(os.path.join(root, "scenario.json"), "w") as f:
            f.write(json.dumps(doc))
        run = self.run(root, row.words, lean=True)
        with open(os.path.join(root, "scenario.json")) as f:
            text = f.read()
        left = fault_list(json.loads(text), self.a.faults_at)
        fired = len(left) <= before or left[0].get("count", 1) == 0
        hit = run.names[index] if index < len(run.names) else base["run"].names[index]
        verdict = {"run": run, "hit": hit, "kind": kind.name, "index": index}
        # Whether a report is accepted hangs on the request the fault aimed
        # at, as the fault-free run traced it.
        strict = kind.must_be_unchanged(base["run"].lines[index])
        if not fired:
            verdict.update(verdict="MISSED", why="the fault never fired")
        else:
            after = self.state(root, json.loads(text)) if row.kind != "read" else None
            if row.kind == "sequence":
                verdict.update(self.judge_sequence(row, kind, base, run, after, root, strict))
            else:
                verdict.update(self.judge(row, kind, base, run, after, strict))
        shutil.rmtree(root)
        return verdict

    def reported(self, kind, run, out=None):
        """The run reports the failed request: an error in the program's own
        form that the kind's texts accept, with the status it takes."""
        if self.a.error_status == "nonzero" and run.status == 0:
            return False
        errors = self.error_lines(run, out)
        if kind.reported is None:
            return bool(errors)
        return any(kind.reported.search(x) for x in errors)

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

    def judge(self, row, kind, base, run, after, strict=False):
        """A strict run (a failure the program must answer itself) is
        unchanged or faulty: no report is accepted."""
        want = base["run"]
        # A failure leaves the machine as the fault-free run left it or as
        # it was before the command, never a third one, whatever it printed.
        # Cut short, each part as one of the two runs left it, a run may be
        # excused by the table (an exception, or a request it calls
        # "partial"); a part as neither run left it never is.
        third = after is not None and after not in (base["after"], base.get("before"))
        partial = third and between(base.get("before"), base["after"], after)
        if run.signalled():
            return dict(faulty(run.out, want.out), third=third, partial=partial)
        told = not strict and self.reported(kind, run)
        moved = self.objects_moved(run.out, want.out, told)
        if moved:
            # No table entry excuses a container renumbered, renamed or lost.
            return {"verdict": "FAULTY", "moved": True, "why": moved}
        if told and in_order(self.printed(run.out), want.out.splitlines()):
            if not third:
                lost = self.dropped(row, run.out, want.out)
                if lost:
                    return {"verdict": "FAULTY", "reported": True, "dropped": lost,
                            "why": "reported, but it left out or cut more than the failed "
                                   f"object's own line: {lost[0].strip()!r}"}
                return {"verdict": "REPORTED"}
            what = ("cut short: a part as the fault-free run left it, a part as before" if partial
                    else "a part as neither run left it")
            return {"verdict": "FAULTY", "third": True, "partial": partial, "reported": True,
                    "left": (base.get("before"), base["after"], after),
                    "why": f"reported, but the machine is left a third way ({what})"}
        same = run.out == want.out and (row.kind == "read" or after == base["after"])
        if same and (row.kind == "sequence" or run.status == want.status):
            return {"verdict": "UNCHANGED"}
        # Ended as the fault-free run ends, the error's lines added: what a
        # failure about an object the command does not cover leaves.
        aside = run.status == want.status and after in (None, base["after"]) \
            and self.error_lines(run) \
            and self.printed(run.out) == self.printed(want.out)
        return dict(faulty(run.out, want.out), third=third, partial=partial, aside=bool(aside))

    def objects(self, out):
        """The number and the cells of each object a listing shows
        (--object-line, which may take more than one line): every named
        group of the match but "number" is a cell of the object's own (its
        name, its type, its size), None where the row does not show it (an
        array without members, a row cut short)."""
        return [(m.group("number"), {k: v.strip() for k, v in m.groupdict().items()
                                     if k != "number" and v is not None})
                for m in self.object_re.finditer(out)]

    def objects_moved(self, out, want, told):
        """What tells that an object the fault-free run (want) lists lost its
        number or one of the cells the run printed for it, or is not listed:
        every object of that listing is judged in every run. A run that
        reports a failure may end its listing where the failure came, so
        that it lists the first objects of the fault-free listing, in order;
        any other run lists every one of them."""
        if not self.object_re:
            return None
        theirs = self.objects(want)
        by_number = dict(theirs)
        mine = self.objects(out)
        for number, cells in mine:
            if number not in by_number:
                return f"object {number} is listed as {cells.get('name')!r}, a number the " \
                    "fault-free run does not list"
            for cell, text in cells.items():
                if by_number[number].get(cell) != text:
                    return f"object {number} is listed with {cell} {text!r}, the fault-free " \
                        f"run lists {by_number[number].get(cell)!r} there"
        shown = [number for number, _ in mine]
        for i, (number, cells) in enumerate(theirs):
            if i < len(shown) and shown[i] == number:
                continue
            if not told:
                return f"object {number} {cells.get('name')!r} is not listed, and no failure " \
                    "is reported"
            if i < len(shown):
                return f"object {number} {cells.get('name')!r} is not listed in its place, " \
                    "and the listing goes on after it"
            break
        return None

    def dropped(self, row, out, want):
        """With --keep-lines, the lines of a read's fault-free output that a
        reported failure left out or cut, when it did more than cut one
        (the failed object's own row, cut where the error came) or leave out
        one line of one value (--attribute-line, whose error takes its
        place); None when it did no more."""
        if not self.a.keep_lines or row.kind != "read":
            return None
        missing, cut = kept_lines(self.printed(out), self.printed(want))
        # One line of one value (--attribute-line) may give its place to
        # the error; a row keeps at least its first cell.
        own = missing + cut
        if len(own) > 1 or missing and not (self.attribute_re and
                                            self.attribute_re.search(missing[0])):
            return own
        return None

    def split_listing(self, out):
        """A session's output before its last command and that command's
        output (from the last line that starts a command's output; None
        when no line does)."""
        lines = out.splitlines(True)
        starts = [i for i, x in enumerate(lines) if self.mark_re.search(x)]
        if not starts:
            return out, None
        return "".join(lines[:starts[-1]]), "".join(lines[starts[-1]:])

    def fresh_listing(self, root, row):
        """What a fresh process lists on the machine the run left; runs that
        left the same machine (the fault list aside) share one."""
        doc = self.scenario(root)
        drop_path(doc, self.a.faults_at)
        key = (tuple(row.listing), json.dumps(doc, sort_keys=True))
        with self.lock:
            # [a lock held while the listing runs, its run]
            entry = self.listings.setdefault(key, [threading.Lock(), None])
        with entry[0]:
            if entry[1] is None:
                entry[1] = self.run(root, row.listing, False, lean=True)
        return entry[1]

    def judge_sequence(self, row, kind, base, run, after, root, strict=False):
        """The commands before the listing are judged as a change (their
        output and the machine they left); the listing after them prints
        what a fresh process lists on that machine, or reports the failure
        (not in a strict run)."""
        fresh = self.fresh_listing(root, row)
        got, want = self.split_listing(run.out)[1], self.split_listing(fresh.out)[1]
        if run.signalled() or fresh.signalled() or got is None or want is None:
            return faulty(got or run.out, want or fresh.out, "a fresh process")
        first = self.judge(row, kind, self.before_listing(base), self.before_listing(run), after,
                           strict)
        if first["verdict"] == "FAULTY":
            return first
        if got == want:
            return first
        told = not strict and self.reported(kind, run, got)
        moved = self.objects_moved(got, want, told)
        if moved:
            return {"verdict": "FAULTY", "moved": True, "why": f"{moved} (a fresh process)"}
        if told and in_order(self.printed(got), want.splitlines()):
            return {"verdict": "REPORTED"}
        return faulty(got, want, "a fresh process")

    def before_listing(self, source):
        """A sequence run cut where its listing starts ("run" of a plan, or
        the run itself)."""
        run = source["run"] if isinstance(source, dict) else source
        cut = Run(run.status, self.split_listing(run.out)[0], run.err, run.names, run.lines)
        return dict(source, run=cut) if isinstance(source, dict) else cut


MISSING = object()


def between(before, after, got, allow=()):
    """Whether each part of the machine a faulted run left (got) is as it
    was before the command or as the fault-free run left it: the command
    was cut short, but changed nothing the fault-free run leaves as it was
    (another container) and nothing to a value neither run gave it. The
    machines are canonical JSON texts; before None is unknown. The parts
    of the object the command acts on that allow names (a known fault's
    state) may be left a third way."""
    if got in (before, after):
        return True
    if before is None:
        return False
    return parts_between(json.loads(before), json.loads(after), json.loads(got), allow)


class Part:
    """A part of the machine a known fault may leave as neither run left it:
    a dotted path, "*" for an entry of a list (or any key), with the value
    it is left at after "=" (JSON), or any value without. A "*" reaches only
    the entries the fault-free run made, removed or changed: the object the
    command acts on, never another container or another object; a number
    names an entry of a list whose length the fault-free run kept."""

    ANY = object()

    def __init__(self, text):
        path, sep, value = text.partition("=")
        self.segs = tuple(path.split("."))
        if not path or any(not seg for seg in self.segs):
            raise ValueError(f"a part of the machine is a dotted path: {text!r}")
        try:
            self.value = json.loads(value) if sep else Part.ANY
        except ValueError:
            raise ValueError(f"the value of {path} is not JSON: {value!r}") from None

    def holds(self, got):
        return self.value is Part.ANY or got == self.value


def descend(allow, key, before, after):
    """The rest of each path of allow that reaches the part under key (a
    key of an object, or "*" for an entry of a list)."""
    changed = before != after
    return tuple((segs[1:], part) for segs, part in allow
                 if segs and (segs[0] == "*" and changed or segs[0] == key != "*"))


def parts_between(before, after, got, allow=()):
    if got == before or got == after:
        return True
    if any(not segs and part.holds(got) for segs, part in allow):
        return True
    if all(isinstance(x, dict) or x is MISSING for x in (before, after, got)) \
            and isinstance(got, dict):
        b = {} if before is MISSING else before
        a = {} if after is MISSING else after
        return all(parts_between(b.get(k, MISSING), a.get(k, MISSING), got.get(k, MISSING),
                                 descend(allow, k, b.get(k, MISSING), a.get(k, MISSING)))
                   for k in set(b) | set(a) | set(got))
    if all(isinstance(x, list) for x in (before, after, got)):
        return entries_between(before, after, got, allow)
    return False


def extends(newer, older):
    """Whether an entry is the same one, maybe with parts added."""
    if newer == older:
        return True
    return (isinstance(newer, dict) and isinstance(older, dict)
            and all(k in newer and newer[k] == v for k, v in older.items()))


def entries_between(before, after, got, allow=()):
    """A list is judged by its entries. When the fault-free run kept its
    length, entries answer to each other by place; otherwise an entry
    before answers to the one after that is it with parts added, and the
    others are the ones the fault-free run removed or added. Each entry
    both runs hold is held, between the two; each other entry is one of
    them."""

    def held(b, a, g, key="*"):
        return parts_between(b, a, g, descend(allow, key, b, a))

    if len(before) == len(after):
        return len(got) == len(before) and all(
            held(b, a, g, str(i)) for i, (b, a, g) in enumerate(zip(before, after, got)))
    pairs, added = [], list(after)
    removed = []
    for b in before:
        match = next((a for a in added if extends(a, b)), MISSING)
        if match is MISSING:
            removed.append(b)
        else:
            added.remove(match)
            pairs.append((b, match))
    left = list(got)
    # The entries the fault-free run left alone take theirs first.
    for b, a in sorted(pairs, key=lambda pair: pair[0] != pair[1]):
        found = next((g for g in left if held(b, a, g)), MISSING)
        if found is MISSING:
            return False
        left.remove(found)
    # What is left is what the fault-free run removed or added, or (a
    # command cut short) such an entry with only some of its parts so.
    return all(any(held(x, MISSING, g) for x in removed)
               or any(held(MISSING, x, g) for x in added) for g in left)


def faulty(out, want, other="fault-free"):
    return {"verdict": "FAULTY", "why": first_difference(out, want, other)}


def same_or_cut(line, full):
    """The line as the fault-free run printed it, or cut short where the error came."""
    cut = line.rstrip()
    return line == full or (cut != "" and full.startswith(cut))


def in_order(lines, within):
    i = 0
    for line in lines:
        while i < len(within) and not same_or_cut(line, within[i]):
            i += 1
        if i == len(within):
            return False
        i += 1
    return True


def kept_lines(got, want):
    """The lines of want that got leaves out and those it cuts short, got
    taken in order (a line of got that is none of want's is left to the
    in-order check)."""
    missing, cut = [], []
    j = 0
    for line in want:
        if j < len(got) and got[j] == line:
            j += 1
        elif j < len(got) and same_or_cut(got[j], line):
            cut.append(line)
            j += 1
        else:
            missing.append(line)
    return missing, cut


def first_difference(out, base, other="fault-free"):
    got, want = out.splitlines(), base.splitlines()
    for i in range(max(len(got), len(want))):
        g = got[i] if i < len(got) else "<end>"
        w = want[i] if i < len(want) else "<end>"
        if g != w:
            return f"line {i + 1}: {g.strip()!r} ({other} {w.strip()!r})"
    return "same output"
