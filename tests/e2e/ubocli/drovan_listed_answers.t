An adapter's answer that nothing is there, about what the same adapter has
just listed (an array its configuration lists, a channel, the adapter
itself), is a read that failed: the build fails with it, and no array is
left out of the numbering, so `container delete 0` never deletes another
container. Only a drive's own answer that it is not there (its INQUIRY)
leaves the drive out; its array keeps its place with the member missing,
a single drive's volume its place without its drive.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cli() { ubocli-emu "$@" 2>/dev/null | grep -v -e '^Stat:' -e '^$' | tail -n +5; }
  $ cat > machine.py <<'PY'
  > import json, sys
  > mirror = {"raid": "raid1", "unique_id": 77, "name": "mirror",
  >           "members": [{"channel": 0, "id": 0, "blocks": 500000},
  >                       {"channel": 0, "id": 1, "blocks": 500000}]}
  > single = {"raid": "single", "unique_id": 78, "name": "single",
  >           "members": [{"channel": 0, "id": 2, "blocks": 500000}]}
  > arrays = [mirror, single]
  > if sys.argv[2] == "verified":
  >     mirror["task"] = {"kind": "verify", "total": 100, "done": 25}
  > elif sys.argv[2] == "single":
  >     arrays = [single]
  > elif sys.argv[2] in ("singles", "cdrom", "gone"):
  >     arrays = [{"raid": "single", "unique_id": 77 + i, "name": name,
  >                "members": [{"channel": 0, "id": i, "blocks": 500000}]}
  >               for i, name in enumerate(["one", "two"])]
  > faults = []
  > for f in sys.argv[3:]:
  >     if f.startswith("quiet:"):
  >         faults.append({"type": "quiet", "opcode": int(f[6:], 0), "count": 1})
  >         continue
  >     k, key, asc, count, opcode = ([int(x, 0) for x in f.split(":")] + [1, None])[:5]
  >     fault = {"type": "status", "status": 2, "key": key, "asc": asc,
  >              "thread": "main", "skip": k, "count": count}
  >     if opcode is not None:
  >         fault["opcode"] = opcode
  >     faults.append(fault)
  > devices = [{"id": i, "capacity": 1000000} for i in range(4)]
  > if sys.argv[2] == "cdrom":
  >     devices[0]["type"] = "cdrom"
  > elif sys.argv[2] == "gone":
  >     del devices[0]
  > adapter = {"driver": "moskev", "host": 3, "arrays": arrays, "faults": faults,
  >            "channels": [{"type": "sata", "ports": 4, "devices": devices}]}
  > json.dump({"host": {"time": 1000000000, "clock": "held"},
  >            "drovan": {"adapters": [adapter]}}, open(sys.argv[1], "w"))
  > PY
  $ machine() { "${PYTHON:-python3}" machine.py "$UBO_EMU_ROOT/scenario.json" "$@"; }

