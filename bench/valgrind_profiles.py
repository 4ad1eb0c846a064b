"""Reading callgrind and massif output for the benchmarks: what the program
spends itself, apart from the emulator it is linked with."""
import re

# The C library's and the loader's functions that run the destructors of
# statics at exit.
EXIT_PATH = re.compile(r"(__run_exit_handlers|__cxa_finalize|_dl_fini|__call_tls_dtors)\b")


def callgrind_split(path, seam, emulator):
    """(own, emulator, loader start) instructions of a callgrind file. The
    emulator's share is what the program's calls into the emulated OS seam
    (`seam`, a regex of function names: its methods and the function that
    makes it, which loads the scenario at its first use) cost, callees
    included, and the emulator's statics that the C library destroys at exit
    (the functions `emulator` matches, called from the exit path). The
    loader's start is the dynamic loader's work before main, a part of the
    own share."""
    with open(path) as f:
        lines = f.read().splitlines()
    names = {}

    def name(spec):
        m = re.match(r"\((\d+)\)(?: (.*))?", spec)
        if not m:
            return spec
        if m.group(2) is not None:
            names[m.group(1)] = m.group(2)
        return names.get(m.group(1), "")

    total = emu = start = 0
    caller = callee = ""
    after_calls = False
    for line in lines:
        if line.startswith(("summary:", "totals:")):
            total = int(line.split()[1])
        elif line.startswith("fn="):
            caller = name(line[3:])
        elif line.startswith("cfn="):
            callee = name(line[4:])
        elif line.startswith("calls="):
            after_calls = True
        elif after_calls:
            after_calls = False
            if not emulator.search(caller) and (
                    seam.search(callee) or (EXIT_PATH.match(caller) and emulator.search(callee))):
                emu += int(line.split()[1])
            elif callee == "_dl_start":
                start += int(line.split()[1])
    return total - emu, emu, start


def massif_peak(path, emulator):
    """The peak heap of a massif file, in KiB, without what was allocated
    under the emulator's functions (`emulator`, a regex)."""
    with open(path) as f:
        lines = f.read().splitlines()
    best = 0
    i = 0
    while i < len(lines):
        if not lines[i].startswith("mem_heap_B="):
            i += 1
            continue
        heap = int(lines[i].split("=")[1])
        j = i + 1
        while j < len(lines) and not lines[j].startswith("heap_tree="):
            j += 1
        tree = []
        j += 1
        while j < len(lines) and not lines[j].startswith("#") and not lines[j].startswith(
                "snapshot="):
            tree.append(lines[j])
            j += 1
        best = max(best, heap - emulator_bytes(tree, emulator))
        i = j
    return best // 1024


def emulator_bytes(tree, emulator):
    """Bytes of a massif tree allocated under an emulator function: the first
    such node on each path from the top counts, with everything below it."""
    total = 0
    skip_deeper_than = None
    for line in tree:
        m = re.match(r"( *)n\d+: (\d+) (.*)", line)
        if not m:
            continue
        depth = len(m.group(1))
        if skip_deeper_than is not None and depth > skip_deeper_than:
            continue
        skip_deeper_than = None
        if emulator.search(m.group(3)):
            total += int(m.group(2))
            skip_deeper_than = depth
    return total
