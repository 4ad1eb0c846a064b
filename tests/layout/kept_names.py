"""The functions the files of a target keep to themselves and the other
functions they declare at namespace scope, read from the compiler's view of
its sources compiled as one file (clang's syntax tree, or an object g++
compiled with every function kept, which holds what the files define, not
what they only declare, nor the instances of a function template, save
those of one kept to a file that the file uses), and the sources that own
each file: a source owns what it defines and what the headers of the
project it includes define."""
import os
import re
import subprocess
import sys

from demangled import strip_groups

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


def in_function(symbol):
    """Whether a symbol is a lambda's or a local class's, which the function
    around it stands for."""
    return re.search(r"\)( const| volatile| ?&&?)*::|\{lambda|\{unnamed", symbol) is not None


def own_name(symbol):
    """Whether a local function is one its source names itself: a function,
    a function template's instance or a member of a class that the source
    keeps to itself, not a library template instantiated for the source's
    types (local for them, which its name shows) nor a lambda or local class
    inside a function. A template's instance whose name holds nothing kept
    is local for its template alone: a static one."""
    plain = re.sub(r"( \[clone [^\]]*\])+$", "", symbol.replace("(anonymous namespace)", "@"))
    if in_function(plain):
        return False
    head = plain.split("(")[0]
    return "<" not in head or "@" in strip_groups(head, "<", ">") or "@" not in plain


def kept_functions(nm, obj, source_dir):
    """({function name: {file}} of the functions an object holds that a file
    of the project (below source_dir) keeps to itself, {function name:
    {file}} of the others it holds): local symbols, and global and weak ones,
    with the file their line tables name."""
    out = subprocess.run([nm, "-C", "-l", "--defined-only", obj],
                         capture_output=True, text=True, errors="replace")
    if out.returncode != 0:
        sys.exit("unity_names: %s failed:\n%s" % (nm, out.stderr))
    root = os.path.realpath(source_dir) + os.sep
    kept, declared = {}, {}
    for line in out.stdout.splitlines():
        m = re.match(r"^[0-9a-fA-F]+ ([tTW]) (.*)\t(.+):\d+$", line)
        if not m or GENERATED.match(m.group(2)):
            continue
        if not (own_name(m.group(2)) if m.group(1) == "t" else not in_function(m.group(2))):
            continue
        path = os.path.realpath(m.group(3))
        if path.startswith(root):
            found = kept if m.group(1) == "t" else declared
            found.setdefault(function_name(m.group(2)), set()).add(path)
    return kept, declared


# A location that names its file (in a node's range or after it); the next
# ones name only their line or column while the file stays the same.
AST_FILE = re.compile(rb"(?:<|, |> )(/[^:<>,\s]*|<[a-z -]+>):\d+:\d+")
# A node's kind, after its place in the tree (two characters a level).
AST_KIND = re.compile(rb"[|`]-([A-Za-z]+) ")
# An unnamed namespace: its location, and no name after it.
AST_UNNAMED = re.compile(rb"> \S+\s*$")
# What functions stand in at namespace scope (a function template holds
# its function and that function's instances).
AST_SCOPES = (b"LinkageSpecDecl", b"ExportDecl", b"FunctionTemplateDecl")


# The function (or function template) a using-declaration names.
AST_USED_FUNCTION = re.compile(rb" (?:Function|FunctionTemplate) 0x[0-9a-fA-F]+ '([^']+)'")


