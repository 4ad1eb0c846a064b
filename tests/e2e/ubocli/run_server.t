The run server of ubocli-emu (UBO_EMU_RUN_SERVER; the fault sweep runs the
program through it): each run is a child of one process of the program and
prints, leaves and exits as a fresh process would, with the run's own
environment (here the emulator's trace, on standard error) and sandbox:
the label the second run gives shows in the third.

  $ run_all() {
  >   "${PYTHON:-python3}" "$TESTDIR/../../tools/run_server.py" "$@"
  > }
  $ cat > adapter.json <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "ubo": {"adapters": [{
  >   "host": 0, "info": {"container_count": 8},
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280}],
  >   "containers": [
  >     {"number": 0, "type": "volume", "label": "Data", "members": [{"disk": 0, "size": 204800}]}]}]}}
  > JSON
  $ mkdir direct served
  $ cp adapter.json direct/scenario.json
  $ cp adapter.json served/scenario.json
  $ cat > runs <<'EOF'
  > 'open ubo0 : container list'
  > 'open ubo0 : container set label 0 Served'
  > 'open ubo0 : container list'
  > 'open ubo9'
  > EOF
  $ run_all --fresh ubocli-emu UBO_EMU_RUN_SERVER UBO_EMU_ROOT="$PWD/direct" UBO_EMU_TRACE=1 < runs > direct.txt
  $ run_all ubocli-emu UBO_EMU_RUN_SERVER UBO_EMU_ROOT="$PWD/served" UBO_EMU_TRACE=1 < runs > served.txt

The adapter-event thread's own requests (the next adapter event) fall
between the command's as it gets to them, and are left out of both.

  $ grep -v GET_NEXT_ADAPTER_FIB direct.txt > direct.main
  $ grep -v GET_NEXT_ADAPTER_FIB served.txt > served.main
  $ diff direct.main served.main && grep -c '^2> ubo-emu: ' served.main
  515
  $ cmp direct/scenario.json served/scenario.json
  $ grep -v '^2> ' served.txt
  run: 'open ubo0 : container list'
  --------------------------------------------------------------------------------
  Brannic UBO RAID Controller Command Line Interface
  Copyright 1998-2006 Telmora Corp. All rights reserved.
  --------------------------------------------------------------------------------
  
  
  Executing: open "ubo0" 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB 
   Data
  
  
  [1]
  run: 'open ubo0 : container set label 0 Served'
  --------------------------------------------------------------------------------
  Brannic UBO RAID Controller Command Line Interface
  Copyright 1998-2006 Telmora Corp. All rights reserved.
  --------------------------------------------------------------------------------
  
  
  Executing: open "ubo0" 
  
  
  Executing: container set label 0 "Served" 
  
  [1]
  run: 'open ubo0 : container list'
  --------------------------------------------------------------------------------
  Brannic UBO RAID Controller Command Line Interface
  Copyright 1998-2006 Telmora Corp. All rights reserved.
  --------------------------------------------------------------------------------
  
  
  Executing: open "ubo0" 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB 
   Served
  
  
  [1]
  run: 'open ubo9'
  --------------------------------------------------------------------------------
  Brannic UBO RAID Controller Command Line Interface
  Copyright 1998-2006 Telmora Corp. All rights reserved.
  --------------------------------------------------------------------------------
  
  
  Executing: open "ubo9" 
  Command Error: <The requested controller does not exist.>
  
  [1]

A server the variable does not give a socket refuses to serve.

  $ UBO_EMU_RUN_SERVER=x ubocli-emu 'controller list'
  run server: not a socket: x
  [2]
