A whole session on a Drovan adapter as a user types it: open DVN0, look at
the controller, build a stripe over two free drives, list the containers,
make a fifth drive a global spare; then a mirror drive fails, the adapter
rebuilds the mirror onto the spare and the rebuild is followed to its end;
last the stripe is deleted and the adapter closed. The adapter's progress
reports come from its event thread beside the commands' output and are left
out here.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ clock() { "${PYTHON:-python3}" -c 'import json,sys; p=sys.argv[1]; d=json.load(open(p)); d["host"]["time"]+=int(sys.argv[2]); json.dump(d, open(p, "w"))' "$UBO_EMU_ROOT/scenario.json" "$1"; }

Five SATA drives, a mirror over the first two; the controller's background
tasks move 250 blocks a second:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"host": {"time": 1000000000},
  >  "drovan": {"adapters": [{"driver": "moskev", "host": 3, "task_step": 250,
  >   "channels": [{"type": "sata", "ports": 8, "devices": [
  >     {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000},
  >     {"id": 2, "capacity": 1000000}, {"id": 3, "capacity": 1000000},
  >     {"id": 4, "capacity": 1000000}]}],
  >   "arrays": [{"raid": "raid1", "unique_id": 77, "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 500000},
  >                 {"channel": 0, "id": 1, "blocks": 500000}]}]}]}}
  > JSON

  $ printf '%s\n' 'open DVN0' 'controller details' 'container create stripe ((0,2),104857600) (0,3)' 'container list' 'container set global_failover (0,4)' 'container show failover' 'close' | ubocli-emu -s > out
  [1]
  $ grep -v '^Stat:' out | tail -n +5
  
  CLI > 
  Executing: open "DVN0" 
  
  DVN0> 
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
  
  DVN0> 
  Executing: container create stripe ((BUS=0,ID=2),104,857,600 ) (BUS=0,ID=3) 
  Container 1 created
  DVN0> 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:01:0 64.0KB: 244MB 
  
   1    Stripe  200MB       64KB None    0:02:0 64.0KB: 100MB 
                                         0:03:0 64.0KB: 100MB 
  
  
  DVN0> 
  Executing: container set global_failover (BUS=0,ID=4) 
  
  DVN0> 
  Executing: container show failover 
  
  Container Scsi B:ID:L                       
  --------- ----------------------------------
   GLOBAL   0:04:0 
   MISSING 
    0       --- No Devices Assigned ---
    1       --- No Devices Assigned ---
  
  DVN0> 
  Executing: close 
  
  CLI > 

The second mirror drive fails. At its next look the adapter finds the
mirror degraded and rebuilds it onto the global spare: the open's event
thread does that, before the close ends it (commands of that same run may
come before it), so the rebuild is looked at in the run after; a rescan
shows it running:

  $ "${PYTHON:-python3}" -c 'import json,sys; p=sys.argv[1]; d=json.load(open(p)); m=d["drovan"]["adapters"][0]["arrays"][0]; m["members"][1]["state"]="failed"; m["status"]=2; json.dump(d, open(p, "w"))' "$UBO_EMU_ROOT/scenario.json"
  $ ubocli-emu 'open /readonly DVN0 : close' > /dev/null
  [1]
  $ cli 'open DVN0 : controller rescan : task list : container list : close'
  
  Executing: open "DVN0" 
  
  
  Executing: controller rescan 
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
    100   Rebuild +[0-9]+\.[0-9]%      0      RUN   00000000  00000000  (re)
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:04:0 64.0KB: 244MB 
  
   1    Stripe  200MB       64KB None    0:02:0 64.0KB: 100MB 
                                         0:03:0 64.0KB: 100MB 
  
  
  
  Executing: close 
  
  [1]

The rebuild goes on as the adapter's clock moves; once it is done the
mirror is whole again on drives 0 and 4, and the spare is spent:

  $ clock 1000
  $ cli 'open DVN0 : task list : close'
  
  Executing: open "DVN0" 
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
    100   Rebuild +[0-9]+\.[0-9]%      0      RUN   00000000  00000000  (re)
  
  
  Executing: close 
  
  [1]
  $ clock 2000
  $ cli 'open DVN0 : task list : container list : container show failover : close'
  
  Executing: open "DVN0" 
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
  
  No tasks currently running on controller
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:04:0 64.0KB: 244MB 
  
   1    Stripe  200MB       64KB None    0:02:0 64.0KB: 100MB 
                                         0:03:0 64.0KB: 100MB 
  
  
  
  Executing: container show failover 
  
  Container Scsi B:ID:L                       
  --------- ----------------------------------
    0       --- No Devices Assigned ---
    1       --- No Devices Assigned ---
  
  
  Executing: close 
  
  [1]

The stripe is deleted, and the adapter closed:

  $ cli 'open DVN0 : container delete 1 : container list : close'
  
  Executing: open "DVN0" 
  
  
  Executing: container delete 1 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  244MB            None    0:00:0 64.0KB: 244MB 
   mirror                                0:04:0 64.0KB: 244MB 
  
  
  
  Executing: close 
  
  [1]
