A Drovan drive that fails as a real one does: "fail_after" on a device
counts the requests it still serves (0: it fails at the first). The mirror's
second drive fails as the session opens; the library's automatic failover
finds the mirror degraded and rebuilds it onto its dedicated spare, and the
event thread follows the rebuild to its end. The stripe's drive fails too;
with no redundancy the stripe goes offline, its failed member marked "!".

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "drovan": {"adapters": [{"driver": "moskev", "host": 3, "task_step": 250,
  >   "channels": [{"type": "sata", "ports": 8, "devices": [
  >     {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000, "fail_after": 0},
  >     {"id": 2, "capacity": 1000000},
  >     {"id": 3, "capacity": 1000000}, {"id": 4, "capacity": 1000000, "fail_after": 0}]}],
  >   "arrays": [{"raid": "raid1", "unique_id": 77, "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 5000},
  >                 {"channel": 0, "id": 1, "blocks": 5000}]},
  >     {"raid": "raid0", "unique_id": 78, "name": "stripe",
  >     "members": [{"channel": 0, "id": 3, "blocks": 5000},
  >                 {"channel": 0, "id": 4, "blocks": 5000}]},
  >     {"raid": "spare", "members": [{"channel": 0, "id": 2}], "for": 0}]}]}}
  > JSON

A read-only open: the library answers the adapter's events on every open,
so its failover, which the open's event thread runs before the close ends
it, finds the mirror degraded and starts the rebuild onto the spare. The
next look shows the spare in the failed drive's place (an adapter of this
kind reports no task in the container list); the stripe's failed
partition carries the "!" of a failed partition:

  $ ubocli-emu 'open /readonly DVN0 : close' > /dev/null
  [1]
  $ ubocli-emu 'open /readonly DVN0 : container list /full : close' > out
  [1]
  $ sed -n '/Executing: container list/,/Executing: close/p' out | grep -v '^Stat:'
  Executing: container list /full=TRUE 
  Num          Total  Oth Chunk          Scsi   Partition                                      Creation       
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size   State   RO Lk Task    Done%  Ent Date   Time    
  ----- ------ ------ --- ------ ------- ------ ------------- ------- -- -- ------- ------ --- ------ --------
   0    Mirror 2.00MB            None    0:00:0 64.0KB:2.44MB UnProt                        0  000000 00:00:00
   mirror                                0:02:0 64.0KB:2.44MB UnProt                        1  000000 00:00:00
  
   1    Stripe 4.00MB       64KB UnCfged 0:03:0 64.0KB:2.44MB                               0  000000 00:00:00
   stripe                                0:04:0 64.0KB!2.44MB                               1  000000 00:00:00
  
  
  
  Executing: close 

A read-write session stays open until the event thread reports the
rebuild done. The adapter's clock is held ("clock": "held": the program's
sleeps leave it still), so the rebuild moves only as the clock is moved on:
4 seconds at 250 blocks a second take it to a fifth, which the first report
shows, 16 more to its end:

  $ mkfifo in
  $ ubocli-emu -s < in > out &
  $ exec 3> in
  $ clock() { "${PYTHON:-python3}" "$TESTDIR/../../tools/emu_clock.py" "$UBO_EMU_ROOT" "$@"; }
  $ echo 'open DVN0' >&3; wait_for_text out 'DVN0> '
  $ clock 4; wait_for_text out 'State:RUN'
  $ clock 16; wait_for_text out 'State:DNE'
  $ printf '%s\n' 'container list /full' 'container show failover' 'task list' 'close' 'exit' >&3; exec 3>&-; wait
  $ grep -o 'Stat:.*' out | sed -n '1p;$p'
  Stat:OK!, Task: 100, Func:MRB Ctr: 0, State:RUN  20.0%
  Stat:OK!, Task: 100, Func:MRB Ctr: 0, State:DNE 100.0%

The mirror is whole again on drives 0 and 2, the spare is spent, and the
stripe's failed partition stays as it was:

  $ sed -n '/Executing: container list/,/Executing: close/p' out | sed '/^Stat:/d; s/Stat:.*$//'
  Executing: container list /full=TRUE 
  Num          Total  Oth Chunk          Scsi   Partition                                      Creation       
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size   State   RO Lk Task    Done%  Ent Date   Time    
  ----- ------ ------ --- ------ ------- ------ ------------- ------- -- -- ------- ------ --- ------ --------
   0    Mirror 2.00MB            None    0:00:0 64.0KB:2.44MB Normal                        0  000000 00:00:00
   mirror                                0:02:0 64.0KB:2.44MB Normal                        1  000000 00:00:00
  
   1    Stripe 4.00MB       64KB UnCfged 0:03:0 64.0KB:2.44MB                               0  000000 00:00:00
   stripe                                0:04:0 64.0KB!2.44MB                               1  000000 00:00:00
  
  
  DVN0> 
  Executing: container show failover 
  
  Container Scsi B:ID:L                       
  --------- ----------------------------------
    0       --- No Devices Assigned ---
    1       --- No Devices Assigned ---
  
  DVN0> 
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
  
  No tasks currently running on controller
  
  DVN0> 
  Executing: close 

