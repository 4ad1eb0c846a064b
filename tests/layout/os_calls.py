#!/usr/bin/env python3
"""ubocli reaches the system only through its OS layer (ubocli/os/): every
other source of ubocli/ calling one of the system calls below is listed with
its file and line, and the check fails. Comments and string literals are
left out. A call is `::name(`; for the names that are not also common member
names (`read`, `write`, ...) a bare `name(` is one too, unless it is a member
call (`x.ioctl(`, `os().ioctl(`), a qualified name (`Seam::ioctl`) or a
declaration (`int ioctl(`).

usage: os_calls.py SOURCE_ROOT"""
import pathlib
import re
import sys

# Files, devices and locks; driver requests; the host; clock and sleep;
# descriptors; the terminal; signals to processes.
# Names that classes of ubocli use for members too: only `::name(` counts.
QUALIFIED = """
    open openat creat close read write pread pwrite readv writev truncate stat lstat fstat
    unlink rename mkdir rmdir sync fsync time sleep localtime pipe dup raise select
""".split()
# Names nothing else goes by: a bare call counts as well.
BARE = """
    lseek ftruncate mknod opendir readdir closedir fcntl flock lockf ioctl
    gethostname uname getuid geteuid gettimeofday clock_gettime localtime_r usleep nanosleep poll
    dup2 dup3 tcgetattr tcsetattr cfmakeraw isatty ttyname kill killpg
""".split()

CALL = re.compile(r"(::\s*)?\b(" + "|".join(QUALIFIED + BARE) + r")\s*\(")
# Words after which a bare name is still a call, not a declaration.
KEYWORDS = {"return", "else", "do", "throw", "case", "co_return", "not", "and", "or"}


def strip(text):
    """The text with comments, string and character literals blanked
    (line ends kept, so that line numbers stay)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            d = text.find("(", i + 2)
            end = ")" + text[i + 2:d] + '"'
            j = text.find(end, d)
            j = n if j < 0 else j + len(end)
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def calls(text):
    """(line, name) of each system call in the text."""
    code = strip(text)
    found = []
    for m in CALL.finditer(code):
        before = code[:m.start()].rstrip()
        if m.group(1):
            # `::name(` is the system's unless a name stands before the `::`.
            word = re.search(r"(\w+)$", before)
            if (word and word.group(1) not in KEYWORDS) or before.endswith(">"):
                continue
        elif m.group(2) not in BARE:
            continue
        else:
            if before.endswith((".", "->", "::", "~")):
                continue
            word = re.search(r"(\w+)$", before)
            if word and word.group(1) not in KEYWORDS:
                continue  # a declaration or definition: `int write(`
            if before.endswith(("&", "*")) and re.search(r"\w\s*[&*]+$", before):
                continue  # `Type& name(`, `Type* name(`
        found.append((code.count("\n", 0, m.start()) + 1, m.group(2)))
    return found


def main():
    root = pathlib.Path(sys.argv[1])
    layer = root / "ubocli" / "os"
    bad = 0
    for path in sorted((root / "ubocli").rglob("*")):
        if path.suffix not in (".cpp", ".h") or layer in path.parents:
            continue
        for line, name in calls(path.read_text(errors="replace")):
            print(f"{path.relative_to(root)}:{line}: {name} outside ubocli/os")
            bad += 1
    if bad:
        print(f"{bad} system calls outside the OS layer")
        return 1
    print("no system call outside the OS layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
