The commands that change a container's layout in place: a mirror split
into two volume sets or unmirrored, a container cleared, and the
reconfiguration of a container to another kind or onto more drives. The
partitions of the other containers on the same drives stay where they are.
The adapter holds the jobs it starts (job_step 0) unless a job says
otherwise.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ edit() { "${PYTHON:-python3}" -c "import json, sys; d = json.load(open(sys.argv[1])); a = d['ubo']['adapters'][0]; $1; json.dump(d, open(sys.argv[1], 'w'))" "$UBO_EMU_ROOT/scenario.json"; }
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"host": {"time": 1000000000},
  >  "ubo": {"adapters": [{"info": {"job_step": 0},
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >             {"bus": 0, "target": 1, "capacity": 2097280},
  >             {"bus": 0, "target": 2, "capacity": 2097280},
  >             {"bus": 0, "target": 3, "capacity": 2097280}],
  >   "containers": [
  >     {"number": 0, "type": "mirror", "members": [{"disk": 0, "size": 204800}, {"disk": 1, "size": 204800}]},
  >     {"number": 1, "type": "mirror", "members": [{"disk": 2, "size": 204800}, {"disk": 1, "size": 204800}]},
  >     {"number": 2, "type": "volume", "disk": "sdd", "open": true, "members": [{"disk": 1, "size": 102400}]}]}]}}
  > JSON

Only a mirror splits or unmirrors; a split names the new volume set, an
unmirror frees the second half. The volume set behind both halves on drive
0:01 keeps its place:

  $ cli 'open ubo0 : container split 2 : container unmirror 2 : container split 0 : container unmirror 1 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container split 2 
  Command Error: <One or more of the specified containers is currently in use. For instance, it may be either open or mounted.>
  
  
  Executing: container unmirror 2 
  Command Error: <The operation requires a mirror set or a multilevel container made up entirely of mirror sets.>
  
  
  Executing: container split 0 
  Container 3 created at /dev/sda
  
  Executing: container unmirror 1 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB 
  
   1    Volume  100MB            UnMap'd 0:02:0 64.0KB: 100MB 
  
   2    Volume 50.0MB            Open    0:01:0  200MB:50.0MB 
   /dev/sdd             
  
   3    Volume  100MB            Valid   0:01:0 64.0KB: 100MB 
   /dev/sda             
  
  
  [1]

A clear is refused while the host uses the container, with /always too
(open files are never overridden); the host's disk of a cleared container
comes back empty:

  $ cli 'open ubo0 : container clear 2 : container clear /always=TRUE 2'
  
  Executing: open "ubo0" 
  
  
  Executing: container clear 2 
  Command Error: <The controller was unable to clear the container because the container is in use and the /always flag was not specified.>
  
  
  Executing: container clear /always=TRUE 2 
  Command Error: <The system could not complete the delete request because the specified container is either mounted or opened.>
  
  [1]
  $ edit 'a["containers"][2].pop("open")'
  $ cli 'open ubo0 : container clear /wait=FALSE 2 : container list 2'
  
  Executing: open "ubo0" 
  
  
  Executing: container clear /wait=FALSE 2 
  
  
  Executing: container list 2 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   2    Volume 50.0MB            Valid   0:01:0  200MB:50.0MB 
   /dev/sdd             
  
  
  [1]

The reconfiguration's refusals: two kinds at once (/raid10 and /raid01 name
one kind, which this adapter cannot make), a chunk size for a kind without
stripes, a container that is not there; then a volume set becomes
a RAID-5 over two more drives, and a second reconfiguration is refused
while the first runs:

  $ cli 'open ubo0 : container reconfigure /raid5=TRUE /stripe=TRUE 2 : container reconfigure /raid10=TRUE /raid01=TRUE 2 0 2 3 : container reconfigure /mirror=TRUE /chunk_size=65536 2 0 : container reconfigure 7'
  
  Executing: open "ubo0" 
  
  
  Executing: container reconfigure /raid5=TRUE /stripe=TRUE 2 
  Too many container types specified
  
  Executing: container reconfigure /raid10=TRUE /raid01=TRUE 2 (ID=0) (ID=2) (ID=3) 
  Command Error: <The function specified is not supported for this controller.>
  
  
  Executing: container reconfigure /mirror=TRUE /chunk_size=65,536  2 (ID=0) 
  Command Error: <Chunk size is an invalid parameter for container type specified.>
  
  
  Executing: container reconfigure 7 
  Command Error: <The specified container was not found.>
  
  [1]
  $ cli 'open ubo0 : container reconfigure /raid5=TRUE 2 0 2 : container list /full : container reconfigure /stripe=TRUE 2 : task list'
  
  Executing: open "ubo0" 
  
  
  Executing: container reconfigure /raid5=TRUE 2 (ID=0) (ID=2) 
  
  
  Executing: container list /full=TRUE 
  Num          Total  Oth Chunk          Scsi   Partition                                      Creation       
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size   State   RO Lk Task    Done%  Ent Date   Time    
  ----- ------ ------ --- ------ ------- ------ ------------- ------- -- -- ------- ------ --- ------ --------
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB                               0  031405 09:00:00
  
   1    Volume  100MB            UnMap'd 0:02:0 64.0KB: 100MB                               0  031405 09:00:00
  
   2    RAID-5  100MB       64KB Valid   0:01:0  200MB:50.0MB               Reconfg   0%    0  031405 09:00:00
   /dev/sdd                              0:00:0  100MB:50.0MB               Reconfg   0%    1  031405 09:00:00
                                         0:02:0  100MB:50.0MB               Reconfg   0%    2  031405 09:00:00
  
   3    Volume  100MB            Valid   0:01:0 64.0KB: 100MB                               0  031405 09:00:00
   /dev/sda             
  
  
  
  Executing: container reconfigure /stripe=TRUE 2 
  Command Error: <The specified chunk or stripe size is invalid.>
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
      1   Reconfg   0.0%      2      RUN   00000000  00000000 
  
  [1]

