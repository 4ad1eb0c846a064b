The disk commands that change a drive or the interpreter's notion of one:
the default device, SMART settings, initialisation, taking a drive down and
up again, zeroing and verifying (adapter tasks the command may wait for)
and blinking a drive's light.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }

On the default machine every disk is initialized already: a second
initialisation needs /always:

  $ cli 'open ubo0 : disk initialize (1,0) : disk initialize /always (1,0) : disk list (1,0)'
  
  Executing: open "ubo0" 
  
  
  Executing: disk initialize (BUS=1,ID=0) 
  Command Error: <The specified disk is already initialized for container usage, and no override was requested.>
  
  
  Executing: disk initialize /always=TRUE (BUS=1,ID=0) 
  
  
  Executing: disk list (BUS=1,ID=0) 
  
  B:ID:L  Device Type     Blocks    Bytes/Block Usage            Shared Rate
  ------  --------------  --------- ----------- ---------------- ------ ----
  1:00:0   Disk            143374744 512         Initialized      NO     160 
  
  [1]

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >             {"bus": 0, "target": 1, "capacity": 2097280, "initialized": false},
  >             {"bus": 0, "target": 2, "capacity": 2097280,
  >              "smart_page": {"mrie": 4, "logerr": true, "perf": true, "report_count": 5},
  >              "smart_fixed": {"perf": true}},
  >             {"bus": 0, "target": 3, "capacity": 2097280, "smart": false}],
  >   "scsi_devices": [{"bus": 0, "target": 5, "type": "processor"}],
  >   "containers": [{"number": 0, "type": "volume", "members": [{"disk": 0, "size": 204800}]}]
  > }]}}
  > JSON
  $ smart() {
  >   "${PYTHON:-python3}" - "$UBO_EMU_ROOT/scenario.json" "$1" <<'PY'
  > import json, sys
  > print(json.load(open(sys.argv[1]))["ubo"]["adapters"][0]["disks"][int(sys.argv[2])].get("smart_page"))
  > PY
  > }

The default device: only a disk can become it, and with no adapter open
any device is kept unchecked:

  $ cli 'open ubo0 : disk set default (0,2) : disk set default (0,5) : disk show default'
  
  Executing: open "ubo0" 
  
  
  Executing: disk set default (BUS=0,ID=2) 
  
  
  Executing: disk set default (BUS=0,ID=5) 
  Command Error: <One or more of the specified storage devices is either invalid or does not exist. >
  
  
  Executing: disk show default 
  
  Default Scsi: (BUS=0,ID=2,LUN=0)
  
  [1]
  $ cli 'disk set default (3,9) : disk show default'
  
  Executing: disk set default (BUS=3,ID=9) 
  
  
  Executing: disk show default 
  
  Default Scsi: (BUS=3,ID=9,LUN=0)
  
  [1]

disk set smart without a device walks every device. A field the drive
cannot change leaves the others set; a switch not given keeps the drive's
value:

  $ cli 'open ubo0 : disk set smart'
  
  Executing: open "ubo0" 
  
  
  Executing: disk set smart 
  SMART parameters on disk (0,00,0) were successfully set.
  SMART parameters on disk (0,01,0) were successfully set.
  SMART parameters on disk (0,02,0) were successfully set.
  Disk (0,03,0) does not support SMART error detection.
  Disk (0,05,0) does not support SMART error detection.
  
  [1]
  $ cli 'open ubo0 : disk set smart /logerr=FALSE (0,1) : disk set smart /enable_exceptions=FALSE /report_count=9 (0,1) : disk set smart /perf=FALSE (0,2)'
  
  Executing: open "ubo0" 
  
  
  Executing: disk set smart /logerr=FALSE (BUS=0,ID=1) 
  SMART parameters on disk (0,01,0) were successfully set.
  
  
  Executing: disk set smart /enable_exceptions=FALSE /report_count=9  (BUS=0,ID=1) 
  SMART parameters on disk (0,01,0) were successfully set.
  
  
  Executing: disk set smart /perf=FALSE (BUS=0,ID=2) 
  One or more SMART fields on disk (0,02,0) were not set.
  
  [1]
  $ smart 1
  {'perf': False, 'dexcpt': True, 'test': False, 'logerr': False, 'mrie': 6, 'interval': 6000, 'report_count': 9}
  $ smart 2
  {'perf': True, 'dexcpt': False, 'test': False, 'logerr': True, 'mrie': 4, 'interval': 6000, 'report_count': 5}

A SMART report needs the drive's MRIE to be 6:

  $ cli 'open ubo0 : disk set smart /update (0,2) : disk set smart /update /clear (0,0)'
  
  Executing: open "ubo0" 
  
  
  Executing: disk set smart /update=TRUE (BUS=0,ID=2) 
  Command Error: <The specified operation cannot be accomplished because the S.M.A.R.T. device is not set to an MRIE of 6.>
  
  
  Executing: disk set smart /update=TRUE /clear=TRUE (BUS=0,ID=0) 
  SMART parameters on disk (0,00,0) were successfully set.
  
  [1]

