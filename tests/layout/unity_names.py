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
    # The target's sources, not the build of its precompiled header.
    marker = "CMakeFiles/%s.dir/" % target
    return [e for e in entries
            if marker in e.get("output", e["command"]) and "cmake_pch" not in e["file"]]


def batch_index(entry):
    m = re.search(r"/Unity/unity_(\d+)_", entry["file"])
    return int(m.group(1)) if m else -1


def sources_of(entries):
    # In the order of the batches, which is the order of the sources: a name
    # hides another only from the sources after it. Where the target has
    # batches, a source outside them is compiled alone by design.
    batched = [e for e in entries if batch_index(e) >= 0]
    sources = []
    for e in sorted(batched or entries, key=batch_index):
        path = os.path.join(e["directory"], e["file"])
        if "/Unity/unity_" in path:
            with open(path) as f:
                sources += [m.group(1) for m in map(INCLUDE.match, f) if m]
        elif path.endswith((".cpp", ".cc", ".cxx")):
            sources.append(path)
    return sources


def syntax_command(entry, whole):
    # The target's command without what only code generation needs (the
    # sanitizers, optimization, debug information) and without its
    # precompiled header, which was built with those: its header is included
    # as text at the top of the file instead (through -include, clang would
    # find the precompiled one beside it). A check of names needs none of
    # them, and runs several times faster without. Returns the command and
    # the headers to include first.
    args = shlex.split(entry["command"])
    out = []
    first = []
    i = 0
    while i < len(args):
        a = args[i]
        nxt = args[i + 1:i + 4]
        if a == "-Xclang" and nxt[:2] == ["-include-pch", "-Xclang"]:
            i += 4
            continue
        if a == "-Xclang" and nxt[:2] == ["-include", "-Xclang"] and len(nxt) == 3:
            first.append(nxt[2])
            i += 4
            continue
        if a == "-include" and i + 1 < len(args):  # g++'s form
            first.append(args[i + 1])
            i += 2
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            i += 2
            continue
        if (a in ("-c", "-MD", "-MMD", "-Winvalid-pch") or a == entry["file"] or
                a.startswith(("-fsanitize", "-fno-sanitize", "-O", "-g"))):
            i += 1
            continue
        out.append(a)
        i += 1
    return out + ["-fsyntax-only", whole], first


def check(entries, target, scratch):
    mine = target_entries(entries, target)
    sources = sources_of(mine)
    if not sources:
        return 2, "%s: no sources found in the compile commands" % target
    whole = os.path.join(scratch, target + "_whole.cpp")
    command, first = syntax_command(mine[0], whole)
    with open(whole, "w") as f:
        f.write("".join('#include "%s"\n' % s for s in first + sources))
    env = dict(os.environ, LC_ALL="C")  # the compiler's messages in ASCII quotes
    r = subprocess.run(command, cwd=mine[0]["directory"], env=env,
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
