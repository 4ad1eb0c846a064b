The container, spare and device commands on a Drovan adapter: what the
adapter does, and what it refuses with the texts of the statuses.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }

Six SATA drives: a mirror over 4 and 5 whose drives have both failed, and
the others free:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"drovan": {"adapters": [{"driver": "moskev", "host": 3,
  >   "channels": [{"type": "sata", "ports": 8, "devices": [
  >     {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000},
  >     {"id": 2, "capacity": 1000000}, {"id": 3, "capacity": 1000000},
  >     {"id": 4, "capacity": 1000000}, {"id": 5, "capacity": 1000000}]}],
  >   "arrays": [{"raid": "raid1", "unique_id": 77, "name": "gone", "status": 1,
  >     "members": [{"channel": 0, "id": 4, "blocks": 500000, "state": "failed"},
  >                 {"channel": 0, "id": 5, "blocks": 500000, "state": "failed"}]}]}]}}
  > JSON

A chunk size the adapter does not know is refused; a stripe with the
default chunk of 64 KB and a single-drive volume take the next free
numbers; the dead mirror is listed unconfigured:

  $ cli 'open DVN0 : container create stripe /chunk_size=12 ((0,2)) (0,3) : container create stripe ((0,0)) (0,1) : container create volume ((0,3)) : container list : close'
  
  Executing: open "DVN0" 
  
  
  Executing: container create stripe /chunk_size=12  (BUS=0,ID=2) (BUS=0,ID=3) 
  Command Error: <The specified chunk or stripe size is invalid.>
  
  
  Executing: container create stripe (BUS=0,ID=0) (BUS=0,ID=1) 
  Container 1 created
  
  Executing: container create volume (BUS=0,ID=3) 
  Container 2 created
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            UnCfged 0:04:0 64.0KB! 244MB 
   gone                                  0:05:0 64.0KB! 244MB 
  
   1    Stripe  976MB       64KB None    0:00:0 64.0KB: 488MB 
                                         0:01:0 64.0KB: 488MB 
  
   2    Volume  488MB            None    0:03:0 64.0KB: 488MB 
  
  
  
  Executing: close 
  
  [1]

The I/O delay is a percentage, lock and the unconditional clear are not
Drovan actions, a clear starts the adapter's initialisation:

  $ cli 'open DVN0 : container set io_delay 1 101 : container lock 1 : container clear /unconditional=TRUE 1 : container clear 1 : task list : close'
  
  Executing: open "DVN0" 
  
  
  Executing: container set io_delay 1 101  
  Command Error: <The time requested for the I/O delay for a container is too long.>
  
  
  Executing: container lock 1 
  Command Error: <The specified operation was not valid for this function.>
  
  
  Executing: container clear /unconditional=TRUE 1 
  Command Error: <The specified operation was not valid for this function.>
  
  
  Executing: container clear 1 
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
    101   Clear     0.0%      1      RUN   00000000  00000000 
  
  
  Executing: close 
  
  [1]

A global spare is a drive of the GLOBAL line:

  $ cli 'open DVN0 : container set global_failover (0,2) : container show failover : close'
  
  Executing: open "DVN0" 
  
  
  Executing: container set global_failover (BUS=0,ID=2) 
  
  
  Executing: container show failover 
  
  Container Scsi B:ID:L                       
  --------- ----------------------------------
   GLOBAL   0:02:0 
   MISSING 
    0       --- No Devices Assigned ---
    1       --- No Devices Assigned ---
    2       --- No Devices Assigned ---
  
  
  Executing: close 
  
  [1]

What the adapter does not serve: enclosures, blinking a drive, and spares
dedicated to one container:

  $ cli 'open DVN0 : enclosure show status : disk blink (0,1) 5 : container set failover 1 (0,2) : container set failover /unconditional=TRUE 1 (0,2) : container remove failover 1 (0,2) : close'
  
  Executing: open "DVN0" 
  
  
  Executing: enclosure show status 
  Command Error: <The function specified is not supported for this controller.>
  
  
  Executing: disk blink (BUS=0,ID=1) 5  
  Command Error: <The function specified is not supported for this controller.>
  
  
  Executing: container set failover 1 (BUS=0,ID=2) 
  Command Error: <The function specified is not supported for this controller.>
  
  
  Executing: container set failover /unconditional=TRUE 1 (BUS=0,ID=2) 
  Command Error: <The function specified is not supported for this controller.>
  
  
  Executing: container remove failover 1 (BUS=0,ID=2) 
  Command Error: <The function specified is not supported for this controller.>
  
  
  Executing: close 
  
  [1]

Nor does it keep disk sets (the commands of cluster hosts, offered here
with clusterforall):

  $ ubocli-emu clusterforall 'open DVN0 : disk_set list' | tail -n +10
  Executing: disk_set list 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  
  Command Error: <The function specified is not supported for this controller.>
  

A deletion is seen by the next process:

  $ cli 'open DVN0 : container delete 2 : close' > /dev/null
  [1]
  $ cli 'open DVN0 : container list : close'
  
  Executing: open "DVN0" 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            UnCfged 0:04:0 64.0KB! 244MB 
   gone                                  0:05:0 64.0KB! 244MB 
  
   1    Stripe  976MB       64KB None    0:00:0 64.0KB: 488MB 
                                         0:01:0 64.0KB: 488MB 
  
  
  
  Executing: close 
  
  [1]

