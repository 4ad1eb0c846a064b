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

On a fresh machine only the second wipe (153) fails: the array goes, and
the command says so, with the member that kept its metadata, before the
failure it reports. The same session no longer lists it.

  $ rm -rf "$UBO_EMU_ROOT" && mkdir -p "$UBO_EMU_ROOT"
  $ ubocli-emu 'controller list' > /dev/null
  [1]
  $ fault '[{"type": "status", "opcode": 153, "skip": 1, "count": 1, "status": 2, "key": 3}]'
  $ ubocli-emu -L1 -MALL 'open DVN0 : container delete 0 : container list' |
  >   grep -E 'Deleted|Error|No containers|^ +[0-9] '
  Deleted; metadata not wiped on: 0:1
  Command Error: <General failure: The requested function failed.>
  No containers found.
  $ grep -a -o 'container delete: .*' "$UBO_EMU_ROOT/var/log/dbg.api" | tail -1
  container delete: Deleted; metadata not wiped on: 0:1
  $ ubocli-emu 'open DVN0 : container list' | grep 'No containers'
  No containers found.

A delete that went through although a member's wipe failed says so, on a
line of its own, before the failure it answers: the container is gone, and
the drive named keeps its metadata (WRITE METADATA, 0x99) or its first
sector (WRITE, 0x2A). Two single-drive volumes; the first one's wipe fails
once, answered with a failure status or failed by the driver. Told that
container 0 was deleted, the user does not run the delete again, which in a
new process would take the other volume, now container 0.

  $ cat > singles.py <<'PY'
  > import json, sys
  > fault = {"type": "status", "status": 2, "key": 3} if sys.argv[2] == "status" else \
  >     {"type": "ioctl", "errno": "EIO"}
  > fault.update({"opcode": int(sys.argv[3], 0), "count": 1, "thread": "main"})
  > arrays = [{"raid": "single", "unique_id": 77 + i, "name": name,
  >            "members": [{"channel": 0, "id": i, "blocks": 500000}]}
  >           for i, name in enumerate(["one", "two"])]
  > adapter = {"driver": "moskev", "host": 3, "arrays": arrays, "faults": [fault],
  >            "channels": [{"type": "sata", "ports": 4,
  >                          "devices": [{"id": i, "capacity": 1000000} for i in range(2)]}]}
  > json.dump({"host": {"time": 1000000000, "clock": "held"},
  >            "drovan": {"adapters": [adapter]}}, open(sys.argv[1], "w"))
  > PY
  $ for f in "status 0x99" "eio 0x99" "status 0x2A" "eio 0x2A"; do
  >   echo "## $f"
  >   rm -rf "$UBO_EMU_ROOT" && mkdir -p "$UBO_EMU_ROOT"
  >   "${PYTHON:-python3}" singles.py "$UBO_EMU_ROOT/scenario.json" $f
  >   ubocli-emu 'open DVN0 : container delete 0 : container list' 2>/dev/null |
  >     grep -v -e '^Stat:' -e '^$' | tail -n +6
  >   ubocli-emu 'open DVN0 : container list' 2>/dev/null | grep -E '^ +[0-9] |^ [a-z]'
  > done
  ## status 0x99
  Executing: container delete 0 
  Deleted; metadata not wiped on: 0:0
  Command Error: <General failure: The requested function failed.>
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two
   0    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two
  ## eio 0x99
  Executing: container delete 0 
  Deleted; metadata not wiped on: 0:0
  Command Error: <The driver cannot execute the requested IOCTL.>
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two
   0    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two
  ## status 0x2A
  Executing: container delete 0 
  Deleted; metadata not wiped on: 0:0
  Command Error: <General failure: The requested function failed.>
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two
   0    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two
  ## eio 0x2A
  Executing: container delete 0 
  Deleted; metadata not wiped on: 0:0
  Command Error: <The driver cannot execute the requested IOCTL.>
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two
   0    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two