def ast_functions(lines, source_dir):
    """({function name: {file}} of the functions that a file of the project
    keeps to itself, {function name: {file}} of the others it declares),
    read from the lines (bytes) of clang's dump of the syntax tree
    (-ast-dump): each function at namespace scope, a function template's
    too, used or not, inline or not, kept if it is static or stands in an
    unnamed namespace. A member of a namespace defined outside it counts
    where it is declared; a function that a using-declaration names at
    namespace scope is declared there too, where the using-declaration
    stands."""
    root = os.path.realpath(source_dir) + os.sep
    real = {}
    kept, declared = {}, {}
    here = b""

    def project_file(here):
        """The real path of the file a node stands in, or "" if it stands
        outside the project."""
        if here not in real:
            path = here.decode(errors="replace")
            path = os.path.realpath(path) if path.startswith("/") else ""
            real[here] = path if path.startswith(root) else ""
        return real[here]

    # The scopes around the node read, one a level from the whole file
    # down: whether each stands in an unnamed namespace, and the names of
    # the named namespaces it stands in.
    scopes = [(False, "")]
    for line in lines:
        quote = line.find(b"'")
        head = line if quote < 0 else line[:quote]
        if b"/" in head or b"<s" in head or b"<b" in head:
            for m in AST_FILE.finditer(head):
                here = m.group(1)
        level = (head.find(b"-") + 1) >> 1
        if level > len(scopes) or level == 0:
            continue  # in a function, a class or a declaration; or the file
        m = AST_KIND.match(head, 2 * level - 2)
        if not m:
            continue
        del scopes[level:]
        kind = m.group(1)
        unnamed, prefix = scopes[-1]
        if kind == b"NamespaceDecl":
            if AST_UNNAMED.search(head):
                scopes.append((True, prefix))
            else:
                name = head.split()[-1] if not head.rstrip().endswith(b" inline") else (
                    head.split()[-2])
                scopes.append((unnamed, prefix + name.decode(errors="replace") + "::"))
        elif kind in AST_SCOPES:
            scopes.append(scopes[-1])
        elif kind == b"UsingShadowDecl":
            # What a using-declaration names, declared where it stands.
            m = AST_USED_FUNCTION.search(line)
            if m and project_file(here):
                name = prefix + m.group(1).decode(errors="replace")
                declared.setdefault(name, set()).add(project_file(here))
        elif kind == b"FunctionDecl":
            local = unnamed or b"static" in line[line.rfind(b"'") + 1:].split()
            if not local and b" parent " in head:
                continue
            if project_file(here):
                name = prefix + head.split()[-1].decode(errors="replace")
                (kept if local else declared).setdefault(name, set()).add(project_file(here))
    return kept, declared


ANY_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"\n]+)[>"]', re.M)


class Includes:
    """The headers of the project that a file includes, directly or through
    another, found as the compiler finds them (a quoted name beside the file
    first, then in the include directories). Conditions are not read: a
    header included on one branch counts."""

    def __init__(self, dirs, source_dir):
        self.dirs = dirs
        self.root = os.path.realpath(source_dir) + os.sep
        self.direct = {}

    def _find(self, name, quoted, here):
        for d in ([here] if quoted else []) + self.dirs:
            path = os.path.join(d, name)
            if os.path.isfile(path):
                return os.path.realpath(path)
        return None

    def _direct(self, path):
        if path not in self.direct:
            with open(path, errors="replace") as f:
                text = f.read()
            found = (self._find(m.group(2), m.group(1) == '"', os.path.dirname(path))
                     for m in ANY_INCLUDE.finditer(text))
            self.direct[path] = [p for p in found if p and p.startswith(self.root)]
        return self.direct[path]

    def of(self, path):
        seen, todo = set(), [os.path.realpath(path)]
        while todo:
            for p in self._direct(todo.pop()):
                if p not in seen:
                    seen.add(p)
                    todo.append(p)
        return seen


def owners(files, sources, includes):
    """{file: {source}}: the sources that define or include each file; a
    file no source reaches owns itself."""
    real = {os.path.realpath(s): s for s in sources}
    reach = {s: includes.of(r) | {r} for r, s in real.items()}
    return {f: {s for s, seen in reach.items() if f in seen} or {f} for f in files}


def clashes(kept, declared, sources, includes):
    """{name: ({file: {source}} where it is kept, {file: {source}} where
    another function of that name is declared)} of the names kept in files
    that not the same sources own, or kept by other sources than those that
    declare another function of that name at the same scope: in a batch, one
    of those sources sees a function of that name it did not define or
    include. The declarations of one name count as one, wherever each stands
    (a header declares a function, a source defines it)."""
    rivals = {name: declared[name] for name in kept if name in declared}
    files = set().union(*kept.values(), *rivals.values())
    owned = owners(files, sources, includes)
    found = {}
    for name, where in kept.items():
        others = rivals.get(name, set())
        groups = {frozenset(owned[f]) for f in where}
        if others:
            groups.add(frozenset().union(*(owned[f] for f in others)))
        if len(groups) > 1:
            found[name] = ({f: owned[f] for f in where}, {f: owned[f] for f in others})
    return found
