A failing drive or adapter takes down only what it holds. Each Drovan
adapter's tree knows whether it is whole: an adapter whose own reads all
succeeded is listed, opens and acts whatever another adapter answers; one
whose reads that decide its arrays, their members and their numbers failed
answers that read's error. A read of a mere detail that a drive answers
with a failure status gives the detail's default. A change that already
acted when a later step failed says what it made, and the next command of
the session lists what the drives hold, as the next process does.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" 2>/dev/null | grep -v -e '^Stat:' -e '^$' | tail -n +5; }
  $ with() {
  >   rm -rf "$UBO_EMU_ROOT" && mkdir -p "$UBO_EMU_ROOT"
  >   "${PYTHON:-python3}" - "$1" "$2" "$UBO_EMU_ROOT/scenario.json" <<'PY'
  > import json, sys
  > d = json.load(open(sys.argv[1]))
  > for n, faults in enumerate(json.loads(sys.argv[2])):
  >     d["drovan"]["adapters"][n]["faults"] = faults
  > json.dump(d, open(sys.argv[3], "w"))
  > PY
  > }
  $ unfault() {
  >   "${PYTHON:-python3}" - "$UBO_EMU_ROOT/scenario.json" <<'PY'
  > import json, sys
  > d = json.load(open(sys.argv[1]))
  > for a in d["drovan"]["adapters"]:
  >     a["faults"] = []
  > json.dump(d, open(sys.argv[1], "w"))
  > PY
  > }

Two adapters: DVN0 (SCSI host 2) holds a mirror over its first two drives,
DVN1 (host 3) a single-drive volume. The metadata reads of DVN1's drive are
answered with HARDWARE ERROR, every time: DVN1 is not listed and does not
open, with that error; DVN0 is listed, opens, lists its mirror and makes a
volume.

  $ cat > two.json <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "drovan": {"adapters": [
  >   {"driver": "moskev", "host": 2,
  >    "channels": [{"type": "sata", "ports": 4, "devices": [
  >      {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000},
  >      {"id": 2, "capacity": 1000000}]}],
  >    "arrays": [{"raid": "raid1", "unique_id": 77, "name": "mirror",
  >      "members": [{"channel": 0, "id": 0, "blocks": 500000},
  >                  {"channel": 0, "id": 1, "blocks": 500000}]}]},
  >   {"driver": "moskev", "host": 3,
  >    "channels": [{"type": "sata", "ports": 4, "devices": [
  >      {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000}]}],
  >    "arrays": [{"raid": "single", "unique_id": 78, "name": "single",
  >      "members": [{"channel": 0, "id": 0, "blocks": 500000}]}]}]}}
  > JSON
  $ with two.json '[[], [{"type": "status", "status": 2, "key": 4, "asc": 68, "opcode": 152}]]'
  $ cli 'controller list : open DVN0 : container list : container create volume ((0,2)) : open DVN1'
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  DVN0               Drovan Q-1420SA        read/write         No
  Command Error: <General failure: The requested function failed.>
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
  Executing: container create volume (BUS=0,ID=2) 
  Container 1 created
  Executing: open "DVN1" 
  Command Error: <General failure: The requested function failed.>
  $ cli 'open DVN0 : container list'
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 

READ of block 0 answered HARDWARE ERROR on DVN1 reads a detail (no
partition table there): both adapters are listed.

  $ with two.json '[[], [{"type": "status", "status": 2, "key": 4, "asc": 68, "opcode": 40}]]'
  $ cli 'controller list : open DVN1 : container list'
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  DVN0               Drovan Q-1420SA        read/write         No
  DVN1               Drovan Q-1420SA        read/write         No
  Executing: open "DVN1" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  488MB            None    0:00:0 64.0KB: 488MB 
   single

Detail reads answered with a failure status, every time: READ of block 0
(MEDIUM ERROR: no partition table there), the host's name of an array (NOT
READY: no name), and the identity INQUIRY of a drive whose vendor asks for
one (the third INQUIRY: the adapter's and the drive's own come first; the
serial number stays "none"). The arrays are listed as without them, in the
session and in the next process.

  $ cat > ibm.json <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "drovan": {"adapters": [{"driver": "moskev", "host": 3,
  >   "channels": [{"type": "sata", "ports": 4, "devices": [
  >     {"id": 0, "capacity": 1000000, "vendor": "IBM"}, {"id": 1, "capacity": 1000000},
  >     {"id": 2, "capacity": 1000000}]}],
  >   "arrays": [{"raid": "raid1", "unique_id": 77, "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 500000},
  >                 {"channel": 0, "id": 1, "blocks": 500000}]},
  >    {"raid": "single", "unique_id": 78, "name": "single",
  >     "members": [{"channel": 0, "id": 2, "blocks": 500000}]}]}]}}
  > JSON
  $ for fault in '{"type": "status", "status": 2, "key": 3, "asc": 17, "opcode": 40}' \
  >              '{"type": "status", "status": 2, "key": 2, "asc": 4, "opcode": 238}' \
  >              '{"type": "status", "status": 2, "key": 4, "asc": 68, "opcode": 18, "skip": 2, "count": 1, "thread": "main"}'; do
  >   with ibm.json "[[$fault]]"
  >   cli 'open DVN0 : container list' > session
  >   cli 'open DVN0 : container list' | diff session - && cat session
  > done
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single