A container of 20 partitions does not fit the record the command reads:

  $ edit 'a["containers"].append({"number": 9, "type": "volume", "members": [{"disk": 3, "size": 2048}] * 20})'
  $ cli 'open ubo0 : container reconfigure /stripe=TRUE 9'
  
  Executing: open "ubo0" 
  
  
  Executing: container reconfigure /stripe=TRUE 9 
  Command Error: <Buffer allocated to return data is too small.>
  
  [1]

A restart finds nothing to restart on a container whose reconfiguration
was never stopped; a reconfiguration that was stopped runs again, and
/wait, with any value, waits for it to end:

  $ edit 'a["tasks"] = [{"id": 1, "job": "morph", "container": 1, "done": 40, "step": 10, "state": "suspended"}]'
  $ cli 'open ubo0 : container reconfigure /restart=TRUE 3 : container reconfigure /restart=TRUE /wait=FALSE 1 : task list'
  
  Executing: open "ubo0" 
  
  
  Executing: container reconfigure /restart=TRUE 3 
  Command Error: <The specified chunk or stripe size is invalid.>
  
  
  Executing: container reconfigure /restart=TRUE /wait=FALSE 1 
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
  
  No tasks currently running on controller
  
  [1]
  $ grep -c 'State:DNE' out
  1

A RAID-5 over three drives grows onto a fourth. One process starts the
reconfiguration and ends; a second one, open for reading only, follows the
task on the adapter until it ends (the adapter's reports come as the
program waits for input), then lists the RAID-5 with four members and a
third more space. The adapter's clock is held ("clock": "held": the
program's sleeps leave it still): the task stands at its start until the
clock moves on, five seconds at 10 % a second to its half, five more to its
end:

  $ export UBO_EMU_ROOT="$CRAMTMP/grow"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "ubo": {"adapters": [{
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >             {"bus": 0, "target": 1, "capacity": 2097280},
  >             {"bus": 0, "target": 2, "capacity": 2097280},
  >             {"bus": 0, "target": 3, "capacity": 2097280}],
  >   "containers": [
  >     {"number": 0, "type": "raid5", "members": [{"disk": 0, "size": 204800}, {"disk": 1, "size": 204800},
  >                                                {"disk": 2, "size": 204800}]}]}]}}
  > JSON
  $ cli 'open ubo0 : container reconfigure 0 3'
  
  Executing: open "ubo0" 
  
  
  Executing: container reconfigure 0 (ID=3) 
  
  [1]
  $ mkfifo in
  $ ubocli-emu -s < in > second &
  $ exec 3> in
  $ echo 'open /readonly ubo0' >&3; wait_for_text second 'State:RUN'
  $ clock() { "${PYTHON:-python3}" "$TESTDIR/../../tools/emu_clock.py" "$UBO_EMU_ROOT" "$@"; }
  $ clock 5; wait_for_text second 'State:RUN  50.0%'
  $ clock 5; wait_for_text second 'State:DNE'
  $ grep '^Stat:' second | sed -n '1p;$p'
  Stat:OK!, Task:   1, Func:RCF Ctr: 0, State:RUN   0.0%
  Stat:OK!, Task:   1, Func:RCF Ctr: 0, State:DNE 100.0%
  $ printf '%s\n' 'task list' 'container list' 'close' 'exit' >&3; exec 3>&-; wait
  $ sed -n '/Executing: task list/,$p' second
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
  
  No tasks currently running on controller
  
  UBO0> 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    RAID-5  300MB       64KB UnMap'd 0:00:0 64.0KB: 100MB 
                                         0:01:0 64.0KB: 100MB 
                                         0:02:0 64.0KB: 100MB 
                                         0:03:0 64.0KB: 100MB 
  
  
  UBO0> 
  Executing: close 
  
  CLI > 
  Executing: exit 

A mirror built by clearing is the host's like any other:

  $ export UBO_EMU_ROOT="$CRAMTMP/clear"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"host": {"time": 1000000000},
  >  "ubo": {"adapters": [{"info": {"job_step": 0},
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >             {"bus": 0, "target": 1, "capacity": 2097280}]}]}}
  > JSON
  $ cli 'open ubo0 : container create new_mirror /clear=TRUE (0,52428800) 1 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container create new_mirror /clear=TRUE ((ID=0),52,428,800 ) (ID=1) 
  Container 0 created at /dev/sda
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror 50.0MB            Valid   0:00:0 64.0KB:50.0MB 
   /dev/sda                              0:01:0 64.0KB:50.0MB 
  
  
  [1]
