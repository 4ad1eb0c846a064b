#!/usr/bin/env python3
"""What ubocli-emu costs for a container list, apart from the emulator behind it.

    bench/ubocli_bench.py [--build build/default] [--disks 16,32,64] [--adapters 16]
                          [--no-valgrind]

Runs `open ubo0 : container list` and `open ubo0 : container list /full` on
the default machine and on machines of 16 family-B adapters (--adapters),
each with N disks and N containers over 4 N partitions (--disks; 64 is the
largest machine the library addresses: 64 container numbers per adapter, 256
partitions per adapter, at most 10 on one disk; the failover and disk-set
records name at most 64 disks). The machines are generated here; nothing
large is checked in. Per command it prints:

  wall      wall-clock time of one run (median of three), in ms
  rss       peak resident memory of that run, in KiB
  open      requests the open sent to the adapter (FIBs and the driver's
            other requests)
  list      requests the container list sent (the open's and the exit's
            left out); repeated: how many of them repeated an earlier one of
            the list byte for byte
  own Ir    instructions outside the emulator (callgrind; the emulator, the
            emulated OS seam that stands for the kernel, and the JSON library
            they use counted apart: what the program's calls into the seam
            cost, callees included)
  start Ir  the part of own Ir the dynamic loader spends before main
  emu Ir    instructions inside the emulator (the seam's calls, the scenario
            load the seam's first use runs, the emulator's statics freed at
            exit)
  own %     own Ir against emu Ir; run %: the same without the loader's start
            (both move with every speed-up of the emulator)
  own/req   own Ir per request the run sent (main thread): the program's own
            cost, whatever the emulator's
  heap KiB  peak heap of the program's own allocations, in KiB (massif;
            allocations made under the emulator's and the seam's functions
            left out, so the scenario the emulator keeps does not count)

The requests come from the emulator's trace (UBO_EMU_TRACE=bytes: one line
per request with the FIB and container command and a digest of the request
as sent); only the main thread's count, so the adapter-event thread's polls stay
out. The list's requests are those after the ones `open ubo0` alone sends and
before the ones sent at exit. Every run starts from a copy of a sandbox
prepared in place (the emulator's first-run set-up written back), so no run
pays for it; a measured run that writes its copy back stops the benchmark.
Targets: no repeated request within the list, own Ir below 10 % of the
emulator's, own heap below 8 MiB, figures that grow linearly with the disks
and containers, and own Ir that does not grow with the adapters the list
does not open. Needs valgrind and time(1).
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

COMMANDS = ["open ubo0 : container list", "open ubo0 : container list /full"]
OPEN_ONLY = "open ubo0"
EMULATOR = re.compile(r"uboemu::|emucommon::|drovanemu::|nlohmann::|UboEmuSeam::")
SEAM = re.compile(r"UboEmuSeam::|ubo::sys::platformSeam\(")
TRACE = re.compile(r"ubo-emu: host (\d+) (0x[0-9A-F]+) (\S+)(.*?) #([0-9a-f]{8}) main ->")

ADAPTERS = 16
PARTITIONS_PER_DISK = 4
SECTORS = 2097152  # 1 GiB a partition


def adapter(host, disks):
    """N disks and N containers over 4 N partitions: a quarter each RAID-5 of
    six, stripes of four, mirrors of two and volumes of four (their members
    round-robin over the disks), with an eighth of the numbers spent on
    RAID-10s over two member mirrors; the rest of the partitions go to the
    volumes. Labels on every other container."""
    budget = disks * PARTITIONS_PER_DISK
    containers = []
    next_disk = [0]

    def members(count):
        out = []
        for _ in range(count):
            out.append({"disk": next_disk[0] % disks, "size": SECTORS})
            next_disk[0] += 1
        return out

    quarter = disks // 4
    raid10 = max(1, disks // 24)
    kinds = (["raid5"] * quarter + ["stripe"] * quarter + ["mirror"] * quarter)
    used = 6 * quarter + 4 * quarter + 2 * quarter + 4 * raid10
    volumes = disks - len(kinds) - 3 * raid10
    extra = budget - used - 4 * volumes
    number = 0
    for kind in kinds:
        width = {"raid5": 6, "stripe": 4, "mirror": 2}[kind]
        containers.append({"number": number, "type": kind, "members": members(width)})
        number += 1
    for v in range(volumes):
        width = 4 + (extra // volumes) + (1 if v < extra % volumes else 0)
        containers.append({"number": number, "type": "volume", "members": members(width)})
        number += 1
    mirrors = number + raid10
    for r in range(raid10):
        containers.append({"number": number + r, "type": "raid10"})
        for k in range(2):
            containers.append({"number": mirrors + 2 * r + k, "type": "mirror",
                               "parent": number + r, "members": members(2)})
    for i, c in enumerate(containers):
        if i % 2 == 0 and "parent" not in c:
            c["label"] = "ctr%d" % c["number"]
    count = sum(len(c.get("members", [])) for c in containers)
    assert len(containers) == disks and count == budget, (len(containers), count)
    drives = [{"bus": d // 16, "target": d % 16, "capacity": 12 * SECTORS,
               "vendor": "QAZ", "model": "DISK 12G"} for d in range(disks)]
    return {"host": host, "info": {"type": 8, "board_oem": 2, "model": "UBO-2200S",
                                   "buses": (disks + 15) // 16},
            "disks": drives, "containers": containers}


def machine(disks, adapters=ADAPTERS):
    return {"host": {"hostname": "ubohost", "time": 1231423407},
            "ubo": {"adapters": [adapter(h, disks) for h in range(adapters)]}}


def prepare(program, scenario):
    """A sandbox the program has run in once, in the sandbox itself: the
    emulator's first-run set-up is written back there, so no measured run
    pays for it. None for the built-in default machine."""
    root = tempfile.mkdtemp(prefix="ubocli-bench-")
    if scenario is not None:
        with open(os.path.join(root, "scenario.json"), "w") as f:
            json.dump(scenario, f)
    launch(program, root, OPEN_ONLY, {})
    return root


def run(program, root, command, extra, wrapper=()):
    """Runs the program on a fresh copy of root: (seconds, max rss KiB, stdout,
    stderr). Raises sandboxes.NotPrepared when the run wrote its copy back."""
    return sandboxes.measured(root, "ubocli-run-",
                              lambda work: launch(program, work, command, extra, wrapper))


def launch(program, sandbox, command, extra, wrapper=()):
    """Runs the program in sandbox: (seconds, max rss KiB, stdout, stderr)."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("UBO_EMU_")}
    env.update(UBO_EMU_ROOT=sandbox, **extra)
    return sandboxes.timed(list(wrapper) + [program, command], env)