A create whose later step fails keeps what it made and says so, with its
number, or -1 when no whole tree could be read to number it; the session's
next listing and the next process's show it, so that whoever retries
knows it is there.

The default machine (a mirror over drives 0 and 1, drive 3 a global spare):
every INQUIRY after the sixth fails, whichever thread sends it, so no tree
holds the new volume. The event thread builds again, at its next step, a
tree that a failed read left incomplete, and its steps come every few
milliseconds: its 5 s pace runs on the program's own clock, which its
sleeps move at once, the machine's clock held or not. It sends no INQUIRY
before the create's build (the tree is whole until then), so the six that
answer are the open's five and the create's first; after them its builds
fail as the session's do.

  $ rm -rf "$UBO_EMU_ROOT" && mkdir -p "$UBO_EMU_ROOT"
  $ ubocli-emu 'controller list' > /dev/null 2>&1
  [1]
  $ "${PYTHON:-python3}" - "$UBO_EMU_ROOT/scenario.json" default.json <<'PY'
  > import json, sys
  > d = json.load(open(sys.argv[1]))
  > d.setdefault("host", {}).update(time=1000000000, clock="held")
  > json.dump(d, open(sys.argv[2], "w"))
  > PY
  $ with default.json '[[{"type": "ioctl", "errno": "EIO", "opcode": 18, "skip": 6}]]'
  $ cli 'open DVN0 : container create volume ((0,2,0),10G) : container list'
  Executing: open "DVN0" 
  Executing: container create volume ((BUS=0,ID=2,LUN=0),10,737,418,240 ) 
  Container -1 created
  Command Error: <The driver cannot execute the requested IOCTL.>
  Executing: container list 
  Command Error: <The driver cannot execute the requested IOCTL.>

