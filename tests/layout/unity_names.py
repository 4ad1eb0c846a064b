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
- every source of the target is put in one file and read with the
  target's own command: a name defined twice, of any kind, fails here;
- the functions each source or header of the project keeps to itself are
  read from the compiler's view of that file, used or not and whatever the
  tree's optimisation: clang prints its syntax tree; g++ compiles it to an
  object unoptimised, without inlining and with every function kept, and
  `nm -l` reads each function's file from the line tables. One name kept in
  two places fails, whatever its signature, since an overload compiles as
  one file and a call may then find the other one; so does a name kept by
  a source that another declares or defines at the same namespace scope,
  or names there with a using-declaration (`using other::name;`), which
  declares that name where it stands. With g++ the object holds less than
  clang's tree, which CI reads: no function that is only declared, not
  defined, in the file; of the function templates, no instance of one
  that is not kept to a file (the library's templates are not compiled),
  and of one kept only the instances its file uses; and no
  using-declaration, so each file's text is read for those that stand
  outside every function and class, of a function or of anything else
  (the text does not tell which), whatever the conditions around them.
  A function kept or declared in a header counts for the sources that
  include it: the same header included by two sources is one function;
- a `using namespace` outside a function in a batched source is listed, as
  it reaches into the sources after it in the batch.

usage: unity_names.py --build-dir DIR --source-dir DIR [--nm NM]
                      [--compiler-id ID] [--expect-clash NAME,...]
                      [--expect-using NAME] TARGET...
--compiler-id is CMake's id of the compiler of the compile commands (GNU,
Clang). With --expect-clash, the check must fail, naming each NAME and no
other clash; with --expect-using, it must list the `using namespace NAME`
(the check's own tests). The target's objects are not read; with clang,
its precompiled header must have been built.
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

from kept_names import Includes, ast_functions, clashes, kept_functions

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


def names_command(entry, whole, obj, compiler_id):
    """The command that reads the target's sources as one file, from the
    target's own command. clang reads it as the target is built, with the
    target's precompiled header (whose declarations its syntax tree leaves
    out), and prints the syntax tree, where every function stands whatever
    the tree's optimisation. g++ compiles it to obj without what only the
    target's own build needs (the sanitizers, optimization, debug
    information, its precompiled header, which was built with those: its
    header is included as text at the top of the file instead), unoptimised,
    with no function the files define inlined or left out, unused and inline
    ones too (the instances of templates aside), and with the line tables
    that name each function's file; its warnings are
    printed, but do not stop it, as the object is read all the same.
    Returns the command, the include directories and the headers to include
    first."""
    clang = "Clang" in compiler_id
    args = shlex.split(entry["command"])
    out, dirs, first = [], [], []
    i = 0
    while i < len(args):
        a = args[i]
        nxt = args[i + 1:i + 4]
        if a in ("-o", "-MF", "-MT", "-MQ"):
            i += 2
            continue
        if a in ("-c", "-MD", "-MMD") or a == entry["file"]:
            i += 1
            continue
        m = re.match(r"^(-I|-isystem|-iquote)(.*)$", a)
        if m:
            d = m.group(2) or (args[i + 1] if i + 1 < len(args) else "")
            dirs.append(os.path.join(entry["directory"], d))
        if clang:
            out.append(a)
            i += 1
            continue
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
        if a == "-Winvalid-pch" or a.startswith(("-fsanitize", "-fno-sanitize", "-O", "-g")):
            i += 1
            continue
        out.append(a)
        i += 1
    if clang:
        return out + ["-fsyntax-only", "-Xclang", "-ast-dump", whole], dirs, first
    # Every function a file keeps, inline or not, and none of the library's
    # template instances, which cost four times the rest to compile.
    out += ["-O0", "-fno-inline", "-fkeep-static-functions", "-fkeep-inline-functions",
            "-fno-implicit-templates", "-fno-implicit-inline-templates", "-g1", "-gdwarf-4",
            "-Wno-error"]
    return out + ["-c", whole, "-o", obj], dirs, first


# A comment, a literal or a number (whose digit separators are no quotes).
NOT_CODE = re.compile(r'R"([^(\s]*)\((?:.|\n)*?\)\1"|//[^\n]*|/\*(?:.|\n)*?\*/|'
                      r'"(?:\\.|[^"\\\n])*"|\b\d[\w\']*|\'(?:\\.|[^\'\\\n])*\'')
SCOPES = re.compile(r'(?P<ns>\bnamespace\b(?P<space>[\w\s:]*)\{)|(?P<ext>\bextern\s*""\s*\{)|'
                    r'(?P<using>\busing\s+namespace\s+(?P<name>[\w:]+)\s*;)|'
                    r'(?P<decl>\busing\s+(?!namespace\b|enum\b|typename\b)'
                    r'(?P<names>[\w:\s,]*::\s*\w+)\s*;)|(?P<open>\{)|(?P<close>\})')


def file_scope_usings(path):
    """([(line, namespace)] of the using-directives of a file that stand
    outside every function and class, {name: line} of the names its
    using-declarations there bring in, each with the namespace it stands in
    (a::f for a using-declaration of g::f in namespace a), of a function or
    not: the text does not tell which. Conditions are not read."""
    with open(path, errors="replace") as f:
        text = f.read()
    def blank(m):
        keep = m.group(0)
        if keep.startswith('"') or keep.startswith("R\""):
            return '""' + "\n" * keep.count("\n")
        return "" if keep[0].isdigit() or keep[0] == "'" else "\n" * keep.count("\n")
    text = NOT_CODE.sub(blank, text)
    text = re.sub(r"(?m)^[ \t]*#.*$", "", text)
    directives, names = [], {}
    # Each scope open: None for a function's, a class's or an initialiser's,
    # else the names of the named namespaces it stands in.
    scopes = [""]
    for m in SCOPES.finditer(text):
        if m.group("ns") or m.group("ext"):
            space = "".join((m.group("space") or "").split())
            inner = scopes[-1] if scopes[-1] is None or not space else scopes[-1] + space + "::"
            scopes.append(inner)
        elif m.group("open"):
            scopes.append(None)
        elif m.group("close"):
            if len(scopes) > 1:
                scopes.pop()
        elif scopes[-1] is None:
            continue
        elif m.group("using"):
            directives.append((text.count("\n", 0, m.start()) + 1, m.group("name")))
        else:
            for used in m.group("names").split(","):
                name = scopes[-1] + "".join(used.split()).split("::")[-1]
                names.setdefault(name, text.count("\n", 0, m.start()) + 1)
    return directives, names


def check(entries, target, scratch, nm, source_dir, compiler_id):
    """The compiler's status and messages for the target's sources as one
    file, the clashes of the names kept by its files (see clashes), and the
    using-directives that reach out of a source."""
    mine = target_entries(entries, target)
    sources = sources_of(mine)
    if not sources:
        return 2, "%s: no sources found in the compile commands" % target, {}, []
    whole = os.path.join(scratch, target + "_whole.cpp")
    obj = os.path.join(scratch, target + "_whole.o")
    command, dirs, first = names_command(mine[0], whole, obj, compiler_id)
    with open(whole, "w") as f:
        f.write("".join('#include "%s"\n' % s for s in first + sources))
    env = dict(os.environ, LC_ALL="C")  # the compiler's messages in ASCII quotes
    with tempfile.TemporaryFile() as err:
        r = subprocess.Popen(command, cwd=mine[0]["directory"], env=env,
                             stdout=subprocess.PIPE, stderr=err)
        if "Clang" in compiler_id:
            kept, declared = ast_functions(r.stdout, source_dir)
        else:
            r.stdout.read()
        r.stdout.close()
        rc = r.wait()
        err.seek(0)
        messages = err.read().decode(errors="replace")
    includes = Includes(dirs, source_dir)
    scans = {s: file_scope_usings(s) for s in sources}
    if "Clang" not in compiler_id:
        kept, declared = kept_functions(nm, obj, source_dir) if os.path.exists(obj) else ({}, {})
        # The object holds no using-declaration: the text of each file is
        # read, the sources' and the headers of the project they include.
        scanned = {os.path.realpath(s): scan for s, scan in scans.items()}
        for path in set(scanned).union(*(includes.of(s) for s in sources)):
            for name in (scanned.get(path) or file_scope_usings(path))[1]:
                declared.setdefault(name, set()).add(path)
    found = clashes(kept, declared, sources, includes)
    usings = [(source, line, name) for source in sources for line, name in scans[source][0]]
    return rc, messages, found, usings


def places(where):
    """Where a name is kept: each source, and each header with the sources
    that include it."""
    out = []
    for f, srcs in sorted(where.items()):
        mine = [s for s in srcs if os.path.realpath(s) == f]
        out.append(mine[0] if mine else "%s (included by %s)" % (f, " ".join(sorted(srcs))))
    return " ".join(out)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build-dir", required=True)
    p.add_argument("--source-dir", required=True)
    p.add_argument("--nm", default="nm")
    p.add_argument("--compiler-id", default="")
    p.add_argument("--expect-clash")
    p.add_argument("--expect-using")
    p.add_argument("targets", nargs="+")
    a = p.parse_args()
    with open(os.path.join(a.build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    status = 0
    with tempfile.TemporaryDirectory() as scratch:
        for target in a.targets:
            rc, err, clashes, usings = check(entries, target, scratch, a.nm, a.source_dir,
                                             a.compiler_id)
            errors = [l for l in err.splitlines() if "error:" in l]
            # Warnings do not stop the compile here, as the object is read;
            # the target's own build takes each for an error.
            failed = rc != 0 or re.search(r": warning: ", err)
            for name, (where, others) in sorted(clashes.items()):
                if others:
                    print("%s: '%s' is kept by %s to itself, and another function of that name "
                          "is declared or defined by %s: as one file a call of one may find the "
                          "other (rename the one kept)"
                          % (target, name, places(where), places(others)))
                else:
                    print("%s: '%s' is kept by %d of its sources, each to itself: as one file "
                          "one finds the other's (rename one of them): %s"
                          % (target, name, len(set().union(*where.values())), places(where)))
            for source, line, name in usings:
                print("%s:%d: using namespace %s outside a function reaches the sources after "
                      "it in a batch" % (source, line, name))
            if a.expect_using:
                if not any(name == a.expect_using for _, _, name in usings):
                    print("%s: the planted 'using namespace %s' was not listed"
                          % (target, a.expect_using))
                    status = 1
            if a.expect_clash:
                planted = a.expect_clash.split(",")
                def named(n, p):
                    return re.search(r"(^|::)%s$" % re.escape(p), n)
                for p in planted:
                    # clang names the name alone; g++ with its type and scope.
                    wanted = re.compile(r"redefinition of '[^']*\b%s'" % re.escape(p))
                    if (not any(named(n, p) for n in clashes) and
                            not (rc != 0 and any(wanted.search(l) for l in errors))):
                        print("%s: the planted clash of '%s' was not found" % (target, p))
                        print(err)
                        status = 1
                    else:
                        print("%s: found the clash of '%s'" % (target, p))
                for n in sorted(clashes):
                    if not any(named(n, p) for p in planted):
                        print("%s: '%s' was taken for a clash, and none was planted" % (target, n))
                        status = 1
            elif failed:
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
