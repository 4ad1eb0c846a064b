"""Runs one table of fault cases against vk_cli-emu and prints one row per case.

    fault_table.py MACHINE HOST FAULTS COMMANDS [ROWS]

MACHINE is a scenario and HOST the index of the controller the faults go to.
The program runs once first (`show ver`), so that every case starts from the
machine as discovery left it, with its nodes made. FAULTS holds lines
"<name> <json>", COMMANDS lines "<json> <command words>"; every fault meets
every command in a fresh run of the program. The command's json narrows the
fault to the request the command itself sends (an open fault takes none: it
lets discovery's open through and fails the next); a parameter fault that
names no table meets only the commands that name a parameter table.

A row: the fault's name, the command, the exit status, the first line the
run wrote to standard error, DONE when it printed "Done." and CHANGED when
the machine differs afterwards (fault counters aside). With ROWS, a regular
expression, the row ends with the first words of the lines of standard
output that match it, in brackets: the rows of a listing that were printed.
The sandbox is VK_EMU_ROOT, which is ./root here.
"""
import json
import os
import re
import shutil
import subprocess
import sys

SCENARIO = os.path.join("root", "scenario.json")


def strip(doc):
    for c in doc.get("controllers", []):
        c.pop("faults", None)
    return json.dumps(doc, sort_keys=True)


def read_rows(path):
    rows = []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip():
                continue
            key, _, rest = line.strip().partition(" ")
            rows.append((key, rest.strip()))
    return rows


def run(words):
    done = subprocess.run(["vk_cli-emu"] + words, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    # A run a signal ended shows as the shell shows it, 128 and the signal.
    status = done.returncode if done.returncode >= 0 else 128 - done.returncode
    return status, done.stdout, done.stderr


def main():
    machine, host, faults, commands = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    rows = re.compile(sys.argv[5].encode()) if len(sys.argv) > 5 else None
    shutil.copyfile(machine, SCENARIO)
    run(["show", "ver"])
    with open(SCENARIO) as f:
        discovered = f.read()
    out = sys.stdout.buffer
    for name, fault_text in read_rows(faults):
        for where_text, command in read_rows(commands):
            fault, where = json.loads(fault_text), json.loads(where_text)
            if fault["type"] == "param" and "table" not in where and "table" not in fault:
                continue
            doc = json.loads(discovered)
            before = strip(doc)
            if fault["type"] != "open":
                fault.update(where)
            doc["controllers"][host]["faults"] = [fault]
            with open(SCENARIO, "w") as f:
                json.dump(doc, f)
            status, stdout, stderr = run(command.split())
            with open(SCENARIO) as f:
                after = strip(json.load(f))
            flags = ""
            if b"Done." in stdout:
                flags += " DONE"
            if before != after:
                flags += " CHANGED"
            first = next((line for line in stderr.split(b"\n") if line), b"")
            if rows is not None:
                shown = [line.split()[0] for line in stdout.split(b"\n") if rows.match(line)]
                flags += " [%s]" % b" ".join(shown).decode()
            row = b"%-9s %-20s %d%s%s\n" % (name.encode(), command.encode(), status,
                                           b" " + first if first else b"", flags.encode())
            out.write(row)
            out.flush()


if __name__ == "__main__":
    main()