The same in one session, where the event thread's build comes between the
create and the listing: the session waits until the event thread has sent
its first INQUIRY (the trace's first INQUIRY to the adapter that is not the
session's own), and the listing, which waits for that build to end, still
finds no tree that holds the new volume.

  $ with default.json '[[{"type": "ioctl", "errno": "EIO", "opcode": 18, "skip": 6}]]'
  $ mkfifo in18
  $ UBO_EMU_TRACE=bytes ubocli-emu -s < in18 > out18 2> trace18 &
  $ exec 3> in18
  $ echo 'open DVN0' >&3; wait_for_text out18 'DVN0> '
  $ echo 'container create volume ((0,2,0),10G)' >&3; wait_for_text out18 'DVN0> ' 2
  $ wait_for_text trace18 'opcode 0x12 to 00 01 -> '
  $ printf '%s\n' 'container list' 'close' 'exit' >&3; exec 3>&-; wait
  $ sed -n '/Executing: container create/,/Executing: close/p' out18 | grep -v -e '^Stat:' -e '^$' -e '> $'
  Executing: container create volume ((BUS=0,ID=2,LUN=0),10,737,418,240 ) 
  Container -1 created
  Command Error: <The driver cannot execute the requested IOCTL.>
  Executing: container list 
  Command Error: <The driver cannot execute the requested IOCTL.>
  Executing: close 
  $ unfault; cli 'open DVN0 : container list'
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror 74.3GB            None    0:00:0 64.0KB:74.3GB 
   mirror                                0:01:0 64.0KB:74.3GB 
   1    Volume 74.5GB            None    0:02:0 64.0KB:74.5GB 

The first request of the tree's build after the create (90) fails twice:
the adapter answered before, so it is not taken as absent; the listing
builds its tree again.

  $ with default.json '[[{"type": "ioctl", "errno": "EIO", "opcode": 90, "skip": 8, "count": 2, "thread": "main"}]]'
  $ cli 'open DVN0 : container create volume ((0,2,0),10G) : container list'
  Executing: open "DVN0" 
  Executing: container create volume ((BUS=0,ID=2,LUN=0),10,737,418,240 ) 
  Container -1 created
  Command Error: <The driver cannot execute the requested IOCTL.>
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror 74.3GB            None    0:00:0 64.0KB:74.3GB 
   mirror                                0:01:0 64.0KB:74.3GB 
   1    Volume 74.5GB            None    0:02:0 64.0KB:74.5GB 
  $ cli 'open DVN0 : container list'
  Executing: open "DVN0" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror 74.3GB            None    0:00:0 64.0KB:74.3GB 
   mirror                                0:01:0 64.0KB:74.3GB 
   1    Volume 74.5GB            None    0:02:0 64.0KB:74.5GB 

The same in one session, where the event thread builds the tree again
before the listing: the session waits until the event thread's build has
sent its first request (the trace's first request to the adapter that is
not the session's own), so the listing, which waits for that build to end,
finds the tree whole and must still give the new volume its number.

  $ with default.json '[[{"type": "ioctl", "errno": "EIO", "opcode": 90, "skip": 8, "count": 2, "thread": "main"}]]'
  $ "${PYTHON:-python3}" - "$UBO_EMU_ROOT/scenario.json" <<'PY'
  > import json, sys
  > d = json.load(open(sys.argv[1]))
  > d.setdefault("host", {}).update(time=1000000000, clock="held")
  > json.dump(d, open(sys.argv[1], "w"))
  > PY
  $ mkfifo in90
  $ UBO_EMU_TRACE=bytes ubocli-emu -s < in90 > out90 2> trace90 &
  $ exec 3> in90
  $ echo 'open DVN0' >&3; wait_for_text out90 'DVN0> '
  $ echo 'container create volume ((0,2,0),10G)' >&3; wait_for_text out90 'DVN0> ' 2
  $ "${PYTHON:-python3}" "$TESTDIR/../../tools/emu_clock.py" "$UBO_EMU_ROOT" 10
  $ wait_for_text trace90 'opcode 0x5A to 00 -> ok'
  $ printf '%s\n' 'container list' 'close' 'exit' >&3; exec 3>&-; wait
  $ sed -n '/Executing: container create/,/Executing: close/p' out90 | grep -v -e '^Stat:' -e '^$' -e '> $'
  Executing: container create volume ((BUS=0,ID=2,LUN=0),10,737,418,240 ) 
  Container -1 created
  Command Error: <The driver cannot execute the requested IOCTL.>
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror 74.3GB            None    0:00:0 64.0KB:74.3GB 
   mirror                                0:01:0 64.0KB:74.3GB 
   1    Volume 74.5GB            None    0:02:0 64.0KB:74.5GB 
  Executing: close 

A stripe over two free drives whose array definition (188) or drive cache
setting (76) fails once the logical drive is defined:

  $ cat > free.json <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "drovan": {"adapters": [{"driver": "moskev", "host": 3,
  >   "channels": [{"type": "sata", "ports": 4, "devices": [
  >     {"id": 0, "capacity": 30000000}, {"id": 1, "capacity": 30000000},
  >     {"id": 2, "capacity": 30000000}, {"id": 3, "capacity": 30000000}]}],
  >   "arrays": [{"raid": "raid1", "unique_id": 77, "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 500000},
  >                 {"channel": 0, "id": 1, "blocks": 500000}]}]}]}}
  > JSON
  $ for opcode in 188 76; do
  >   with free.json "[[{\"type\": \"ioctl\", \"errno\": \"EIO\", \"opcode\": $opcode, \"count\": 1, \"thread\": \"main\"}]]"
  >   cli 'open DVN0 : container create stripe ((0,2,0),10G) (0,3,0) : container list'
  >   cli 'open DVN0 : container list' | tail -n +2
  > done
  Executing: open "DVN0" 
  Executing: container create stripe ((BUS=0,ID=2,LUN=0),10,737,418,240 ) (BUS=0,ID=3,LUN=0) 
  Container 1 created
  Command Error: <The driver cannot execute the requested IOCTL.>
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Stripe 20.0GB       64KB None    0:02:0 64.0KB:10.0GB 
                                         0:03:0 64.0KB:10.0GB 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Stripe 20.0GB       64KB None    0:02:0 64.0KB:10.0GB 
                                         0:03:0 64.0KB:10.0GB 
  Executing: open "DVN0" 
  Executing: container create stripe ((BUS=0,ID=2,LUN=0),10,737,418,240 ) (BUS=0,ID=3,LUN=0) 
  Container 1 created
  Command Error: <The driver cannot execute the requested IOCTL.>
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Stripe 20.0GB       64KB None    0:02:0 64.0KB:10.0GB 
                                         0:03:0 64.0KB:10.0GB 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Stripe 20.0GB       64KB None    0:02:0 64.0KB:10.0GB 
                                         0:03:0 64.0KB:10.0GB 