Zeroing exists where the host OS lets it (clusterforall here). An
initialized disk needs /always; /wait given at all waits for the task,
while disk verify waits only for /wait=TRUE (its progress depends on the
emulated clock):

  $ cli clusterforall 'open ubo0 : disk zero (0,2) : disk zero /always /wait=FALSE (0,2) : task list : disk verify /wait=FALSE (0,1) : task list' | sed 's/[0-9][0-9.]*%/N%/'
  
  Executing: open "ubo0" 
  
  
  Executing: disk zero (BUS=0,ID=2) 
  Command Error: <The specified disk is already initialized for container usage, and no override was requested.>
  
  
  Executing: disk zero /always=TRUE /wait=FALSE (BUS=0,ID=2) 
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
  
  No tasks currently running on controller
  
  
  Executing: disk verify /wait=FALSE (BUS=0,ID=1) 
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
      2   Verify    N%             RUN   00000000  00000000 
  

A drive whose containers would be left without it is taken down only with
/always:

  $ cli 'open ubo0 : disk kill (0,0) : disk kill /always (0,0) : disk enable (0,0)'
  
  Executing: open "ubo0" 
  
  
  Executing: disk kill (BUS=0,ID=0) 
  Command Error: <The requested operation could not be done because there are active containers currently using that disk.>
  
  
  Executing: disk kill /always=TRUE (BUS=0,ID=0) 
  
  
  Executing: disk enable (BUS=0,ID=0) 
  
  [1]

Blinking the light; a drive that is not there is refused:

  $ cli 'open ubo0 : disk blink /wait (0,1) 2 : disk blink (0,1) 0 : disk blink (0,9) 5'
  
  Executing: open "ubo0" 
  
  
  Executing: disk blink /wait=TRUE (BUS=0,ID=1) 2  
  
  
  Executing: disk blink (BUS=0,ID=1) 0  
  
  
  Executing: disk blink (BUS=0,ID=9) 5  
  Command Error: <The specified device was not found.>
  
  [1]

Without an open adapter the drive commands are refused:

  $ cli 'disk initialize 0 : disk verify 0'
  
  Executing: disk initialize (ID=0) 
  Command Error: <Adapter must be opened before this command is used.>
  
  
  Executing: disk verify (ID=0) 
  Command Error: <Adapter must be opened before this command is used.>
  
  [1]

A RAID-10 whose one member mirror has both halves failed: removing the
dead partitions of both disks takes the mirror, and the RAID-10 with it,
since nothing is left of it:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"target": 0}, {"target": 1}], "containers": [
  >   {"number": 3, "type": "raid10"},
  >   {"number": 40, "type": "mirror", "parent": 3, "members": [
  >     {"disk": 0, "size": 2048, "failed": true}, {"disk": 1, "size": 2048, "failed": true}]}]}]}}
  > JSON
  $ cli 'open ubo0 : container list : disk remove dead_partitions (0,0,0) : disk remove dead_partitions (0,1,0) : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   3    Stripe 1.00MB       64KB UnMap'd 
    40  Mirror 1.00MB                    0:00:0 64.0KB!1.00MB 
                                         0:01:0 64.0KB!1.00MB 
  
  
  
  Executing: disk remove dead_partitions (BUS=0,ID=0,LUN=0) 
  
  
  Executing: disk remove dead_partitions (BUS=0,ID=1,LUN=0) 
  
  
  Executing: container list 
  No containers found.
  
  [1]

The RAID-10 so taken leaves its number free while the host keeps its disk,
marked deleted. A new container at that number is a new disk of the host,
valid, not the old one:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"target": 0}, {"target": 1}, {"target": 2}], "containers": [
  >   {"number": 0, "type": "raid10", "disk": "sdc"},
  >   {"number": 40, "type": "mirror", "parent": 0, "members": [
  >     {"disk": 0, "size": 2048, "failed": true}, {"disk": 1, "size": 2048, "failed": true}]}]}]}}
  > JSON
  $ cli 'open ubo0 : disk remove dead_partitions (0,0,0) : disk remove dead_partitions (0,1,0) : container create volume ((0,2,0),10M) : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: disk remove dead_partitions (BUS=0,ID=0,LUN=0) 
  
  
  Executing: disk remove dead_partitions (BUS=0,ID=1,LUN=0) 
  
  
  Executing: container create volume ((BUS=0,ID=2,LUN=0),10,485,760 ) 
  Container 0 created at /dev/sda
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume 10.0MB            Valid   0:02:0 64.0KB:10.0MB 
   /dev/sda                             
  
  
  [1]