def fibs(program, root, command):
    _, _, _, err = run(program, root, command, {"UBO_EMU_TRACE": "bytes"})
    return [m.groups() for m in map(TRACE.match, err.splitlines()) if m]


def split_requests(program, root, command):
    """The main thread's requests of the open, of the command after it, and
    the repeats within the command: (open count, command list, repeats, all
    the run's requests)."""
    opened = fibs(program, root, OPEN_ONLY)
    both = fibs(program, root, command)
    p = 0
    while p < min(len(opened), len(both)) and opened[p] == both[p]:
        p += 1
    s = 0
    while s < min(len(opened), len(both)) - p and opened[-1 - s] == both[-1 - s]:
        s += 1
    listed = both[p:len(both) - s]
    seen = collections.Counter(listed)
    repeats = [(n, key) for key, n in seen.items() if n > 1]
    return p, listed, repeats, len(both)


def callgrind(program, root, command):
    """Own and emulator instructions, and the dynamic loader's share of the
    own ones (its relocation of the program before main). The emulator's
    share is what the program's calls into the emulated OS seam cost,
    callees included (the program reaches the emulator only through the
    seam)."""
    out = tempfile.mktemp(prefix="ubocli-cg-")
    run(program, root, command, {},
        ["valgrind", "--tool=callgrind", "--compress-pos=no", "--callgrind-out-file=" + out])
    split = valgrind_profiles.callgrind_split(out, SEAM, EMULATOR)
    os.unlink(out)
    return split


def massif(program, root, command):
    out = tempfile.mktemp(prefix="ubocli-ms-")
    run(program, root, command, {},
        ["valgrind", "--tool=massif", "--detailed-freq=1", "--threshold=0.01",
         "--max-snapshots=400", "--massif-out-file=" + out])
    peak = valgrind_profiles.massif_peak(out, EMULATOR)
    os.unlink(out)
    return peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/default")
    parser.add_argument("--disks", default="16,32,64")
    parser.add_argument("--adapters", type=int, default=ADAPTERS)
    parser.add_argument("--no-valgrind", action="store_true")
    parser.add_argument("--show-repeats", action="store_true",
                        help="list every repeated FIB of the list")
    opts = parser.parse_args()
    program = os.path.abspath(os.path.join(opts.build, "ubocli", "ubocli-emu"))
    if not os.access(program, os.X_OK):
        sys.exit("no %s: build the default preset first" % program)
    machines = [("default", None)]
    machines += [("%dx%d" % (opts.adapters, n), machine(n, opts.adapters))
                 for n in map(int, opts.disks.split(","))]
    # Without valgrind its columns are left out, not filled with zeros.
    valgrind = not opts.no_valgrind
    print("%-8s %-6s %8s %8s %5s %5s %8s" %
          ("machine", "list", "wall ms", "rss KiB", "open", "list", "repeated") +
          (" %11s %10s %11s %6s %7s %8s %8s" % ("own Ir", "start Ir", "emu Ir", "own %",
                                                "run %", "own/req", "heap KiB")
           if valgrind else ""))
    for name, scenario in machines:
        root = prepare(program, scenario)
        for command in COMMANDS:
            walls, rss = [], 0
            for _ in range(3):
                seconds, peak, _, _ = run(program, root, command, {})
                walls.append(seconds * 1000)
                rss = max(rss, peak)
            opened, listed, repeats, total = split_requests(program, root, command)
            repeated = sum(n - 1 for n, _ in repeats)
            row = "%-8s %-6s %8.1f %8d %5d %5d %8d" % (
                name, "/full" if command.endswith("/full") else "plain",
                statistics.median(walls), rss, opened, len(listed), repeated)
            if valgrind:
                own, emu, start = callgrind(program, root, command)
                heap = massif(program, root, command)
                share = 100.0 * own / emu if emu else 0.0
                running = 100.0 * (own - start) / emu if emu else 0.0
                row += " %11d %10d %11d %6.1f %7.1f %8d %8d" % (
                    own, start, emu, share, running, own // total if total else 0, heap)
            print(row, flush=True)
            for n, key in sorted(repeats, reverse=True)[:None if opts.show_repeats else 3]:
                print("         sent %dx: host %s %s %s%s #%s" % ((n,) + key))
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
