#!/usr/bin/env python3
"""Checks that the benchmarks measure the program alone.

    bench/check_bench.py [--build build/default] writebacks|own-ir|no-valgrind

writebacks  a sandbox the benchmarks prepare is ready: a run on a fresh copy
            of it, as every measured run is, leaves the write-back count
            where it found it (vk_cli-emu and ubocli-emu, on their default
            machines and on a generated one, every command measured)
own-ir      the program's own instructions for `open ubo0 : container list`
            on the generated family-B machine agree within 2 % at 1 and at
            16 adapters (ubo0 the same): the scenario load and the emulator's
            statics freed at exit are the emulator's. Needs valgrind and a
            build without sanitizers.
no-valgrind both benchmarks run with --no-valgrind (on their smallest
            machines) start no valgrind, which a stand-in first on PATH
            would note, and print none of its columns

Exits 0 when the check holds, 1 when it does not.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # ctest runs this from the source tree

import cli_bench  # noqa: E402
import sandboxes  # noqa: E402
import ubocli_bench  # noqa: E402

OWN_IR_TOLERANCE = 0.02
OWN_IR_DISKS = 16
OWN_IR_ADAPTERS = (1, 16)


def check_writebacks(build):
    vk = os.path.join(build, "vk_cli", "vk_cli-emu")
    ubo = os.path.join(build, "ubocli", "ubocli-emu")
    cases = [(cli_bench, vk, "default", None, cli_bench.COMMANDS),
             (cli_bench, vk, "1 ctl", cli_bench.machine(1), cli_bench.COMMANDS[:1]),
             (ubocli_bench, ubo, "default", None, ubocli_bench.COMMANDS),
             (ubocli_bench, ubo, "1x16", ubocli_bench.machine(16, 1), ubocli_bench.COMMANDS[:1])]
    ok = True
    for bench, program, name, scenario, commands in cases:
        root = bench.prepare(program, scenario)
        prepared = sandboxes.writebacks(root)
        for command in commands:
            work = sandboxes.fresh_copy(root, "bench-check-")
            bench.launch(program, work, command, {})
            after = sandboxes.writebacks(work)
            shutil.rmtree(work, ignore_errors=True)
            good = after == prepared
            ok = ok and good
            words = command if isinstance(command, str) else " ".join(command)
            print("%-4s %-10s %-7s %-32s write-backs %d -> %d%s" %
                  ("ok" if good else "FAIL", os.path.basename(program), name, words, prepared,
                   after, "" if good else " (the sandbox was not prepared)"))
        shutil.rmtree(root, ignore_errors=True)
    return ok


def check_own_ir(build):
    program = os.path.join(build, "ubocli", "ubocli-emu")
    command = ubocli_bench.COMMANDS[0]
    own = {}
    for adapters in OWN_IR_ADAPTERS:
        root = ubocli_bench.prepare(program, ubocli_bench.machine(OWN_IR_DISKS, adapters))
        own[adapters], emu, _ = ubocli_bench.callgrind(program, root, command)
        shutil.rmtree(root, ignore_errors=True)
        print("%2d adapters: own Ir %d, emu Ir %d" % (adapters, own[adapters], emu))
    low, high = min(own.values()), max(own.values())
    spread = (high - low) / low if low else 1.0
    good = spread <= OWN_IR_TOLERANCE
    print("%s own Ir apart by %.2f %% (at most %.0f %%)" %
          ("ok" if good else "FAIL", 100 * spread, 100 * OWN_IR_TOLERANCE))
    return good


def check_no_valgrind(build):
    here = os.path.dirname(os.path.abspath(__file__))
    trap = tempfile.mkdtemp(prefix="bench-no-valgrind-")
    called = os.path.join(trap, "called")
    stand_in = os.path.join(trap, "valgrind")
    with open(stand_in, "w") as f:
        f.write('#!/bin/sh\necho "$@" >> "%s"\nexit 1\n' % called)
    os.chmod(stand_in, 0o755)
    env = dict(os.environ, PATH=trap + os.pathsep + os.environ.get("PATH", ""))
    cases = [("cli_bench.py", ["--counts", "1"]),
             ("ubocli_bench.py", ["--disks", "16", "--adapters", "1"])]
    # Both at once: each waits on its programs most of the time.
    procs = [subprocess.Popen([sys.executable, os.path.join(here, script), "--build", build,
                               "--no-valgrind"] + args,
                              env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
             for script, args in cases]
    outputs = [proc.communicate() for proc in procs]
    ran = os.path.exists(called)
    ok = True
    for (script, _), proc, (out, err) in zip(cases, procs, outputs):
        rows = out.splitlines()
        header = rows[0] if rows else ""
        columns = [c for c in ("Ir", "heap") if c in header]
        good = proc.returncode == 0 and len(rows) > 1 and not ran and not columns
        ok = ok and good
        print("%-4s %-16s exit %d, %d rows%s%s" %
              ("ok" if good else "FAIL", script, proc.returncode, len(rows) - 1,
               ", valgrind started by one of them" if ran else "",
               ", valgrind columns: " + " ".join(columns) if columns else ""))
        if proc.returncode != 0:
            print(err.rstrip())
    shutil.rmtree(trap, ignore_errors=True)
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/default")
    parser.add_argument("check", choices=["writebacks", "own-ir", "no-valgrind"])
    opts = parser.parse_args()
    build = os.path.abspath(opts.build)
    check = {"writebacks": check_writebacks, "own-ir": check_own_ir,
             "no-valgrind": check_no_valgrind}[opts.check]
    sys.exit(0 if check(build) else 1)


if __name__ == "__main__":
    main()