A mirror over drives 0:0 and 0:1 whose second member is gone, or did not
answer, or is marked in the array's metadata. A drive that is gone holds
nothing a delete could wipe: one that is not in the channel's devices (a
dead drive that was pulled), or one whose own INQUIRY (the third of the
open: the adapter's comes first) answered that nothing is there (ILLEGAL
REQUEST, code 0x24 or 0x25, or NOT READY, code 0x05, with CHECK CONDITION
or with the controller's own status 0x80). The delete passes it over and
answers its own success, naming nothing. An INQUIRY that failed (EIO, or
HARDWARE ERROR) is a drive that did not answer: the open answers that
failure and nothing is deleted. A member the array's metadata marks
"missing" has no drive to wipe; a "failed" one is wiped. A member whose own
wipe (WRITE METADATA, 0x99) fails is named, and the delete answers that
failure. After each, the arrays the adapter still holds.

  $ cat > mirror.py <<'PY'
  > import json, sys
  > row = sys.argv[2]
  > members = [{"channel": 0, "id": i, "blocks": 500000} for i in range(2)]
  > devices = [{"id": i, "capacity": 1000000} for i in range(3)]
  > faults = []
  > kind, _, arg = row.partition(":")
  > if kind == "absent":
  >     del devices[1]
  > elif kind in ("missing", "failed"):
  >     members[1]["state"] = kind
  > elif kind in ("inquiry", "wipe"):
  >     at = {"opcode": 18, "skip": 2} if kind == "inquiry" else {"opcode": 0x99, "skip": 1}
  >     if arg == "eio":
  >         fault = {"type": "ioctl", "errno": "EIO"}
  >     else:
  >         status, key, asc = (int(x, 0) for x in arg.split("/"))
  >         fault = {"type": "status", "status": status, "key": key, "asc": asc}
  >     fault.update(at, count=1, thread="main")
  >     faults.append(fault)
  > adapter = {"driver": "moskev", "host": 3, "faults": faults,
  >            "channels": [{"type": "sata", "ports": 4, "devices": devices}],
  >            "arrays": [{"raid": "raid1", "unique_id": 77, "name": "mirror",
  >                        "members": members}]}
  > json.dump({"host": {"time": 1000000000, "clock": "held"},
  >            "drovan": {"adapters": [adapter]}}, open(sys.argv[1], "w"))
  > PY
  $ cat > rows <<'EOF'
  > absent
  > inquiry:2/5/0x24
  > inquiry:2/5/0x25
  > inquiry:2/2/0x05
  > inquiry:0x80/5/0x24
  > inquiry:0x80/5/0x25
  > inquiry:0x80/2/0x05
  > inquiry:eio
  > inquiry:2/4/0x44
  > missing
  > failed
  > wipe:eio
  > wipe:2/4/0x44
  > EOF
  $ while read -r row; do
  >   echo "## $row"
  >   rm -rf "$UBO_EMU_ROOT" && mkdir -p "$UBO_EMU_ROOT"
  >   "${PYTHON:-python3}" mirror.py "$UBO_EMU_ROOT/scenario.json" "$row"
  >   ubocli-emu 'open DVN0 : container delete 0' 2>/dev/null |
  >     grep -v -e '^Stat:' -e '^$' | tail -n +5
  >   "${PYTHON:-python3}" -c 'import json, sys; print([a.get("unique_id") for a in json.load(open(sys.argv[1]))["drovan"]["adapters"][0]["arrays"]])' "$UBO_EMU_ROOT/scenario.json"
  > done < rows
  ## absent
  Executing: open "DVN0" 
  Executing: container delete 0 
  []
  ## inquiry:2/5/0x24
  Executing: open "DVN0" 
  Executing: container delete 0 
  []
  ## inquiry:2/5/0x25
  Executing: open "DVN0" 
  Executing: container delete 0 
  []
  ## inquiry:2/2/0x05
  Executing: open "DVN0" 
  Executing: container delete 0 
  []
  ## inquiry:0x80/5/0x24
  Executing: open "DVN0" 
  Executing: container delete 0 
  []
  ## inquiry:0x80/5/0x25
  Executing: open "DVN0" 
  Executing: container delete 0 
  []
  ## inquiry:0x80/2/0x05
  Executing: open "DVN0" 
  Executing: container delete 0 
  []
  ## inquiry:eio
  Executing: open "DVN0" 
  Command Error: <The driver cannot execute the requested IOCTL.>
  Executing: container delete 0 
  Command Error: <Adapter must be opened before this command is used.>
  [77]
  ## inquiry:2/4/0x44
  Executing: open "DVN0" 
  Command Error: <General failure: The requested function failed.>
  Executing: container delete 0 
  Command Error: <Adapter must be opened before this command is used.>
  [77]
  ## missing
  Executing: open "DVN0" 
  Executing: container delete 0 
  []
  ## failed
  Executing: open "DVN0" 
  Executing: container delete 0 
  []
  ## wipe:eio
  Executing: open "DVN0" 
  Executing: container delete 0 
  Deleted; metadata not wiped on: 0:1
  Command Error: <The driver cannot execute the requested IOCTL.>
  []
  ## wipe:2/4/0x44
  Executing: open "DVN0" 
  Executing: container delete 0 
  Deleted; metadata not wiped on: 0:1
  Command Error: <General failure: The requested function failed.>
  []
