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