The adapter numbers its drives across its channels: disk initialisation
and the global spare functions find a drive by its target, whatever bus
is named. On the default machine drive 0 is a mirror's (31) and drive 3
the global spare:

  $ rm -rf "$UBO_EMU_ROOT" && mkdir -p "$UBO_EMU_ROOT"
  $ cli 'open DVN0 : disk initialize (1,0,0) : container remove global_failover (1,3) : container show failover : close' | grep -v '^$'
  Executing: open "DVN0" 
  Executing: disk initialize (BUS=1,ID=0,LUN=0) 
  Command Error: <The function specified is not supported for this controller.>
  Executing: container remove global_failover (BUS=1,ID=3) 
  Executing: container show failover 
  Container Scsi B:ID:L                       
  --------- ----------------------------------
    0       --- No Devices Assigned ---
  Executing: close 

A spare dedicated to the mirror ("for": 0) serves the library's own
failover only: the failover list names every spare of the adapter on its
GLOBAL line, the dedicated one too, and no container has spares of its own:

  $ rm -rf "$UBO_EMU_ROOT" && mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"drovan": {"adapters": [{"driver": "moskev", "host": 3,
  >   "channels": [{"type": "sata", "ports": 8, "devices": [
  >     {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000},
  >     {"id": 2, "capacity": 1000000}]}],
  >   "arrays": [{"raid": "raid1", "unique_id": 77, "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 5000},
  >                 {"channel": 0, "id": 1, "blocks": 5000}]},
  >     {"raid": "spare", "members": [{"channel": 0, "id": 2}], "for": 0}]}]}}
  > JSON
  $ cp "$UBO_EMU_ROOT/scenario.json" given.json
  $ cli 'open /readonly DVN0 : container show failover : close' | grep -v '^$'
  Executing: open /readonly=TRUE "DVN0" 
  Executing: container show failover 
  Container Scsi B:ID:L                       
  --------- ----------------------------------
   GLOBAL   0:02:0 
   MISSING 
    0       --- No Devices Assigned ---
  Executing: close 

A spare that names a drive the adapter does not have makes the scenario
unusable: the emulator says so in one line and leaves the file as it was:

  $ sed 's/"id": 2}], "for"/"id": 5}], "for"/' given.json > "$UBO_EMU_ROOT/scenario.json"
  $ cp "$UBO_EMU_ROOT/scenario.json" given.json
  $ ubocli-emu 'open DVN0'; echo "status $?"
  ubo-emu: */ubo/scenario.json: drovan.adapters[0].arrays[1].members[0]: no device 5 on channel 0 (glob)
  status 1
  $ cmp given.json "$UBO_EMU_ROOT/scenario.json"

An array described without a "unique_id" has the id the adapter gives it
(256 and up, by its place in the list) in its images as well: its
dedicated spare leaves as any other:

  $ rm -rf "$UBO_EMU_ROOT" && mkdir -p "$UBO_EMU_ROOT"
  $ sed 's/"id": 5}], "for"/"id": 2}], "for"/; s/"unique_id": 77, //' given.json > "$UBO_EMU_ROOT/scenario.json"
  $ cli 'open DVN0 : container remove global_failover (0,2) : container show failover : close' | grep -v '^$'
  Executing: open "DVN0" 
  Executing: container remove global_failover (BUS=0,ID=2) 
  Executing: container show failover 
  Container Scsi B:ID:L                       
  --------- ----------------------------------
    0       --- No Devices Assigned ---
  Executing: close 

And it keeps that id when an entry before it leaves: a stripe before the
mirror is deleted in one run; in the next the mirror's drive 1 fails and
the failover (which the open's event thread runs, before the close ends
it) puts the mirror's dedicated spare in its place, as a third run shows:

  $ rm -rf "$UBO_EMU_ROOT" && mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"drovan": {"adapters": [{"driver": "moskev", "host": 3,
  >   "channels": [{"type": "sata", "ports": 8, "devices": [
  >     {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000},
  >     {"id": 2, "capacity": 1000000}, {"id": 3, "capacity": 1000000}]}],
  >   "arrays": [{"raid": "raid0", "name": "stripe",
  >     "members": [{"channel": 0, "id": 3, "blocks": 5000}]},
  >     {"raid": "raid1", "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 5000},
  >                 {"channel": 0, "id": 1, "blocks": 5000}]},
  >     {"raid": "spare", "members": [{"channel": 0, "id": 2}], "for": 1}]}]}}
  > JSON
  $ cli 'open DVN0 : container delete /always 0 : close' | grep 'Error'
  [1]
  $ "${PYTHON:-python3}" "$TESTDIR/../../tools/emu_drive_fail.py" "$UBO_EMU_ROOT" 1
  $ cli 'open /readonly DVN0 : close' > /dev/null
  [1]
  $ cli 'open /readonly DVN0 : container list : close' | grep -A1 'Mirror'
   0    Mirror 2.00MB            None    0:00:0 64.0KB:2.44MB 
   mirror                                0:02:0 64.0KB:2.44MB 