The machine: a mirror (drives 0 and 1) and a single drive (drive 2). The
requests of the open, counted from 0: the controller's configuration (0),
function page (1), configuration again (2) and INQUIRY (3); the channel's
device page (4); each drive's INQUIRY (5, 8, 11, 14); the mirror's metadata
(17); the members' own metadata (19, 20). One of them answered ILLEGAL
REQUEST (key 5, code 0x24 or 0x25) or NOT READY (key 2, code 0x05): the
open fails with that error and deletes nothing; the next open of the same
session, and the next process, list both containers.

  $ cat > rows <<'EOF'
  > 0:5:0x24
  > 2:5:0x25
  > 4:5:0x24
  > 4:5:0x25
  > 17:5:0x24
  > 17:5:0x25
  > 17:2:0x05
  > 19:5:0x25
  > EOF
  $ while read -r f; do
  >   echo "## $f"
  >   machine plain "$f"
  >   cli 'open DVN0 : container delete 0 : open DVN0 : container list'
  >   cli 'open DVN0 : container list' | tail -n +5
  > done < rows
  ## 0:5:0x24
  Executing: open "DVN0" 
  Command Error: <General failure: The requested function failed.>
  Executing: container delete 0 
  Command Error: <Adapter must be opened before this command is used.>
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  ## 2:5:0x25
  Executing: open "DVN0" 
  Command Error: <General failure: The requested function failed.>
  Executing: container delete 0 
  Command Error: <Adapter must be opened before this command is used.>
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  ## 4:5:0x24
  Executing: open "DVN0" 
  Command Error: <General failure: The requested function failed.>
  Executing: container delete 0 
  Command Error: <Adapter must be opened before this command is used.>
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  ## 4:5:0x25
  Executing: open "DVN0" 
  Command Error: <General failure: The requested function failed.>
  Executing: container delete 0 
  Command Error: <Adapter must be opened before this command is used.>
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  ## 17:5:0x24
  Executing: open "DVN0" 
  Command Error: <General failure: The requested function failed.>
  Executing: container delete 0 
  Command Error: <Adapter must be opened before this command is used.>
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  ## 17:5:0x25
  Executing: open "DVN0" 
  Command Error: <General failure: The requested function failed.>
  Executing: container delete 0 
  Command Error: <Adapter must be opened before this command is used.>
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  ## 17:2:0x05
  Executing: open "DVN0" 
  Command Error: <General failure: The requested function failed.>
  Executing: container delete 0 
  Command Error: <Adapter must be opened before this command is used.>
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  ## 19:5:0x25
  Executing: open "DVN0" 
  Command Error: <General failure: The requested function failed.>
  Executing: container delete 0 
  Command Error: <Adapter must be opened before this command is used.>
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single

A drive's own INQUIRY (5) answered "not supported": that drive is left
out, and the mirror keeps its number with the member missing; with both
members' INQUIRY so (the second and third of the open), the mirror is listed
with none, and the delete takes the mirror; its members, which answered
that they are not there, are gone and hold nothing it could wipe: the
delete passes them over and answers its own success.

  $ machine plain 5:5:0x24
  $ cli 'open DVN0 : container list'
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:01:0 64.0KB: 244MB 
   mirror
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  $ machine plain 1:5:0x24:2:0x12
  $ cli 'open DVN0 : container list : container delete 0'
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror mirror
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  Executing: container delete 0 
  $ cli 'open DVN0 : container list' | tail -n +5
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single

