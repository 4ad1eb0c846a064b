What a command changes on a Drovan adapter is there for the next program
that opens it: each row makes one change in one process and reads it back
in the same process and in a second one. The first read is shown, the second
is printed only where it differs from the first. (A task's priority, which
no command prints, is read back by a new library in the back end's unit
tests.)

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cat > machine.json <<'JSON'
  > {"drovan": {"adapters": [{"driver": "moskev", "host": 3,
  >   "channels": [{"type": "sata", "ports": 8, "devices": [
  >     {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000},
  >     {"id": 2, "capacity": 1000000}, {"id": 3, "capacity": 1000000},
  >     {"id": 4, "capacity": 1000000}, {"id": 5, "capacity": 1000000}]}],
  >   "arrays": [{"raid": "raid1", "unique_id": 77, "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 5000},
  >                 {"channel": 0, "id": 1, "blocks": 5000}]},
  >     {"raid": "raid0", "unique_id": 78, "name": "stripe",
  >     "members": [{"channel": 0, "id": 2, "blocks": 5000},
  >                 {"channel": 0, "id": 3, "blocks": 5000}]}]}]}}
  > JSON
  $ section() {
  >   awk -v c="Executing: $1" 'index($0, c) == 1 { on = 1 } /^Executing: close/ { on = 0 }
  >                             on && !/^Stat:/ && !/^$/'
  > }
  $ row() {
  >   rm -rf "$UBO_EMU_ROOT" && mkdir -p "$UBO_EMU_ROOT" && cp "${MACHINE:-machine.json}" "$UBO_EMU_ROOT/scenario.json"
  >   ${PREPARE:-true}
  >   ubocli-emu "open DVN0 : $1 : $2 : close" | section "$2" > first
  >   ubocli-emu "open DVN0 : $2 : close" | section "$2" > second
  >   cat first; diff first second && echo "(the same in the next process)"
  > }

A new label:

  $ row 'container set label 0 newlbl' 'container list'
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror 2.00MB            None    0:00:0 64.0KB:2.44MB 
   newlbl                                0:01:0 64.0KB:2.44MB 
   1    Stripe 4.00MB       64KB None    0:02:0 64.0KB:2.44MB 
   stripe                                0:03:0 64.0KB:2.44MB 
  (the same in the next process)

The stripe deleted:

  $ row 'container delete 1' 'container list'
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror 2.00MB            None    0:00:0 64.0KB:2.44MB 
   mirror                                0:01:0 64.0KB:2.44MB 
  (the same in the next process)

A label for a stripe the session creates (its metadata is the one the
library wrote when it defined the array):

  $ row 'container create stripe ((0,4)) (0,5) : container set label 2 made' 'container list'
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror 2.00MB            None    0:00:0 64.0KB:2.44MB 
   mirror                                0:01:0 64.0KB:2.44MB 
   1    Stripe 4.00MB       64KB None    0:02:0 64.0KB:2.44MB 
   stripe                                0:03:0 64.0KB:2.44MB 
   2    Stripe  976MB       64KB None    0:04:0 64.0KB: 488MB 
   made                                  0:05:0 64.0KB: 488MB 
  (the same in the next process)

Drive 5 a global spare, and a global spare set and removed again:

  $ row 'container set global_failover (0,5)' 'container show failover'
  Executing: container show failover 
  Container Scsi B:ID:L                       
  --------- ----------------------------------
   GLOBAL   0:05:0 
   MISSING 
    0       --- No Devices Assigned ---
    1       --- No Devices Assigned ---
  (the same in the next process)
  $ row 'container set global_failover (0,5) : container remove global_failover (0,5)' 'container show failover'
  Executing: container show failover 
  Container Scsi B:ID:L                       
  --------- ----------------------------------
    0       --- No Devices Assigned ---
    1       --- No Devices Assigned ---
  (the same in the next process)

The failover's assignment: drive 1 fails at the first request and the
open's failover puts the mirror's dedicated spare, drive 4, in its place
(the rebuild stands still: the adapter's tasks take no blocks). The open's
event thread runs the failover before the close ends it, and the commands
of that same run may come before it, so a read-only open and close runs
it first; the row's two processes then read what it assigned:

  $ "${PYTHON:-python3}" - machine.json <<'PY'
  > import json, sys
  > d = json.load(open(sys.argv[1]))
  > a = d["drovan"]["adapters"][0]
  > a["channels"][0]["devices"][1]["fail_after"] = 0
  > a["arrays"].append({"raid": "spare", "members": [{"channel": 0, "id": 4}], "for": 0})
  > json.dump(d, open("failing.json", "w"))
  > PY
  $ failover() { ubocli-emu 'open /readonly DVN0 : close' > /dev/null; }
  $ MACHINE=failing.json PREPARE=failover row 'container show failover' 'container list /full'
  Executing: container list /full=TRUE 
  Num          Total  Oth Chunk          Scsi   Partition                                      Creation       
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size   State   RO Lk Task    Done%  Ent Date   Time    
  ----- ------ ------ --- ------ ------- ------ ------------- ------- -- -- ------- ------ --- ------ --------
   0    Mirror 2.00MB            None    0:00:0 64.0KB:2.44MB UnProt                        0  000000 00:00:00
   mirror                                0:04:0 64.0KB:2.44MB UnProt                        1  000000 00:00:00
   1    Stripe 4.00MB       64KB None    0:02:0 64.0KB:2.44MB                               0  000000 00:00:00
   stripe                                0:03:0 64.0KB:2.44MB                               1  000000 00:00:00
  (the same in the next process)

A label given before a member fails stays with the mirror: the label is
set, then drive 1 fails at the next program's first request:

  $ rm -rf "$UBO_EMU_ROOT" && mkdir -p "$UBO_EMU_ROOT" && cp machine.json "$UBO_EMU_ROOT/scenario.json"
  $ ubocli-emu 'open DVN0 : container set label 0 newlbl : close' > /dev/null
  [1]
  $ "${PYTHON:-python3}" "$TESTDIR/../../tools/emu_drive_fail.py" "$UBO_EMU_ROOT" 1
  $ ubocli-emu 'open DVN0 : container list : close' | section 'container list'
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror 2.00MB            None    0:00:0 64.0KB:2.44MB 
   newlbl                                0:01:0 64.0KB!2.44MB 
   1    Stripe 4.00MB       64KB None    0:02:0 64.0KB:2.44MB 
   stripe                                0:03:0 64.0KB:2.44MB 
