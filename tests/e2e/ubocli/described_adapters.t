Adapters described in the hardware's own terms: the identity the firmware
reports, the jobs it keeps, the flash layout of its board, a reply it gives
one request, and the kernel files of its driver.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }

The driver lists SCSI hosts 0 and 1, but only host 1 holds an adapter: its
node is ubo1. The firmware reports a 400 MHz CPU, 128 MB of memory and its
revisions; it keeps a terminated rebuild in its job table, runs a job of
description 303, and answers CONTAINER_EXISTS for container 1 with "no" and
the capacity request for the drive at 0:01:0 with a bad status:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"proc_hosts": [0, 1], "adapters": [{"host": 1,
  >   "info": {"cpu_speed": 400, "installed_memory": "0x8000000",
  >            "firmware_revision": {"major": 4, "minor": 2, "type": 4, "build": 9000},
  >            "hardware_revision": {"major": 3, "minor": 1, "type": 4},
  >            "bios_revision": {"major": 4, "minor": 2, "type": 3, "dash": 1, "build": 8100}},
  >   "disks": [{"bus": 0, "target": 0}, {"bus": 0, "target": 1}],
  >   "containers": [{"number": 0, "type": "volume", "members": [{"disk": 0, "size": 2048}]},
  >                  {"number": 1, "type": "volume", "members": [{"disk": 1, "size": 2048}]}],
  >   "tasks": [
  >     {"id": 7, "job": "raid5_rebuild", "container": 0, "total": 1000, "done": 1000,
  >      "state": "terminated", "kept": true},
  >     {"id": 8, "job": "raid5_rebuild", "container": 0, "state": "terminated"},
  >     {"id": 5, "description": 303, "container": 1, "total": 100, "done": 40}],
  >   "faults": [{"type": "firmware_reply", "code": 153, "sub": 1, "reply": 0},
  >              {"type": "firmware_reply", "vm": "ioctl", "code": 6, "sub": 1, "status": 1}]}]}}
  > JSON
  $ cli 'controller list : open ubo0 : open ubo1 : controller details'
  
  Executing: controller list 
  
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  ubo1               UBO-2200S              read/write         No
  
  
  
  Executing: open "ubo0" 
  Command Error: <The requested controller does not exist.>
  
  
  Executing: open "ubo1" 
  
  
  Executing: controller details 
  Controller Information
  ----------------------
           Remote Computer: .
               Device Name: UBO1
           Controller Type: UBO-2200S
               Access Mode: READ-WRITE
  Controller Serial Number: Engineering Prototype
           Number of Buses: 1
           Devices per Bus: 15
            Controller CPU: i960 H series
      Controller CPU Speed: 400 Mhz
         Controller Memory: 128 Mbytes
             Battery State: Ok
  
  Component Revisions
  -------------------
                  CLI: 4.1-0 (Build #7420)
                  API: 4.1-0 (Build #7420)
      Miniport Driver: 4.1-0 (Build #7420)
  Controller Software: 4.1-0 (Build #7420)
      Controller BIOS: 4.2-1 Beta (Build #8100)
  Controller Firmware: (Build #9000)
  Controller Hardware: 3.1
  
  [1]

The kept job is listed with its final state (a terminated job has no state
text), the job of description 303 without a function name:

  $ cli 'open ubo1 : task list'
  
  Executing: open "ubo1" 
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
      7   Rebuild 100.0%      0      ???   00000000  00000000 
      5     40.0%      1      RUN   00000000  00000000 
  
  [1]

  $ cli 'open ubo1 : container list : disk list'
  
  Executing: open "ubo1" 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume 1.00MB            UnMap'd 0:00:0 64.0KB:1.00MB 
  
  
  
  Executing: disk list 
  
  B:ID:L  Device Type     Blocks    Bytes/Block Usage            Shared Rate
  ------  --------------  --------- ----------- ---------------- ------ ----
  0:00:0   Disk            2097152   512         Initialized      NO     160 
  0:01:0   Disk            0         0           Offline          NO     0   
  
  [1]

A board of type 19 has a BIOS and a firmware image, whatever its OEM:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"info": {"type": 19, "board_oem": 2}}]}}
  > JSON
  $ cli 'open ubo0 : controller firmware save "fw" : controller firmware compare "fw"'
  
  Executing: open "ubo0" 
  
  
  Executing: controller firmware save "fw" 
  
  
  Executing: controller firmware compare "fw" 
  
  The controller's firmware matches the firmware in the specified flash image file.
  
  [1]
  $ ls fw*
  fw01.ufi
  fw02.ufi

/proc/devices as the scenario gives it: the library takes the major of the
last line that names "qaz", here one the driver does not use:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{}],
  >  "proc_devices": "Character devices:\n251 qazraid\n252 qazfake\n\nBlock devices:\n  8 sd\n"}}
  > JSON
  $ cli 'open ubo0'
  
  Executing: open "ubo0" 
  Command Error: <The requested controller does not exist.>
  
  [1]
