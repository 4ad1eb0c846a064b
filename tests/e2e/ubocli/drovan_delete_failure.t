A Drovan delete that fails after the array's I/O was blocked reports the
failure, gives the array its I/O back, and names in the debug log the
members whose metadata is already gone (or, when only a wipe failed, the
members that kept it).

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ ubocli-emu 'controller list' > /dev/null
  [1]
  $ fault() {
  >   "${PYTHON:-python3}" - "$UBO_EMU_ROOT/scenario.json" "$1" <<'PY'
  > import json, sys
  > d = json.load(open(sys.argv[1]))
  > d["drovan"]["adapters"][0]["faults"] = json.loads(sys.argv[2])
  > json.dump(d, open(sys.argv[1], "w"))
  > PY
  > }

The array's delete (187) is refused: both members were already wiped.

  $ fault '[{"type": "status", "opcode": 187, "status": 2, "key": 5, "asc": 36}]'
  $ ubocli-emu -L1 -MALL 'open DVN0 : container delete 0' | grep 'Error'
  Command Error: <General failure: The requested function failed.>
  $ grep -a -o 'container delete: .*' "$UBO_EMU_ROOT/var/log/dbg.api"
  container delete: Not deleted; metadata already wiped on: 0:0 0:1

On a fresh machine only the second wipe (153) fails: the array goes, but
the command does not report a success. The same session no longer lists it.

  $ rm -rf "$UBO_EMU_ROOT" && mkdir -p "$UBO_EMU_ROOT"
  $ ubocli-emu 'controller list' > /dev/null
  [1]
  $ fault '[{"type": "status", "opcode": 153, "skip": 1, "count": 1, "status": 2, "key": 3}]'
  $ ubocli-emu -L1 -MALL 'open DVN0 : container delete 0 : container list' |
  >   grep -E 'Error|No containers|^ +[0-9] '
  Command Error: <General failure: The requested function failed.>
  No containers found.
  $ grep -a -o 'container delete: .*' "$UBO_EMU_ROOT/var/log/dbg.api" | tail -1
  container delete: Deleted; metadata not wiped on: 0:1
  $ ubocli-emu 'open DVN0 : container list' | grep 'No containers'
  No containers found.
