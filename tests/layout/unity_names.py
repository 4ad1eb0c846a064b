#!/usr/bin/env python3
"""Checks that the sources of a target built in unity batches keep their
own names to themselves.

A target built in unity batches compiles a few of its sources at a time as
one file, so a name that one source keeps to itself (an unnamed namespace, a
static function) must not be defined again by another source of the target:
where the two meet in a batch the build fails, or a call finds the other
source's overload and its result changes. Which sources meet depends on how
the batches fall, and that moves whenever a source is added. So, whatever
the batches:
- every source of the target is put in one file and compiled with the
  target's own command and -fsyntax-only: a name defined twice, of any kind,
  fails here;
- the functions each source keeps to itself are read from the target's
  objects (`nm -l`, which names the source each function was compiled
  from): one name defined by two sources fails, whatever its signature,
  since an overload compiles as one file;
- a `using namespace` outside a function in a batched source is listed, as
  it reaches into the sources after it in the batch.

usage: unity_names.py --build-dir DIR --source-dir DIR [--nm NM]
                      [--expect-clash NAME,...] [--expect-using NAME] TARGET...
With --expect-clash, the check must fail, naming each NAME; with
--expect-using, it must list the `using namespace NAME` (the check's own
tests). The objects must have been built with debug information.
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

from demangled import strip_groups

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


# What compilers emit for a file on their own, of the same name in every
# object (static initialisers, atexit helpers), and the sanitizers' code.
GENERATED = re.compile(r"^(_GLOBAL__|__static_initialization_and_destruction|__cxx_global_var_init|"
                       r"__tcf_|__clang_call_terminate|__(asan|odr_asan|sancov|ubsan)|"
                       r"_?_?asan\.|sancov\.|\.L)")


def function_name(symbol):
    """(anonymous namespace)::pick(long) [clone .cold] -> pick; a function
    template's return type and arguments go too. The unnamed namespaces go
    as well: their names are found from the scope around them, so a static
    pick and one in an unnamed namespace are one name to a call."""
    name = re.sub(r"( \[clone [^\]]*\])+$", "", symbol)
    # The operators whose names hold brackets, spelt without them meanwhile.
    operators = ["<=>", "<<=", ">>=", "<<", ">>", "<=", ">=", "<", ">", "->*", "->", "()"]
    name = re.sub(r"\boperator\s*(%s)" % "|".join(map(re.escape, operators)),
                  lambda m: "operator#%d" % operators.index(m.group(1)), name)
    name = strip_groups(strip_groups(name, "(", ")"), "<", ">")
    words = [w for w in name.replace("(anonymous namespace)", "(anonymous_namespace)").split()
             if w not in ("const", "volatile", "&", "&&", "noexcept")]
    name = words[-1].replace("(anonymous_namespace)", "(anonymous namespace)") if words else name
    name = name.replace("(anonymous namespace)::", "")
    return re.sub(r"operator#(\d+)", lambda m: "operator" + operators[int(m.group(1))], name)


def own_name(symbol):
    """Whether a local function is one its source names itself: a function
    or a member of a class that the source keeps to itself, not a library
    template instantiated for the source's types (local for them) nor a
    lambda or local class inside a function (the function stands for it)."""
    plain = re.sub(r"( \[clone [^\]]*\])+$", "", symbol.replace("(anonymous namespace)", "@"))
    if re.search(r"\)( const| volatile| ?&&?)*::|\{lambda|\{unnamed", plain):
        return False
    head = plain.split("(")[0]
    return "<" not in head or "@" in strip_groups(head, "<", ">")


def kept_functions(nm, objects, sources, source_dir):
    """{function name: {source}} of the functions the objects hold that a
    source of the target keeps to itself (local symbols compiled from that
    source, not from a header it includes)."""
    by_path = {}
    for source in sources:
        rel = os.path.relpath(os.path.realpath(source), os.path.realpath(source_dir))
        by_path.setdefault(os.path.basename(rel), []).append((rel, source))
    missing = [o for o in objects if not os.path.exists(o)]
    if missing:
        sys.exit("unity_names: objects not built: %s" % " ".join(missing[:5]))
    out = subprocess.run([nm, "-A", "-C", "-l", "--defined-only"] + objects,
                         capture_output=True, text=True, errors="replace")
    if out.returncode != 0:
        sys.exit("unity_names: %s failed:\n%s" % (nm, out.stderr))
    kept = {}
    for line in out.stdout.splitlines():
        m = re.match(r"^[^:]+:[0-9a-fA-F]+ t (.*)\t(.+):\d+$", line)
        if not m or GENERATED.match(m.group(1)) or not own_name(m.group(1)):
            continue
        path = os.path.normpath(m.group(2))
        for rel, source in by_path.get(os.path.basename(path), []):
            if path == rel or path.endswith("/" + rel):
                kept.setdefault(function_name(m.group(1)), set()).add(source)
    return kept


# A comment, a literal or a number (whose digit separators are no quotes).
NOT_CODE = re.compile(r'R"([^(\s]*)\((?:.|\n)*?\)\1"|//[^\n]*|/\*(?:.|\n)*?\*/|'
                      r'"(?:\\.|[^"\\\n])*"|\b\d[\w\']*|\'(?:\\.|[^\'\\\n])*\'')
SCOPES = re.compile(r'(?P<ns>\bnamespace\b[\w\s:]*\{)|(?P<ext>\bextern\s*""\s*\{)|'
                    r'(?P<using>\busing\s+namespace\s+(?P<name>[\w:]+)\s*;)|(?P<open>\{)|'
                    r'(?P<close>\})')


def namespace_usings(path):
    """[(line, namespace)] of the using-directives of a source that stand
    outside every function and class."""
    with open(path, errors="replace") as f:
        text = f.read()
    def blank(m):
        keep = m.group(0)
        if keep.startswith('"') or keep.startswith("R\""):
            return '""' + "\n" * keep.count("\n")
        return "" if keep[0].isdigit() or keep[0] == "'" else "\n" * keep.count("\n")
    text = NOT_CODE.sub(blank, text)
    text = re.sub(r"(?m)^[ \t]*#.*$", "", text)
    found, scopes = [], []
    for m in SCOPES.finditer(text):
        if m.group("ns") or m.group("ext"):
            scopes.append(True)
        elif m.group("open"):
            scopes.append(False)
        elif m.group("close"):
            if scopes:
                scopes.pop()
        elif all(scopes):
            found.append((text.count("\n", 0, m.start()) + 1, m.group("name")))
    return found


def objects_of(entries):
    """The object each compile command writes."""
    objects = []
    for e in entries:
        m = re.search(r"(?:^|\s)-o\s+(\S+)", e["command"])
        if m:
            objects.append(os.path.join(e["directory"], m.group(1)))
    return objects


def check(entries, target, scratch, nm, source_dir):
    """The compiler's status and messages for the target's sources as one
    file, {name: sources} of the functions two of them keep, and the
    using-directives that reach out of a source."""
    mine = target_entries(entries, target)
    sources = sources_of(mine)
    if not sources:
        return 2, "%s: no sources found in the compile commands" % target, {}, []
    whole = os.path.join(scratch, target + "_whole.cpp")
    command, first = syntax_command(mine[0], whole)
    with open(whole, "w") as f:
        f.write("".join('#include "%s"\n' % s for s in first + sources))
    env = dict(os.environ, LC_ALL="C")  # the compiler's messages in ASCII quotes
    r = subprocess.run(command, cwd=mine[0]["directory"], env=env,
                       capture_output=True, text=True, errors="replace")
    kept = kept_functions(nm, objects_of(mine), sources, source_dir)
    clashes = {name: srcs for name, srcs in kept.items() if len(srcs) > 1}
    usings = [(source, line, name) for source in sources
              for line, name in namespace_usings(source)]
    return r.returncode, r.stderr, clashes, usings


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build-dir", required=True)
    p.add_argument("--source-dir", required=True)
    p.add_argument("--nm", default="nm")
    p.add_argument("--expect-clash")
    p.add_argument("--expect-using")
    p.add_argument("targets", nargs="+")
    a = p.parse_args()
    with open(os.path.join(a.build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    status = 0
    with tempfile.TemporaryDirectory() as scratch:
        for target in a.targets:
            rc, err, clashes, usings = check(entries, target, scratch, a.nm, a.source_dir)
            errors = [l for l in err.splitlines() if "error:" in l]
            for name, srcs in sorted(clashes.items()):
                print("%s: '%s' is kept by %d of its sources, each to itself: as one file one "
                      "finds the other's (rename one of them): %s"
                      % (target, name, len(srcs), " ".join(sorted(srcs))))
            for source, line, name in usings:
                print("%s:%d: using namespace %s outside a function reaches the sources after "
                      "it in a batch" % (source, line, name))
            if a.expect_using:
                if not any(name == a.expect_using for _, _, name in usings):
                    print("%s: the planted 'using namespace %s' was not listed"
                          % (target, a.expect_using))
                    status = 1
            if a.expect_clash:
                for planted in a.expect_clash.split(","):
                    # clang names the name alone; g++ with its type and scope.
                    wanted = re.compile(r"redefinition of '[^']*\b%s'" % re.escape(planted))
                    named = [n for n in clashes if re.search(r"(^|::)%s$" % re.escape(planted), n)]
                    if not named and not (rc != 0 and any(wanted.search(l) for l in errors)):
                        print("%s: the planted clash of '%s' was not found" % (target, planted))
                        print(err)
                        status = 1
                    else:
                        print("%s: found the clash of '%s'" % (target, planted))
            elif rc != 0:
                print("%s: its sources do not compile as one file: a name one of them keeps "
                      "to itself is defined or overloaded by another (rename one of them):"
                      % target)
                print(err if errors else err[-4000:])
                status = 1
            elif clashes:
                status = 1
            else:
                print("%s: its sources compile as one file and keep their functions' names "
                      "apart" % target)
    return status


if __name__ == "__main__":
    sys.exit(main())
