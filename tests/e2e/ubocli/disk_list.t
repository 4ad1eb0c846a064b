The read-only disk tables: the devices of the adapter with the bus, target
and lun every other command is addressed with, the partitions on them, the
defect lists and the SMART settings of each drive.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }

The default machine, as a user would ask it:

  $ cli 'open ubo0 : disk list : disk show smart : disk show defects 0'
  
  Executing: open "ubo0" 
  
  
  Executing: disk list 
  
  B:ID:L  Device Type     Blocks    Bytes/Block Usage            Shared Rate
  ------  --------------  --------- ----------- ---------------- ------ ----
  0:00:0   Disk            71687372  512         Initialized      NO     160 
  0:01:0   Disk            71687372  512         Initialized      NO     160 
  0:02:0   Disk            71687372  512         Initialized      NO     160 
  1:00:0   Disk            143374744 512         Initialized      NO     160 
  
  
  Executing: disk show smart 
  
          Smart    Method of         Enable 
          Capable  Informational     Exception  Performance  Error  
  B:ID:L  Device   Exceptions(MRIE)  Control    Enabled      Count  
  ------  -------  ----------------  ---------  -----------  ------
  0:00:0     Y            6             Y           N             0
  0:01:0     Y            6             Y           N             0
  0:02:0     Y            6             Y           N             0
  1:00:0     Y            6             Y           N             0
  
  
  Executing: disk show defects (ID=0) 
  
  Number of PRIMARY defects on drive: 0
  
  Number of GROWN defects on drive: 0
  
  [1]

Devices that are no disks: a tape drive never has a row, a processor only
when the adapter does not use it itself. /full adds the inquiry texts, cut
to their fields even when they fill them:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280, "vendor": "LONGVEND",
  >              "model": "PRODUCT-SIXTEEN!", "revision": "R1.5",
  >              "defects": {"primary": 2, "grown": 1}},
  >             {"bus": 0, "target": 1, "capacity": 2097280, "initialized": false,
  >              "smart_page": {"interval": 600, "perf": true, "logerr": true, "report_count": 3},
  >              "smart_state": 4, "smart_fixed": {"mrie": true, "perf": true}},
  >             {"bus": 1, "target": 3, "capacity": 4194560, "smart": false}],
  >   "scsi_devices": [{"bus": 0, "target": 4, "type": "tape"},
  >                    {"bus": 0, "target": 5, "type": "processor", "ready": false},
  >                    {"bus": 0, "target": 6, "type": "saf_te"}],
  >   "containers": [{"number": 0, "type": "volume", "members": [{"disk": 0, "size": 204800}]}]
  > }]}}
  > JSON
  $ cli 'open ubo0 : disk list : disk list /full'
  
  Executing: open "ubo0" 
  
  
  Executing: disk list 
  
  B:ID:L  Device Type     Blocks    Bytes/Block Usage            Shared Rate
  ------  --------------  --------- ----------- ---------------- ------ ----
  0:00:0   Disk            2097280   512         Initialized      NO     160 
  0:01:0   Disk            2097280   512         Not Initialized  NO     160 
  0:05:0   Processor     
  1:03:0   Disk            4194560   512         Initialized      NO     160 
  
  
  Executing: disk list /full=TRUE 
  
  B:ID:L  Device Type     Removable media  Vendor-ID Product-ID        Rev   Blocks    Bytes/Block Usage            Shared Rate
  ------  --------------  ---------------  --------- ----------------  ----- --------- ----------- ---------------- ------ ----
  0:00:0   Disk            N                LONGVEND  PRODUCT-SIXTEEN!  R1.5  2097280   512         Initialized      NO     160 
  0:01:0   Disk            N                QAZ       DISK              1.0   2097280   512         Not Initialized  NO     160 
  0:05:0   Processor       N                QAZ       DEVICE            1.0 
  1:03:0   Disk            N                QAZ       DISK              1.0   4194560   512         Initialized      NO     160 
  
  [1]

One device: a missing one is reported after the header (and the command
still succeeds); a bus not typed comes from the default device:

  $ cli 'open ubo0 : disk list (0,3) : disk set default (1,3) : disk list 3'
  
  Executing: open "ubo0" 
  
  
  Executing: disk list (BUS=0,ID=3) 
  
  B:ID:L  Device Type     Blocks    Bytes/Block Usage            Shared Rate
  ------  --------------  --------- ----------- ---------------- ------ ----
  Command Error: <The specified device was not found.>
  
  
  Executing: disk set default (BUS=1,ID=3) 
  
  
  Executing: disk list (ID=3) 
  
  B:ID:L  Device Type     Blocks    Bytes/Block Usage            Shared Rate
  ------  --------------  --------- ----------- ---------------- ------ ----
  1:03:0   Disk            4194560   512         Initialized      NO     160 
  
  [1]

