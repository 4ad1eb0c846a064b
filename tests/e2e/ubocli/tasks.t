The task commands: the table of the controller's long-running jobs, and
stopping, suspending and resuming them one by one or all at once.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"tasks": [
  >   {"id": 7, "job": "raid5_rebuild", "container": 2, "total": 1000, "done": 250},
  >   {"id": 3, "job": "device_verify", "device": {"bus": 0, "target": 1}, "total": 1000,
  >    "done": 250, "specific1": 171},
  >   {"id": 9, "job": "mirror_rebuild", "container": 4, "total": 100, "done": 50,
  >    "state": "suspended"}]}]}}
  > JSON

Every task is a row; a drive's task has no container:

  $ cli 'open ubo0 : task list'
  
  Executing: open "ubo0" 
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
      7   Rebuild  25.0%      2      RUN   00000000  00000000 
      3   Verify   25.0%             RUN   000000AB  00000000 
      9   Rebuild  50.0%      4      SUS   00000000  00000000 
  
  [1]
  $ cli 'open ubo0 : task list 7 : task list 99'
  
  Executing: open "ubo0" 
  
  
  Executing: task list 7  
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
      7   Rebuild  25.0%      2      RUN   00000000  00000000 
  
  
  Executing: task list 99  
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
  
  [1]

The commands need an open adapter, and stop, resume and suspend a task id
unless /all is given:

  $ cli 'task list : open ubo0 : task stop'
  
  Executing: task list 
  Command Error: <Adapter must be opened before this command is used.>
  
  
  Executing: open "ubo0" 
  
  
  Executing: task stop 
  Command Error: <Bad parameter, expecting to find task ID.>
  
  [1]

The /cluster_partner switch is offered only where the host supports
clustered adapters; here it is not:

  $ cli 'open ubo0 : task list /cluster_partner=1'
  
  Executing: open "ubo0" 
  
  
  Parsing Error: <Unrecognized switch>
  >>>  task list /cluster_partner=1 
  >>>             ^
  [1]

Suspending all tasks passes over the suspended one and reports the drive's
verify, which cannot be suspended; stopping all reports every task that
cannot be stopped (the two rebuilds), not only the last, and stops the
verify:

  $ cli 'open ubo0 : task suspend /all : task list'
  
  Executing: open "ubo0" 
  
  
  Executing: task suspend /all=TRUE 
  Command Error: <The task suspend and resume operations are not supported for SCSI tasks. Use terminate and then restart.>
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
      7   Rebuild  25.0%      2      SUS   00000000  00000000 
      3   Verify   25.0%             RUN   000000AB  00000000 
      9   Rebuild  50.0%      4      SUS   00000000  00000000 
  
  [1]
  $ cli 'open ubo0 : task resume 7 : task stop /all : task list'
  
  Executing: open "ubo0" 
  
  
  Executing: task resume 7  
  
  
  Executing: task stop /all=TRUE 
  Command Error: <Container tasks that are being executed to rebuild redundant containers cannot be terminated.>
  Command Error: <Container tasks that are being executed to rebuild redundant containers cannot be terminated.>
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
      7   Rebuild  25.0%      2      RUN   00000000  00000000 
      9   Rebuild  50.0%      4      SUS   00000000  00000000 
  
  [1]

An adapter without tasks:

  $ echo '{"ubo": {"adapters": [{}]}}' > "$UBO_EMU_ROOT/scenario.json"
  $ cli 'open ubo0 : task list : task stop /all'
  
  Executing: open "ubo0" 
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
  
  No tasks currently running on controller
  
  
  Executing: task stop /all=TRUE 
  
  [1]
