The Drovan library builds its tree of the adapters when it starts and anew
after every change. A read of that build that fails (the driver fails the
request, or the device answers it with a failure status) fails what needed
the tree with that read's own error, never with an adapter, array or drive
that seems to be missing; the next command of the session still works.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ ubocli-emu 'controller list' > /dev/null
  [1]
  $ cp "$UBO_EMU_ROOT/scenario.json" default.json
  $ fault() {
  >   "${PYTHON:-python3}" - "$UBO_EMU_ROOT/scenario.json" "$1" <<'PY'
  > import json, sys
  > d = json.load(open(sys.argv[1]))
  > d["drovan"]["adapters"][0]["faults"] = json.loads(sys.argv[2])
  > json.dump(d, open(sys.argv[1], "w"))
  > PY
  > }
  $ cli() { ubocli-emu "$@" 2>/dev/null | grep -v -e '^Stat:' -e '^$' | tail -n +5; }

The default machine: DVN0 holds a mirror over its first two drives
(container 0). The driver fails one INQUIRY (18) of the first build: the
adapter list ends with that error after the rows it read, and an open says
the same:

  $ fault '[{"type": "ioctl", "errno": "EIO", "opcode": 18, "skip": 1, "count": 1}]'
  $ cli 'controller list'
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  ubo0               UBO-2200S              read/write         No
  ubo1               RX-110 (OEM3)          read/write         No
  Command Error: <The driver cannot execute the requested IOCTL.>
  $ fault '[{"type": "ioctl", "errno": "EIO", "opcode": 18, "skip": 1, "count": 1}]'
  $ cli 'open DVN0 : controller list'
  Executing: open "DVN0" 
  Command Error: <The driver cannot execute the requested IOCTL.>
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  ubo0               UBO-2200S              read/write         No
  ubo1               RX-110 (OEM3)          read/write         No
  DVN0               Drovan Q-1420SA        read/write         No

A volume is made on the third drive, and the driver fails the read of the
tree after it: built once more, the tree names the new container, and the
next command lists it.

  $ cp default.json "$UBO_EMU_ROOT/scenario.json"
  $ fault '[{"type": "ioctl", "errno": "EIO", "opcode": 18, "skip": 6, "count": 1, "thread": "main"}]'
  $ cli 'open DVN0 : container create volume ((0,2,0),10G) : container list'
  Executing: open "DVN0" 
  Executing: container create volume ((BUS=0,ID=2,LUN=0),10,737,418,240 ) 
  Container 1 created
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror 74.3GB            None    0:00:0 64.0KB:74.3GB 
   mirror                                0:01:0 64.0KB:74.3GB 
   1    Volume 74.5GB            None    0:02:0 64.0KB:74.5GB 

A machine of a mirror (drives 0 and 1, being verified) and a single drive
(drive 2). A request of the open's build is answered with CHECK CONDITION,
HARDWARE ERROR: the open fails with it, rather than number the single drive
as container 0, and nothing is deleted.

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"drovan": {"adapters": [{"driver": "moskev", "host": 3, "channels": [
  >    {"type": "sata", "ports": 4, "devices": [
  >      {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000},
  >      {"id": 2, "capacity": 1000000}, {"id": 3, "capacity": 1000000}]}],
  >   "arrays": [
  >    {"raid": "raid1", "unique_id": 77, "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 500000},
  >                 {"channel": 0, "id": 1, "blocks": 500000}],
  >     "task": {"kind": "verify", "total": 1000, "done": 250}},
  >    {"raid": "single", "members": [{"channel": 0, "id": 2}]}]}]}}
  > JSON
  $ fault '[{"type": "status", "status": 2, "key": 4, "asc": 68, "thread": "main", "skip": 17, "count": 1}]'
  $ cli 'open DVN0 : container delete 0'
  Executing: open "DVN0" 
  Command Error: <General failure: The requested function failed.>
  Executing: container delete 0 
  Command Error: <Adapter must be opened before this command is used.>
  $ cli 'open DVN0 : container list'
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 

