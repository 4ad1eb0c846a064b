A normal snapshot the controller made copies its source into the backing
container in the background; the copy is the snapshot's task. While it
runs, the task list shows it on the snapshot, the snapshot's state counts
the chunks copied, and only the unconditional removal ends the snapshot.
This host takes no snapshot itself; the scenario gives one whose copy
stands at 40 %.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{
  >   "disks": [{"bus": 0, "target": 0, "capacity": 300000},
  >             {"bus": 0, "target": 1, "capacity": 300000}],
  >   "containers": [
  >     {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 40000}]},
  >     {"number": 40, "type": "volume", "members": [{"disk": 1, "size": 41000}]},
  >     {"number": 2, "type": "snapshot", "snapshot": {"source": 1, "backing": 40,
  >      "remove": 2, "own": 2, "copy_chunks": 1250, "info": [0, 1, 0, 1282, 0]}}],
  >   "tasks": [{"id": 1, "job": "snapshot_update", "container": 2, "done": 40}]}]}}
  > JSON

  $ cli clusterforall 'open ubo0 : task list : container show snapshot 2 : container remove snapshot 2'
  
  Executing: open "ubo0" 
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
      1   SS updt  40.0%      2      RUN   00000000  00000000 
  
  
  Executing: container show snapshot 2 
  
  Snapshot information for container #2:
               Mode: Non-Compact
         Total I/Os: 0
     Data Copy I/Os: 500
  
  
  Executing: container remove snapshot 2 
  Command Error: <The operation cannot be done while a task is running on the specified container or storage device.>
  
  [1]

The unconditional removal does not wait for the copy; the copy ends with
the snapshot and the backing container is back at its own number:

  $ cli clusterforall 'open ubo0 : container remove snapshot /unconditional=TRUE 2 : task list : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container remove snapshot /unconditional=TRUE 2 
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
  
  No tasks currently running on controller
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Volume 19.5MB            UnMap'd 0:00:0 64.0KB:19.5MB 
  
   2    Volume 20.0MB            Deleted 0:01:0 64.0KB:20.0MB 
  
  
  [1]
