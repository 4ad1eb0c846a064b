#!/usr/bin/env python3
"""What vk_cli-emu costs per command, apart from the emulator behind it.

    bench/cli_bench.py [--build build/default] [--counts 1,4,16] [--no-valgrind]

For `show`, `/c0 show` and `/c0 show all`, on the default machine and on
machines of 1, 4 and 16 family-8 controllers with 128 drives and 32 units
each, it prints per command:

  wall      wall-clock time of one run (median of three), in ms
  rss       peak resident memory of that run, in KiB
  requests  driver requests the command sent, and how many of them repeated
            an earlier one byte for byte (the trace's digests)
  own Ir    instructions outside the emulator (callgrind; the emulator's
            functions, the emulated OS seam that stands for the kernel, and
            the JSON library they use, counted apart)
  emu Ir    instructions inside the emulator (the seam's calls, the scenario
            load the seam's first use runs, the emulator's statics freed at
            exit)
  own %     own Ir against emu Ir: moves with every speed-up of the emulator
  own/req   own Ir per request: the program's own cost, whatever the
            emulator's
  own heap  peak heap of the program's own allocations (massif; allocations
            made under the emulator's functions left out), in KiB

Every run starts from a copy of a machine that discovery has already seen
(prepared in place: the device nodes made, the emulator's first-run set-up
written back), so no run pays for them; a measured run that writes its copy
back stops the benchmark. Targets: no repeated request,
own Ir below 10 % of the emulator's, own heap below 8 MiB, and figures that
grow linearly with the controllers. Needs valgrind and time(1).
"""
import argparse
import collections
import json
import os
import re
import shutil
import statistics
import sys
import tempfile

import sandboxes
import valgrind_profiles

COMMANDS = [["show"], ["/c0", "show"], ["/c0", "show", "all"]]
EMULATOR = re.compile(r"vkemu::|emucommon::|nlohmann::|EmuSeam::")
SEAM = re.compile(r"EmuSeam::|vk::sys::platformSeam\(")


def machine(controllers):
    out = []
    for c in range(controllers):
        drives = [{"port": p, "model": "VKD-S1000", "serial": "S%02d%06d" % (c, p),
                   "firmware": "FW1.02", "capacity": 1953525168} for p in range(128)]
        units = [{"unit": u, "type": "raid5", "ports": [4 * u + k for k in range(4)],
                  "stripe": 64, "name": "unit%d" % u} for u in range(32)]
        out.append({"host": c, "family": 8, "model": "RX-8128", "ports": 128,
                    "serial": "L%d" % (320000 + c), "drives": drives, "units": units})
    return {"host": {"machine": "i686", "time": 1231423407}, "controllers": out}


def prepare(program, scenario):
    """A root that discovery has seen once, in the root itself: the device
    nodes and the emulator's first-run set-up are written back there, so no
    measured run pays for them. None for the built-in default machine."""
    root = tempfile.mkdtemp(prefix="vk-cli-bench-")
    if scenario is not None:
        with open(os.path.join(root, "scenario.json"), "w") as f:
            json.dump(scenario, f)
    launch(program, root, ["show", "ver"], {})
    return root


def run(program, root, args, extra, wrapper=()):
    """Runs the program on a fresh copy of root; (seconds, max rss KiB, stderr).
    Raises sandboxes.NotPrepared when the run wrote its copy back."""
    return sandboxes.measured(root, "vk-cli-run-",
                              lambda work: launch(program, work, args, extra, wrapper))


def launch(program, sandbox, args, extra, wrapper=()):
    """Runs the program in sandbox: (seconds, max rss KiB, stderr)."""
    env = dict(os.environ, VK_EMU_ROOT=sandbox, **extra)
    elapsed, rss, _, err = sandboxes.timed(list(wrapper) + [program] + args, env)
    return elapsed, rss, err


def requests(program, root, args):
    _, _, err = run(program, root, args, {"VK_EMU_TRACE": "bytes"})
    lines = [line for line in err.splitlines() if line.startswith("vk-emu: c")]
    seen = collections.Counter(lines)
    repeated = sum(n - 1 for n in seen.values())
    return len(lines), repeated, seen.most_common(3)


def callgrind(program, root, args):
    """Own and emulator instructions: the emulator's share is what the
    program's calls into the emulated OS seam cost, callees included (the
    program reaches the emulator only through the seam)."""
    out = tempfile.mktemp(prefix="vk-cli-cg-")
    run(program, root, args, {},
        ["valgrind", "--tool=callgrind", "--compress-pos=no", "--callgrind-out-file=" + out])
    own, emu, _ = valgrind_profiles.callgrind_split(out, SEAM, EMULATOR)
    os.unlink(out)
    return own, emu


def massif(program, root, args):
    out = tempfile.mktemp(prefix="vk-cli-ms-")
    run(program, root, args, {},
        ["valgrind", "--tool=massif", "--detailed-freq=1", "--threshold=0.01",
         "--massif-out-file=" + out])
    peak = valgrind_profiles.massif_peak(out, EMULATOR)
    os.unlink(out)
    return peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/default")
    parser.add_argument("--counts", default="1,4,16")
    parser.add_argument("--no-valgrind", action="store_true")
    opts = parser.parse_args()
    program = os.path.abspath(os.path.join(opts.build, "vk_cli", "vk_cli-emu"))
    if not os.access(program, os.X_OK):
        sys.exit("no %s: build the default preset first" % program)
    machines = [("default", None)]
    machines += [("%d ctl" % n, machine(n)) for n in map(int, opts.counts.split(","))]
    # Without valgrind its columns are left out, not filled with zeros.
    valgrind = not opts.no_valgrind
    print("%-9s %-14s %9s %9s %9s %9s" %
          ("machine", "command", "wall ms", "rss KiB", "requests", "repeated") +
          (" %13s %13s %6s %8s %9s" % ("own Ir", "emu Ir", "own %", "own/req", "heap KiB")
           if valgrind else ""))
    for name, scenario in machines:
        root = prepare(program, scenario)
        for args in COMMANDS:
            walls, rss = [], 0
            for _ in range(3):
                seconds, peak, _ = run(program, root, args, {})
                walls.append(seconds * 1000)
                rss = max(rss, peak)
            count, repeated, top = requests(program, root, args)
            row = "%-9s %-14s %9.1f %9d %9d %9d" % (
                name, " ".join(args), statistics.median(walls), rss, count, repeated)
            if valgrind:
                own, emu = callgrind(program, root, args)
                heap = massif(program, root, args)
                share = 100.0 * own / emu if emu else 0.0
                row += " %13d %13d %6.1f %8d %9d" % (own, emu, share,
                                                     own // count if count else 0, heap)
            print(row, flush=True)
            for line, n in top:
                if n > 1:
                    print("          repeated %dx: %s" % (n, line[:110]))
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
