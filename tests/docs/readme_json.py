#!/usr/bin/env python3
"""Loads every JSON example of the READMEs in the emulated programs.

    readme_json.py VK_CLI_EMU UBOCLI_EMU WORKDIR README...

Every fenced block marked `json`, and every here-document of a shell block
whose text is JSON, is one example. An example is a whole scenario, or a
fragment: members written without their braces (`"drovan": {...}`,
`"params": {...}`). A fragment is completed by the rule of its kind
(FRAGMENTS below) into the smallest scenario that holds it; a fragment of a
kind without a rule (a lone drive, a fault entry) fails until it gets one
or is written out as a whole scenario.

Each scenario is written as the scenario.json of a sandbox of its own and
run: `vk_cli-emu show` for a family-A machine (it has `controllers`),
`ubocli-emu 'controller list'` for a family-B or Drovan one (`ubo`,
`drovan`). The example fails when the emulator reports a problem with the
file, or when the listing shows no controller.

A comment right above the block (blank lines between allowed) changes what
is expected:

    <!-- example: lists no controller -->      the listing is empty
    <!-- example: lists ubo0 DVN0 -->           exactly these, in this order
    <!-- example: says "TEXT" -->               the output holds TEXT
    <!-- example: runs PROGRAM ARGS... -->      after the listing, this command
                                                line runs in the same sandbox

A `runs` line is shell words whose first is vk_cli-emu or ubocli-emu, e.g.
`runs ubocli-emu 'open DVN0 : container list /full'`; its output is output
that `says` looks at, so a block can name the text a listing other than the
controllers' must hold. Several run in the order written. A marker of no
other kind fails, so that a misspelt one is not passed over.

The README's own text says why.

Every document the repository tracks (its *.md files, listed by git from the
READMEs' common directory; without git, every *.md below it outside build
trees) must also be free of merge conflict markers: a line that starts a
conflict ("<<<<<<< "), divides it ("=======" inside one, or "||||||| ") or
ends it (">>>>>>> ") fails the check.
"""

import json
import os
import re
import shlex
import shutil
import subprocess
import sys

FENCE = re.compile(r"^(\s*)```(\S*)\s*$")
HEREDOC = re.compile(r"<<-?\s*'?\"?(\w+)'?\"?")
MARKER = re.compile(r"^\s*<!--\s*example:\s*(.*?)\s*-->\s*$")

SCENARIO_KEYS = {"host", "drivers", "controllers", "devices", "ubo", "drovan"}
VK_KEYS = {"drivers", "controllers"}
UBO_KEYS = {"ubo", "drovan"}


def vk_controller(fields):
    return {"controllers": [dict({"host": 0, "family": 7}, **fields)]}


# Fragments by kind: the members a fragment holds pick its rule. Each rule
# returns the smallest scenario that holds the fragment.
FRAGMENTS = [
    ("a scenario's sections", lambda f: set(f) <= SCENARIO_KEYS, lambda f: f),
    ("a family-A controller's parameters", lambda f: set(f) == {"params"}, vk_controller),
]


class Example:
    def __init__(self, path, line, text, markers):
        self.path, self.line, self.text, self.markers = path, line, text, markers

    def where(self):
        return "%s:%d" % (self.path, self.line)


def markers_above(lines, i):
    """The markers right above line i, top to bottom."""
    found = []
    j = i - 1
    while j >= 0 and not lines[j].strip():
        j -= 1
    while j >= 0:
        m = MARKER.match(lines[j])
        if not m:
            break
        found.append(m.group(1))
        j -= 1
    return found[::-1]


def examples_of(path, shown):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    out = []
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        indent, lang = m.group(1), m.group(2)
        start = i
        body = []
        i += 1
        while i < len(lines) and lines[i].strip() != "```":
            line = lines[i]
            body.append(line[len(indent):] if line.startswith(indent) else line.lstrip())
            i += 1
        i += 1
        markers = markers_above(lines, start)
        if lang == "json":
            out.append(Example(shown, start + 1, "\n".join(body), markers))
            continue
        # Here-documents of a shell block that hold JSON.
        k = 0
        while k < len(body):
            h = HEREDOC.search(body[k])
            if not h:
                k += 1
                continue
            end = h.group(1)
            doc = []
            k += 1
            while k < len(body) and body[k].strip() != end:
                doc.append(body[k])
                k += 1
            text = "\n".join(doc)
            if text.lstrip().startswith(("{", '"')):
                out.append(Example(shown, start + 2 + k - len(doc), text, markers))
            k += 1
    return out


def scenario_of(example):
    """The scenario an example stands for, or raises ValueError."""
    try:
        doc = json.loads(example.text)
        whole = isinstance(doc, dict) and set(doc) <= SCENARIO_KEYS
    except ValueError:
        try:
            doc = json.loads("{" + example.text + "}")
        except ValueError as e:
            raise ValueError("neither JSON nor JSON members: %s" % e)
        whole = False
    if whole:
        return doc
    if not isinstance(doc, dict):
        raise ValueError("a fragment that is not an object")
    for _, fits, complete in FRAGMENTS:
        if fits(doc):
            return complete(doc)
    raise ValueError("a fragment of no known kind (members %s)" % sorted(doc))