A member that fails inside a session: its failure event reaches its array.
A fresh mirror without a spare; the session reads the events (the first
`clitest event` finds none and starts collecting them), then drive 1 is
told to fail at its next request, the way the emulator changes a running
machine. The event thread's first read of the adapter's events only takes
note of what is there, and it may come after the open has returned: the
drive fails only once the emulator's request trace shows the thread's
second read (opcode 0x4D). The event thread finds the failure in the
adapter's log and posts it for the mirror; `clitest event` is asked until it comes (the two minutes only
guard against a hang, as wait_for_text's do):

  $ rm -rf "$UBO_EMU_ROOT" && mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"drovan": {"adapters": [{"driver": "moskev", "host": 3,
  >   "channels": [{"type": "sata", "ports": 8, "devices": [
  >     {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000}]}],
  >   "arrays": [{"raid": "raid1", "unique_id": 77, "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 5000},
  >                 {"channel": 0, "id": 1, "blocks": 5000}]}]}]}}
  > JSON
  $ fail_in_session() {
  >   rm -f in out && mkfifo in
  >   UBO_EMU_TRACE=1 ubocli-emu -s kgrz < in > out 2> requests &
  >   exec 3> in
  >   echo 'open DVN0' >&3; wait_for_text out 'DVN0> '
  >   wait_for_text requests 'opcode 0x4D' 2
  >   echo 'clitest event' >&3; wait_for_text out 'No Events'
  >   "${PYTHON:-python3}" "$TESTDIR/../../tools/emu_drive_fail.py" "$UBO_EMU_ROOT" 1
  >   start=$SECONDS i=0
  >   until grep -q 'DRIVE_FAILURE' out || [ $((SECONDS - start)) -ge 120 ]; do
  >     i=$((i + 1)); echo 'clitest event' >&3; wait_for_text out 'DVN0> ' $((i + 2))
  >   done
  > }
  $ fail_in_session
  $ printf '%s\n' 'container list' 'close' 'exit' >&3; exec 3>&-; wait
  $ grep -A2 'DRIVE_FAILURE' out
  Received a container event ORV_CE_M_DRIVE_FAILURE (9).
   Container : 0
   Device: 0:0:0, card: 0x00000000
  $ sed -n '/Executing: container list/,/^$/p' out
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror 2.00MB            None    0:00:0 64.0KB:2.44MB 
   mirror                                0:01:0 64.0KB!2.44MB 
  

A member that fails inside a session whose mirror has a dedicated spare.
The clock is held again: the failure comes first (asked for until it
comes, as above), and only then is the clock moved past the next periodic
check (15 seconds), whose failover starts the rebuild onto the spare. The
controller reports the rebuild's start for the member it rebuilds; the
session takes it as its mirror's task and follows it to its end, and the
failover event names the mirror:

  $ rm -rf "$UBO_EMU_ROOT" && mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "drovan": {"adapters": [{"driver": "moskev", "host": 3, "task_step": 250,
  >   "channels": [{"type": "sata", "ports": 8, "devices": [
  >     {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000},
  >     {"id": 2, "capacity": 1000000}]}],
  >   "arrays": [{"raid": "raid1", "unique_id": 77, "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 5000},
  >                 {"channel": 0, "id": 1, "blocks": 5000}]},
  >     {"raid": "spare", "members": [{"channel": 0, "id": 2}], "for": 0}]}]}}
  > JSON
  $ fail_in_session
  $ clock 15; wait_for_text out 'State:RUN'
  $ clock 4; wait_for_text out 'State:RUN  20.0%'
  $ clock 16; wait_for_text out 'State:DNE'
  $ i=$((i + 1)); echo 'clitest event' >&3; wait_for_text out 'DVN0> ' $((i + 2))
  $ printf '%s\n' 'container list' 'close' 'exit' >&3; exec 3>&-; wait
  $ grep -o 'Stat:.*' out
  Stat:OK!, Task: 100, Func:MRB Ctr: 0, State:RUN   0.0%
  Stat:OK!, Task: 100, Func:MRB Ctr: 0, State:RUN  20.0%
  Stat:OK!, Task: 100, Func:MRB Ctr: 0, State:DNE 100.0%
  $ grep -A2 'FAILOVER_STARTED' out
  Received a container event ORV_CE_M_FAILOVER_STARTED (4).
   Container : 0
   Device: 0:0:0, card: 0x00000000
  $ sed -n '/Executing: container list/,/^$/p' out
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror 2.00MB            None    0:00:0 64.0KB:2.44MB 
   mirror                                0:02:0 64.0KB:2.44MB 
  

Run from a shell where the sandbox's variable is not exported, or given a
directory that is no sandbox, the tools say so in one line and write
nothing:

  $ mkdir elsewhere; cd elsewhere
  $ "${PYTHON:-python3}" "$TESTDIR/../../tools/emu_clock.py" "" 4
  emu_clock.py: no sandbox given: export UBO_EMU_ROOT (or VK_EMU_ROOT) in this shell to the running program's sandbox
  [1]
  $ "${PYTHON:-python3}" "$TESTDIR/../../tools/emu_drive_fail.py" "$PWD" 1
  emu_drive_fail.py: /*/elsewhere: no scenario.json there: not a sandbox a program has run in (glob)
  [1]
  $ ls -A
  $ cd ..