One failed request at a time, counted over the session's own requests
(K from 0; "thread": "main" keeps the event thread's polls out of the
count), on a held clock. The machines: a mirror being verified beside a
single drive, the same without the verify, a mirror beside a large free
drive, and a mirror with its dedicated spare. The first request of a build
(K 0 for the open, K 31, 42 and 24 for the build after a create or a
delete) failed once: the adapter answers when asked again, so it is there
and the failure is a read it did not give. The open fails with that error
and `controller list` ends with it; after a change, the session builds the
tree again and goes on: the created container is said, and the next
listing shows what the adapter holds. The reads of a label's metadata (the
spare's at K 28, the members' at K 30 and 32) answered with HARDWARE ERROR:
the label is not written to that drive, and the command says so.

  $ cat > machines.py <<'PY'
  > import json, sys
  > drives = lambda n, cap: [{"id": i, "capacity": cap} for i in range(n)]
  > mirror = {"raid": "raid1", "unique_id": 77, "name": "mirror",
  >           "members": [{"channel": 0, "id": 0, "blocks": 500000},
  >                       {"channel": 0, "id": 1, "blocks": 500000}]}
  > verified = dict(mirror, task={"kind": "verify", "total": 100, "done": 25})
  > single = {"raid": "single", "unique_id": 78, "name": "single",
  >           "members": [{"channel": 0, "id": 2, "blocks": 500000}]}
  > spare = {"raid": "spare", "members": [{"channel": 0, "id": 2}], "for": 0}
  > machines = {"drovan": (drives(4, 1000000), [verified, single]),
  >             "pair": (drives(4, 1000000), [mirror, single]),
  >             "free": (drives(3, 30000000), [mirror]),
  >             "label": (drives(3, 1000000), [mirror, spare])}
  > kinds = {"eio": {"type": "ioctl", "errno": "EIO"},
  >          "status": {"type": "status", "status": 2, "key": 4, "asc": 68}}
  > for n, row in enumerate(open(sys.argv[1])):
  >     machine, kind, k = row.split()[:3]
  >     devices, arrays = machines[machine]
  >     fault = dict(kinds[kind], thread="main", skip=int(k), count=1)
  >     adapter = {"driver": "moskev", "host": 3, "arrays": arrays, "faults": [fault],
  >                "channels": [{"type": "sata", "ports": 4, "devices": devices}]}
  >     json.dump({"host": {"time": 1000000000, "clock": "held"},
  >                "drovan": {"adapters": [adapter]}}, open("row-%d.json" % n, "w"))
  > PY
  $ cat > rows <<'EOF'
  > drovan eio 0 open DVN0 : disk list
  > drovan eio 0 controller list
  > drovan eio 31 open DVN0 : container create volume ((0,3))
  > pair eio 42 open DVN0 : container delete 0 : controller list
  > free eio 24 open DVN0 : container create volume ((0,2,0),10G) : container list
  > label status 28 open DVN0 : container set label 0 Other
  > label status 30 open DVN0 : container set label 0 Other
  > label status 32 open DVN0 : container set label 0 Other
  > EOF
  $ "${PYTHON:-python3}" machines.py rows
  $ n=0; while read -r machine kind k command; do
  >   echo "## $machine $kind K=$k"
  >   cp row-$n.json "$UBO_EMU_ROOT/scenario.json"
  >   cli "$command"
  >   n=$((n + 1))
  > done < rows
  ## drovan eio K=0
  Executing: open "DVN0" 
  Command Error: <The driver cannot execute the requested IOCTL.>
  Executing: disk list 
  Command Error: <Adapter must be opened before this command is used.>
  ## drovan eio K=0
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  Command Error: <The driver cannot execute the requested IOCTL.>
  ## drovan eio K=31
  Executing: open "DVN0" 
  Executing: container create volume (BUS=0,ID=3) 
  Container 2 created
  ## pair eio K=42
  Executing: open "DVN0" 
  Executing: container delete 0 
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  DVN0               Drovan Q-1420SA        read/write         No
  ## free eio K=24
  Executing: open "DVN0" 
  Executing: container create volume ((BUS=0,ID=2,LUN=0),10,737,418,240 ) 
  Container 1 created
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume 14.3GB            None    0:02:0 64.0KB:14.3GB 
  ## label status K=28
  Executing: open "DVN0" 
  Executing: container set label 0 "Other" 
  Command Error: <General failure: The requested function failed.>
  ## label status K=30
  Executing: open "DVN0" 
  Executing: container set label 0 "Other" 
  Command Error: <General failure: The requested function failed.>
  ## label status K=32
  Executing: open "DVN0" 
  Executing: container set label 0 "Other" 
  Command Error: <General failure: The requested function failed.>
