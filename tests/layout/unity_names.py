#!/usr/bin/env python3
"""Compiles all the sources of a target as one file, syntax only.

A target built in unity batches compiles a few of its sources at a time as
one file, so a name that one source keeps to itself (an unnamed namespace, a
static function) must not be defined again by another source of the target:
where the two meet in a batch the build fails, or a call finds the other
source's overload. Which sources meet depends on how the batches fall, and
that moves whenever a source is added. This check puts every source of the
target in one file and compiles it with the target's own command and
-fsyntax-only, so that any such pair fails here, whatever the batches.

usage: unity_names.py --build-dir DIR [--expect-clash NAME] TARGET...
With --expect-clash, the check must fail, naming NAME (the check's own test).
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

INCLUDE = re.compile(r'^#include\s+"([^"]+)"')


def target_entries(entries, target):
    marker = "CMakeFiles/%s.dir/" % target
    return [e for e in entries if marker in e.get("output", e["command"])]


def batch_index(entry):
    m = re.search(r"/Unity/unity_(\d+)_", entry["file"])
    return int(m.group(1)) if m else -1


def sources_of(entries):
    # In the order of the batches, which is the order of the sources: a name
    # hides another only from the sources after it.
    sources = []
    for e in sorted(entries, key=batch_index):
        path = os.path.join(e["directory"], e["file"])
        if "/Unity/unity_" in path:
            with open(path) as f:
                sources += [m.group(1) for m in map(INCLUDE.match, f) if m]
        elif path.endswith((".cpp", ".cc", ".cxx")):
            sources.append(path)
    return sources


def syntax_command(entry, whole):
    args = shlex.split(entry["command"])
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif a in ("-c", "-MD", "-MMD") or a == entry["file"]:
            pass
        else:
            out.append(a)
    return out + ["-fsyntax-only", whole]


def check(entries, target, scratch):
    mine = target_entries(entries, target)
    sources = sources_of(mine)
    if not sources:
        return 2, "%s: no sources found in the compile commands" % target
    whole = os.path.join(scratch, target + "_whole.cpp")
    with open(whole, "w") as f:
        f.write("".join('#include "%s"\n' % s for s in sources))
    env = dict(os.environ, LC_ALL="C")  # the compiler's messages in ASCII quotes
    r = subprocess.run(syntax_command(mine[0], whole), cwd=mine[0]["directory"], env=env,
                       capture_output=True, text=True, errors="replace")
    return r.returncode, r.stderr


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build-dir", required=True)
    p.add_argument("--expect-clash")
    p.add_argument("targets", nargs="+")
    a = p.parse_args()
    with open(os.path.join(a.build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    status = 0
    with tempfile.TemporaryDirectory() as scratch:
        for target in a.targets:
            rc, err = check(entries, target, scratch)
            errors = [l for l in err.splitlines() if "error:" in l]
            if a.expect_clash:
                # clang names the name alone; g++ with its type and scope.
                wanted = re.compile(r"redefinition of '[^']*\b%s'" % re.escape(a.expect_clash))
                if rc == 0 or not any(wanted.search(l) for l in errors):
                    print("%s: the planted clash of '%s' was not found" % (target, a.expect_clash))
                    print(err)
                    status = 1
                else:
                    print("%s: found the redefinition of '%s'" % (target, a.expect_clash))
            elif rc != 0:
                print("%s: its sources do not compile as one file: a name one of them keeps "
                      "to itself is defined or overloaded by another (rename one of them):"
                      % target)
                print(err if errors else err[-4000:])
                status = 1
            else:
                print("%s: its sources compile as one file" % target)
    return status


if __name__ == "__main__":
    sys.exit(main())
