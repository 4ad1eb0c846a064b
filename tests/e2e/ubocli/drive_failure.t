A disk that fails as a real one does: "fail_after" on a disk counts the
FIBs it still serves (0: it fails at the first). The RAID-5's second disk
fails as the session opens: the container runs degraded, its failed
partition marked "!", and the hot spare assigned to it takes over with a
rebuild whose progress the event thread reports to its end. The spare then
holds the member's partition and is a spare no more.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "ubo": {"adapters": [{"info": {"job_step": 10},
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >             {"bus": 0, "target": 1, "capacity": 2097280, "fail_after": 0},
  >             {"bus": 0, "target": 2, "capacity": 2097280},
  >             {"bus": 0, "target": 3, "capacity": 2097280, "failover": 0}],
  >   "containers": [
  >     {"number": 0, "type": "raid5", "members": [{"disk": 0, "size": 204800},
  >       {"disk": 1, "size": 204800}, {"disk": 2, "size": 204800}]}]}]}}
  > JSON

Right after the failure the rebuild runs onto the spare. The adapter's
clock is held ("clock": "held": the program's sleeps leave it still), so
the rebuild stands at its start until the clock is moved on:

  $ ubocli-emu 'open ubo0 : container list /full : task list : close' > out
  [1]
  $ sed -n '/Executing: container list/,$p' out | grep -v '^Stat:'
  Executing: container list /full=TRUE 
  Num          Total  Oth Chunk          Scsi   Partition                                      Creation       
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size   State   RO Lk Task    Done%  Ent Date   Time    
  ----- ------ ------ --- ------ ------- ------ ------------- ------- -- -- ------- ------ --- ------ --------
   0    RAID-5  200MB       64KB UnMap'd 0:00:0 64.0KB: 100MB               Rebuild   0%    0  031405 09:00:00
                                         0:01:0 64.0KB! 100MB               Rebuild   0%    1  031405 09:00:00
                                         0:02:0 64.0KB: 100MB               Rebuild   0%    2  031405 09:00:00
  
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
      1   Rebuild   0.0%      0      RUN   00000000  00000000 
  
  
  Executing: close 
  

A session stays open until the event thread reports the rebuild done; once
it is open, ten seconds of the adapter's clock, at 10 % a second, take the
rebuild to its end:

  $ mkfifo in
  $ ubocli-emu -s < in > session &
  $ exec 3> in
  $ echo 'open ubo0' >&3; wait_for_text session 'UBO0> '
  $ "${PYTHON:-python3}" "$TESTDIR/../../tools/emu_clock.py" "$UBO_EMU_ROOT" 10
  $ wait_for_text session 'State:DNE'
  $ printf '%s\n' 'container list' 'container show failover' 'close' 'exit' >&3; exec 3>&-; wait
  $ grep -o 'Stat:.*' session | tail -1
  Stat:OK!, Task:   1, Func:R5R Ctr: 0, State:DNE 100.0%
  $ sed -n '/Executing: container list/,/Executing: close/p' session | sed '/^Stat:/d; s/Stat:.*$//'
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    RAID-5  200MB       64KB UnMap'd 0:00:0 64.0KB: 100MB 
                                         0:03:0 64.0KB: 100MB 
                                         0:02:0 64.0KB: 100MB 
  
  
  UBO0> 
  Executing: container show failover 
  
  Container Scsi B:ID:L                       
  --------- ----------------------------------
    0       --- No Devices Assigned ---
  
  UBO0> 
  Executing: close 