A single drive whose own INQUIRY answered that it is not there is left
out as well, but its volume, which the configuration lists, keeps its
number, shown without its drive as the mirror above is. Two singles, the
first one's drive so (the second INQUIRY of the open); a single numbered
before a mirror made in the same session, whose drive is so when the tree is
built again after the create (the ninth INQUIRY of the session). Neither
shifts the other container, the delete of number 0 takes that volume and no
other (its drive, gone, is passed over, and the delete answers its own
success), and the next process lists what is left. The clear that the create
starts (INITIALIZE ARRAY, 0xBF) goes unannounced: the adapter's event of its
start would have the event thread build the tree once more, this time with
the drive, at a moment no test can name.

  $ cat > rows <<'EOF'
  > singles 1:5:0x25:1:0x12 container list : container delete 0 : container list
  > single 8:2:0x05:1:0x12,quiet:0xBF container create new_mirror /clear ((0,0),244M) (0,1) : container list : container delete 0 : container list
  > EOF
  $ while read -r order f commands; do
  >   echo "## $order"
  >   machine $order ${f//,/ }
  >   cli "open DVN0 : $commands"
  >   cli 'open DVN0 : container list' | tail -n +5
  >   "${PYTHON:-python3}" -c 'import json, sys; print([a.get("unique_id") for a in json.load(open(sys.argv[1]))["drovan"]["adapters"][0]["arrays"]])' "$UBO_EMU_ROOT/scenario.json"
  > done < rows
  ## singles
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume
   1    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two
  Executing: container delete 0 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two
  [78]
  ## single
  Executing: open "DVN0" 
  Executing: container create new_mirror /clear=TRUE ((BUS=0,ID=0),255,852,544 ) (BUS=0,ID=1) 
  Container 1 created
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume
   1    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
                                         0:01:0 64.0KB: 244MB 
  Executing: container delete 0 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
                                         0:01:0 64.0KB: 244MB 
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
                                         0:01:0 64.0KB: 244MB 
  [4218475381]

A single drive's volume keeps its number whatever stands at its device.
Two singles, the first one's device a CD-ROM drive ("cdrom"): its volume is
listed as container 0, without its drive, and the delete of number 0 takes
it and not "two"; nothing is wiped on a CD-ROM drive, so the delete is a
plain success. The first one's drive gone from the channel ("gone"): the
volume is listed as container 0 all the same, and its delete is refused by
the adapter, whose single drive cannot be unconfigured without its drive:
the delete answers that failure and nothing changes.

  $ for order in cdrom gone; do
  >   echo "## $order"
  >   machine $order
  >   cli 'open DVN0 : container list : container delete 0 : container list'
  >   cli 'open DVN0 : container list' | tail -n +5
  >   "${PYTHON:-python3}" -c 'import json, sys; print([a.get("unique_id") for a in json.load(open(sys.argv[1]))["drovan"]["adapters"][0]["arrays"]])' "$UBO_EMU_ROOT/scenario.json"
  > done
  ## cdrom
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume
   1    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two
  Executing: container delete 0 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two
  [78]
  ## gone
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume
   1    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two
  Executing: container delete 0 
  Command Error: <General failure: The requested function failed.>
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume
   1    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume
   1    Volume  488MB            None    0:01:0 64.0KB: 488MB 
   two
  [77, 78]

A label is written to every member the array lists. The first member's
read of its metadata (the fourth metadata read of the session: the open
reads the members' and the single drive's) answered ILLEGAL REQUEST: the
label fails with that error; the other member took the new name, and the
next listing, in the same session and in the next process, shows what the
drives hold.

  $ machine plain 3:5:0x24:1:0x98
  $ cli 'open DVN0 : container set label 0 Other : container list'
  Executing: open "DVN0" 
  Executing: container set label 0 "Other" 
  Command Error: <General failure: The requested function failed.>
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   Other                                 0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  $ cli 'open DVN0 : container list' | tail -n +5
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   Other                                 0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single

After a change, the tree is built again; its first requests (31 to 34 of
the session: the controller's configuration, function page, configuration
and INQUIRY) answered ILLEGAL REQUEST. The adapter answered in this process,
so it is still there: the change is said as made, the tree is not whole,
and the next command builds it again and lists what the adapter holds, as
`controller list` and the next process do.

  $ cat > rows <<'EOF'
  > 31 container delete 1
  > 34 container delete 1
  > 31 container create volume ((0,3))
  > 33 container create volume ((0,3))
  > EOF
  $ while read -r k command; do
  >   echo "## $k"
  >   machine verified $k:5:0x24
  >   cli "open DVN0 : $command : container list : controller list"
  >   cli 'open DVN0 : container list' | tail -n +5
  > done < rows
  ## 31
  Executing: open "DVN0" 
  Executing: container delete 1 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  DVN0               Drovan Q-1420SA        read/write         No
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
  ## 34
  Executing: open "DVN0" 
  Executing: container delete 1 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  DVN0               Drovan Q-1420SA        read/write         No
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
  ## 31
  Executing: open "DVN0" 
  Executing: container create volume (BUS=0,ID=3) 
  Container 2 created
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
   2    Volume  488MB            None    0:03:0 64.0KB: 488MB 
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  DVN0               Drovan Q-1420SA        read/write         No
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
   2    Volume  488MB            None    0:03:0 64.0KB: 488MB 
  ## 33
  Executing: open "DVN0" 
  Executing: container create volume (BUS=0,ID=3) 
  Container 2 created
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
   2    Volume  488MB            None    0:03:0 64.0KB: 488MB 
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  DVN0               Drovan Q-1420SA        read/write         No
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
   2    Volume  488MB            None    0:03:0 64.0KB: 488MB 
