A Drovan adapter is managed with the same commands as the others: it is
listed as DVN<n>, opened, described and its tasks shown and stopped.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ mkdir -p "$UBO_EMU_ROOT"

The default machine holds one Drovan adapter beside the two others. It is
read-write and not clustered; its details give one bus of 15 devices and a
serial number of 0, with no slot or processor lines; its one channel is SATA:

  $ cli 'controller list'
  
  Executing: controller list 
  
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  ubo0               UBO-2200S              read/write         No
  ubo1               RX-110 (OEM3)          read/write         No
  DVN0               Drovan Q-1420SA        read/write         No
  
  
  [1]
  $ cli 'open DVN0 : controller details : controller show channels : task list : close'
  
  Executing: open "DVN0" 
  
  
  Executing: controller details 
  Controller Information
  ----------------------
           Remote Computer: .
               Device Name: DVN0
           Controller Type: Drovan Q-1420SA
               Access Mode: READ-WRITE
  Controller Serial Number: Last Six Digits =      0
           Number of Buses: 1
           Devices per Bus: 15
             Battery State: Unknown
  
  Component Revisions
  -------------------
                  CLI: 4.1-0 (Build #7420)
                  API: 4.1-0 (Build #7420)
  
  
  Executing: controller show channels 
  
  Ch#  Host ID  Targets  Type       Max Usage
  ---  -------  -------  ---------  ---------
    0    7       15      SATA       NoInfo   
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
  
  No tasks currently running on controller
  
  
  Executing: close 
  
  [1]

A mirror whose second drive failed and is being rebuilt: the rebuild is the
adapter's task. A Drovan task can only be stopped; suspending it is refused,
and an unknown task is not found:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"drovan": {"adapters": [{"host": 3, "channels": [
  >    {"type": "sata", "ports": 4, "devices": [
  >      {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000}]}],
  >   "arrays": [
  >    {"raid": "raid1", "unique_id": 77, "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 500000},
  >                 {"channel": 0, "id": 1, "blocks": 500000, "state": "rebuilding"}],
  >     "task": {"kind": "rebuild", "total": 1000, "done": 400}}]}]}}
  > JSON
  $ cli 'open DVN0 : task list : task suspend 100 : task stop 5 : close'
  
  Executing: open "DVN0" 
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
    100   Rebuild  40.0%      0      RUN   00000000  00000000 
  
  
  Executing: task suspend 100  
  Command Error: <The function specified is not supported for this controller.>
  
  
  Executing: task stop 5  
  Command Error: <The specified container was not found.>
  
  
  Executing: close 
  
  [1]
  $ cli 'open DVN0 : task stop 100 : task list : close'
  
  Executing: open "DVN0" 
  
  
  Executing: task stop 100  
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
  
  No tasks currently running on controller
  
  
  Executing: close 
  
  [1]
