A whole session as a user types it: open the adapter, create a RAID-5
over three drives and wait for its build to end, label it, list it, set
its cache, check the tasks, delete it and close; then the same as one
command line. A build still running keeps the container from deletion.
The build's progress reports come from the adapter's event thread beside
the commands' output, as often as it looks; the transcript shows apart the
last one, where the build is done.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"host": {"time": 1000000000},
  >  "ubo": {"adapters": [{
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >             {"bus": 0, "target": 1, "capacity": 2097280},
  >             {"bus": 0, "target": 2, "capacity": 2097280}]}]}}
  > JSON
  $ cp "$UBO_EMU_ROOT/scenario.json" "$CRAMTMP/empty.json"

  $ printf '%s\n' 'open ubo0' 'container create raid5 /wait=TRUE (0,104857600) 1 2' 'container set label 0 Parity' 'container list /full' 'container set cache 0' 'container show cache 0' 'task list' 'container delete 0' 'container list' 'close' | ubocli-emu -s > out
  [1]
  $ grep -v '^Stat:' out | tail -n +5
  
  CLI > 
  Executing: open "ubo0" 
  
  UBO0> 
  Executing: container create raid5 /wait=TRUE ((ID=0),104,857,600 ) (ID=1) (ID=2) 
  Container 0 created at /dev/sda
  UBO0> 
  Executing: container set label 0 "Parity" 
  
  UBO0> 
  Executing: container list /full=TRUE 
  Num          Total  Oth Chunk          Scsi   Partition                                      Creation       
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size   State   RO Lk Task    Done%  Ent Date   Time    
  ----- ------ ------ --- ------ ------- ------ ------------- ------- -- -- ------- ------ --- ------ --------
   0    RAID-5  200MB       64KB Valid   0:00:0 64.0KB: 100MB                               0  031405 09:00:00
   /dev/sda             Parity           0:01:0 64.0KB: 100MB                               1  031405 09:00:00
                                         0:02:0 64.0KB: 100MB                               2  031405 09:00:00
  
  
  UBO0> 
  Executing: container set cache 0 
  
  UBO0> 
  Executing: container show cache 0 
  
  Global Container Read Cache Size  : 0
  Global Container Write Cache Size : 0
  
  Read Cache Setting        : ENABLE
  Write Cache Setting       : ENABLE WHEN PROTECTED
  Write Cache Status        : Active, protected
  
  UBO0> 
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
  
  No tasks currently running on controller
  
  UBO0> 
  Executing: container delete 0 
  
  UBO0> 
  Executing: container list 
  No containers found.
  
  UBO0> 
  Executing: close 
  
  CLI > 
  $ grep 'State:DNE' out
  Stat:OK!, Task:   1, Func:R5B Ctr: 0, State:DNE 100.0%

The same in one-shot mode:

  $ cp "$CRAMTMP/empty.json" "$UBO_EMU_ROOT/scenario.json"
  $ ubocli-emu 'open ubo0 : container create raid5 /wait=TRUE (0,104857600) 1 2 : container set label 0 Parity : container list /full : container set cache 0 : container show cache 0 : task list : container delete 0 : container list : close' > out
  [1]
  $ grep -v '^Stat:' out | tail -n +5
  
  
  Executing: open "ubo0" 
  
  
  Executing: container create raid5 /wait=TRUE ((ID=0),104,857,600 ) (ID=1) (ID=2) 
  Container 0 created at /dev/sda
  
  Executing: container set label 0 "Parity" 
  
  
  Executing: container list /full=TRUE 
  Num          Total  Oth Chunk          Scsi   Partition                                      Creation       
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size   State   RO Lk Task    Done%  Ent Date   Time    
  ----- ------ ------ --- ------ ------- ------ ------------- ------- -- -- ------- ------ --- ------ --------
   0    RAID-5  200MB       64KB Valid   0:00:0 64.0KB: 100MB                               0  031405 09:00:00
   /dev/sda             Parity           0:01:0 64.0KB: 100MB                               1  031405 09:00:00
                                         0:02:0 64.0KB: 100MB                               2  031405 09:00:00
  
  
  
  Executing: container set cache 0 
  
  
  Executing: container show cache 0 
  
  Global Container Read Cache Size  : 0
  Global Container Write Cache Size : 0
  
  Read Cache Setting        : ENABLE
  Write Cache Setting       : ENABLE WHEN PROTECTED
  Write Cache Status        : Active, protected
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
  
  No tasks currently running on controller
  
  
  Executing: container delete 0 
  
  
  Executing: container list 
  No containers found.
  
  
  Executing: close 
  
  $ grep 'State:DNE' out
  Stat:OK!, Task:   1, Func:R5B Ctr: 0, State:DNE 100.0%

Without /wait the build runs on, and the container cannot be deleted
until it ends (here the adapter holds its jobs still, job_step 0):

  $ sed 's/"adapters": \[{/"adapters": [{"info": {"job_step": 0},/' "$CRAMTMP/empty.json" > "$UBO_EMU_ROOT/scenario.json"
  $ ubocli-emu 'open ubo0 : container create raid5 (0,104857600) 1 2 : container list /full : task list : container delete 0 : close' | tail -n +5
  
  
  Executing: open "ubo0" 
  
  
  Executing: container create raid5 ((ID=0),104,857,600 ) (ID=1) (ID=2) 
  Container 0 created at /dev/sda
  
  Executing: container list /full=TRUE 
  Num          Total  Oth Chunk          Scsi   Partition                                      Creation       
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size   State   RO Lk Task    Done%  Ent Date   Time    
  ----- ------ ------ --- ------ ------- ------ ------------- ------- -- -- ------- ------ --- ------ --------
   0    RAID-5  200MB       64KB Valid   0:00:0 64.0KB: 100MB               Bld/Vfy   0%    0  031405 09:00:00
   /dev/sda                              0:01:0 64.0KB: 100MB               Bld/Vfy   0%    1  031405 09:00:00
                                         0:02:0 64.0KB: 100MB               Bld/Vfy   0%    2  031405 09:00:00
  
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
      1   Bld/Vfy   0.0%      0      RUN   00000000  00000000 
  
  
  Executing: container delete 0 
  Command Error: <The operation cannot be done while a task is running on the specified container or storage device.>
  
  
  Executing: close 
  