A change that fails after its first writes: the label whose unblock (160,
the second of its two) fails is on the drives; the delete of the mirror
whose last step (187) fails has wiped its members; the delete of the
single-drive volume whose last step (74) fails has wiped its name. The
session's next listing shows what the drives hold, as the next process's.

  $ cat > pair.json <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "drovan": {"adapters": [{"driver": "moskev", "host": 3,
  >   "channels": [{"type": "sata", "ports": 4, "devices": [
  >     {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000},
  >     {"id": 2, "capacity": 1000000}]}],
  >   "arrays": [{"raid": "raid1", "unique_id": 77, "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 500000},
  >                 {"channel": 0, "id": 1, "blocks": 500000}]},
  >    {"raid": "single", "unique_id": 78, "name": "single",
  >     "members": [{"channel": 0, "id": 2, "blocks": 500000}]}]}]}}
  > JSON
  $ while IFS='|' read -r fault change <&3; do
  >   with pair.json "[[$fault]]"
  >   cli "open DVN0 : $change : container list" | tee session | head -n 3
  >   tail -n +4 session > listed
  >   cli 'open DVN0 : container list' | tail -n +2 | diff listed - && cat listed
  > done 3<<'EOF'
  > {"type": "ioctl", "errno": "EIO", "opcode": 160, "skip": 1, "count": 1, "thread": "main"}|container set label 0 Other
  > {"type": "ioctl", "errno": "EIO", "opcode": 187, "count": 1, "thread": "main"}|container delete 0
  > {"type": "ioctl", "errno": "EIO", "opcode": 74, "count": 1, "thread": "main"}|container delete 1
  > EOF
  Executing: open "DVN0" 
  Executing: container set label 0 "Other" 
  Command Error: <The driver cannot execute the requested IOCTL.>
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   Other                                 0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  Executing: open "DVN0" 
  Executing: container delete 0 
  Command Error: <The driver cannot execute the requested IOCTL.>
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror mirror
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 
   single
  Executing: open "DVN0" 
  Executing: container delete 1 
  Command Error: <The driver cannot execute the requested IOCTL.>
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
   1    Volume  488MB            None    0:02:0 64.0KB: 488MB 

Three adapters (hosts 2, 3 and 4), a mirror each. The driver fails every
request to the second: the adapter list goes on past it, lists the third,
and ends with the second's error; the third opens and lists its mirror, and
the second answers its error, in this session and the next process.

  $ "${PYTHON:-python3}" - three.json <<'PY'
  > import json, sys
  > drives = [{"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000}]
  > adapters = [{"driver": "moskev", "host": h,
  >              "channels": [{"type": "sata", "ports": 4, "devices": drives}],
  >              "arrays": [{"raid": "raid1", "unique_id": 70 + h, "name": "mirror%d" % h,
  >                          "members": [{"channel": 0, "id": 0, "blocks": 500000},
  >                                      {"channel": 0, "id": 1, "blocks": 500000}]}]}
  >             for h in (2, 3, 4)]
  > json.dump({"host": {"time": 1000000000, "clock": "held"},
  >            "drovan": {"adapters": adapters}}, open(sys.argv[1], "w"))
  > PY
  $ with three.json '[[], [{"type": "ioctl", "errno": "EIO"}], []]'
  $ cli 'controller list : open DVN2 : container list : open DVN1'
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  DVN0               Drovan Q-1420SA        read/write         No
  DVN2               Drovan Q-1420SA        read/write         No
  Command Error: <The driver cannot execute the requested IOCTL.>
  Executing: open "DVN2" 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror4                               0:01:0 64.0KB: 244MB 
  Executing: open "DVN1" 
  Command Error: <The driver cannot execute the requested IOCTL.>
  $ cli 'controller list' | tail -n +2
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  DVN0               Drovan Q-1420SA        read/write         No
  DVN2               Drovan Q-1420SA        read/write         No
  Command Error: <The driver cannot execute the requested IOCTL.>

The second adapter's node does not open: it is not there, and the third
is listed all the same.

  $ with three.json '[[], [{"type": "open"}], []]'
  $ cli 'controller list : open DVN2 : open DVN1'
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  DVN0               Drovan Q-1420SA        read/write         No
  DVN2               Drovan Q-1420SA        read/write         No
  Executing: open "DVN2" 
  Executing: open "DVN1" 
  Command Error: <The requested controller does not exist.>