The partitions in use, and the space of every disk or of one (a disk
without partitions has the header alone):

  $ cli 'open ubo0 : disk show partition : disk show space : disk show space (0,0) : disk show space (0,1)'
  
  Executing: open "ubo0" 
  
  
  Executing: disk show partition 
  
  
  Scsi   Partition     Container  MultiLevel
  B:ID:L Offset:Size   Num Type   Num Type   R/W
  ------ ------------- --- ------ --- ------ ---
  0:00:0 64.0KB: 100MB  0  Volume  0  None   RW 
  
  
  Executing: disk show space 
  
  Scsi B:ID:L Usage      Size         
  ----------- ---------- -------------
    0:00:0     Container 64.0KB: 100MB
    0:00:0     Free       100MB: 924MB
    1:03:0     Free      64.0KB:2.00GB
  
  
  Executing: disk show space (BUS=0,ID=0) 
  
  Scsi B:ID:L Usage      Size         
  ----------- ---------- -------------
    0:00:0     Container 64.0KB: 100MB
    0:00:0     Free       100MB: 924MB
  
  
  Executing: disk show space (BUS=0,ID=1) 
  
  Scsi B:ID:L Usage      Size         
  ----------- ---------- -------------
  
  [1]

The defect lists, with and without the defects themselves; a drive without
defects lists none:

  $ cli 'open ubo0 : disk show defects (0,0) : disk show defects /full (0,0) : disk show defects /full (0,1)'
  
  Executing: open "ubo0" 
  
  
  Executing: disk show defects (BUS=0,ID=0) 
  
  Number of PRIMARY defects on drive: 2
  
  Number of GROWN defects on drive: 1
  
  
  Executing: disk show defects /full=TRUE (BUS=0,ID=0) 
  
  Number of PRIMARY defects on drive: 2
  Defect 1 at cylinder 100, head 0, sector 1000
  Defect 2 at cylinder 103, head 1, sector 1007
  
  Number of GROWN defects on drive: 1
  Defect 1 at cylinder 50100, head 0, sector 1000
  
  
  Executing: disk show defects /full=TRUE (BUS=0,ID=1) 
  
  Number of PRIMARY defects on drive: 0
  
  Number of GROWN defects on drive: 0
  
  [1]

SMART: the interval timer counts tenths of a second, /view_changeable marks
what the drive lets change, and a drive without SMART says so:

  $ cli 'open ubo0 : disk show smart /full : disk show smart /view_changeable /full (0,1) : disk show smart /view_changeable'
  
  Executing: open "ubo0" 
  
  
  Executing: disk show smart /full=TRUE 
  
          Smart    Method of         Enable 
          Capable  Informational     Exception  Performance  Log     Interval       Report  Error  
  B:ID:L  Device   Exceptions(MRIE)  Control    Enabled      Errors  Timer (secs.)  Count   Count  
  ------  -------  ----------------  ---------  -----------  ------  -------------  ------  ------
  0:00:0     Y            6             Y           N          N        600             0       0
  0:01:0     Y            6             Y           Y          Y         60             3       4
  0:04:0     N
  0:05:0     N
  0:06:0     N
  1:03:0     N
  
  
  Executing: disk show smart /view_changeable=TRUE /full=TRUE (BUS=0,ID=1) 
  
          Smart    Method of         Enable 
          Capable  Informational     Exception  Performance  Log     Interval       Report  Error  
  B:ID:L  Device   Exceptions(MRIE)  Control    Enabled      Errors  Timer (secs.)  Count   Count  
  ------  -------  ----------------  ---------  -----------  ------  -------------  ------  ------
  0:01:0     Y                           X                      X          X           X
  
  
  Executing: disk show smart /view_changeable=TRUE 
  
          Smart    Method of         Enable 
          Capable  Informational     Exception  Performance  Error  
  B:ID:L  Device   Exceptions(MRIE)  Control    Enabled      Count  
  ------  -------  ----------------  ---------  -----------  ------
  0:00:0     Y           X               X           X
  0:01:0     Y                           X            
  0:04:0     N
  0:05:0     N
  0:06:0     N
  1:03:0     N
  
  [1]

A defect list too long to hold in memory is reported as such:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"bus": 0, "target": 0, "defects": {"primary": 536870912}}]}]}}
  > JSON
  $ cli 'open ubo0 : disk show defects /full 0'
  
  Executing: open "ubo0" 
  
  
  Executing: disk show defects /full=TRUE (ID=0) 
  
  Number of PRIMARY defects on drive: 536870912
  Command Error: <An internal structure could not be allocated; there is probably not enough memory available.>
  
  [1]

An adapter that numbers channels heads its address columns C:ID:L:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"info": {"board_oem": 1}, "disks": [{"bus": 0, "target": 0}]}]}}
  > JSON
  $ cli 'open ubo0 : disk list : disk show space' | grep ID:L
  C:ID:L  Device Type     Blocks    Bytes/Block Usage            Shared Rate
  Scsi C:ID:L Usage      Size         

Only free space: the partition table has its header alone; without an open
adapter every table is refused:

  $ cli 'open ubo0 : disk show partition'
  
  Executing: open "ubo0" 
  
  
  Executing: disk show partition 
  
  
  Scsi   Partition     Container  MultiLevel
  C:ID:L Offset:Size   Num Type   Num Type   R/W
  ------ ------------- --- ------ --- ------ ---
  
  [1]
  $ cli 'disk list'
  
  Executing: disk list 
  Command Error: <Adapter must be opened before this command is used.>
  
  [1]