def run(argv, root, workdir):
    env = dict(os.environ, VK_EMU_ROOT=root, UBO_EMU_ROOT=root,
               VK_EMU_CHECK_RELOAD="1", UBO_EMU_CHECK_RELOAD="1", LC_ALL="C")
    env.pop("VK_EMU_TRACE", None)
    env.pop("UBO_EMU_TRACE", None)
    p = subprocess.run(argv, cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def vk_controllers(out):
    return re.findall(r"^(c\d+)\s", out, re.M)


def ubo_controllers(out):
    listing = out.split("Adapter Name", 1)[-1] if "Adapter Name" in out else ""
    return re.findall(r"^(ubo\d+|DVN\d+)\s", listing, re.M)


def check(example, scenario, vk_emu, ubo_emu, sandbox):
    """The problems of one example: an empty list when it does what it says."""
    shutil.rmtree(sandbox, ignore_errors=True)
    os.makedirs(sandbox)
    with open(os.path.join(sandbox, "scenario.json"), "w", encoding="utf-8") as f:
        json.dump(scenario, f, indent=1)
    runs = []
    if set(scenario) & VK_KEYS:
        runs.append(("vk_cli-emu show", [vk_emu, "show"], "vk-emu:", vk_controllers))
    if set(scenario) & UBO_KEYS:
        runs.append(("ubocli-emu 'controller list'", [ubo_emu, "controller list"], "ubo-emu:",
                     ubo_controllers))
    if not runs:
        return ["names no controller of either family"], []
    programs = {"vk_cli-emu": vk_emu, "ubocli-emu": ubo_emu}
    commands = []
    for m in example.markers:
        if not m.startswith(("lists ", "says ", "runs ")):
            return ["a marker of no known kind: %r" % m], []
        if m.startswith("runs "):
            words = shlex.split(m[len("runs "):])
            if not words or words[0] not in programs:
                return ["a runs marker names no emulated program: %r" % m], []
            commands.append((m[len("runs "):], [programs[words[0]]] + words[1:]))
    expect_none = "lists no controller" in example.markers
    expect = [m.split()[1:] for m in example.markers
              if m.startswith("lists ") and m != "lists no controller"]
    says = [m[len("says "):].strip('"') for m in example.markers if m.startswith("says ")]
    problems, listed = [], []
    output = ""
    for name, argv, prefix, parse in runs:
        out, err = run(argv, sandbox, sandbox)
        output += out + err
        for line in err.splitlines():
            if line.startswith(prefix):
                problems.append("%s: %s" % (name, line))
        found = parse(out)
        listed += found
        if not found and not expect_none:
            problems.append("%s lists no controller:\n%s%s" % (name, out, err))
        if found and expect_none:
            problems.append("%s lists %s, but the README says it lists none" % (name, found))
    for shown, argv in commands:
        out, err = run(argv, sandbox, sandbox)
        output += out + err
        for line in err.splitlines():
            if line.startswith(("vk-emu:", "ubo-emu:")):
                problems.append("%s: %s" % (shown, line))
    for names in expect:
        if listed != names:
            problems.append("lists %s, but the README says %s" % (listed, names))
    for text in says:
        if text not in output:
            problems.append("the output does not say %r:\n%s" % (text, output))
    return problems, listed


CONFLICT_EDGE = re.compile(r"^(<{7}|>{7}|\|{7})( |$)")


def documents(top):
    """Every tracked *.md below TOP."""
    try:
        out = subprocess.run(["git", "-C", top, "ls-files", "-z", "--", "*.md"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             check=True).stdout.decode("utf-8", "replace")
        return sorted(os.path.join(top, p) for p in out.split("\0") if p)
    except (OSError, subprocess.CalledProcessError):
        found = []
        for d, dirs, files in os.walk(top):
            dirs[:] = sorted(x for x in dirs if not x.startswith((".", "build")))
            found += [os.path.join(d, f) for f in sorted(files) if f.endswith(".md")]
        return found


def conflict_markers(path):
    """(line number, line) of every merge conflict marker in PATH."""
    found = []
    inside = False
    with open(path, encoding="utf-8", errors="replace") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if CONFLICT_EDGE.match(line) or (inside and line == "======="):
                found.append((n, line))
                inside = not line.startswith(">")
    return found


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    vk_emu, ubo_emu, workdir = (os.path.abspath(a) for a in sys.argv[1:4])
    readmes = sys.argv[4:]
    top = os.path.commonpath([os.path.dirname(os.path.abspath(r)) for r in readmes])
    failures = 0
    count = 0
    for readme in readmes:
        shown = os.path.relpath(os.path.abspath(readme), top)
        for n, example in enumerate(examples_of(readme, shown)):
            count += 1
            sandbox = os.path.join(workdir, "%s.%d" % (shown.replace("/", "_"), n))
            try:
                scenario = scenario_of(example)
                problems, listed = check(example, scenario, vk_emu, ubo_emu, sandbox)
            except ValueError as e:
                problems, listed = ["does not load: %s" % e], []
            if problems:
                failures += 1
                print("FAIL %s" % example.where())
                for p in problems:
                    print("  " + p.replace("\n", "\n  "))
            else:
                print("ok   %s: %s" % (example.where(), " ".join(listed) or "no controller"))
    conflicted = 0
    for doc in documents(top):
        for n, line in conflict_markers(doc):
            conflicted += 1
            print("FAIL %s:%d: a merge conflict marker: %s" % (os.path.relpath(doc, top), n, line))
    print("%d examples, %d failing" % (count, failures))
    if conflicted:
        print("%d merge conflict markers" % conflicted)
        return 1
    if count == 0:
        print("no example found")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
