The run server of vk_cli-emu (VK_EMU_RUN_SERVER; the fault sweep runs the
program through it): each run is a child of one process of the program and
prints, leaves and exits as a fresh process would. The controllers are
discovered before main(), in each run, with the run's own sandbox: the
name the second run gives and the delete of the fourth show in the runs
after them.

  $ run_all() {
  >   "${PYTHON:-python3}" "$TESTDIR/../../tools/run_server.py" "$@"
  > }
  $ cat > runs <<'EOF'
  > /c0 show unitstatus
  > /c0/u1 set name=served
  > /c0/u1 show name
  > /c0/u1 del quiet noscan
  > /c0 show unitstatus
  > /c7 show
  > EOF
  $ run_all --fresh vk_cli-emu VK_EMU_RUN_SERVER VK_EMU_ROOT="$PWD/direct" < runs > direct.txt
  $ run_all vk_cli-emu VK_EMU_RUN_SERVER VK_EMU_ROOT="$PWD/served" < runs > served.txt
  $ diff direct.txt served.txt && cat served.txt
  run: /c0 show unitstatus
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-5    OK             -       -       64K     2794.54   ON     OFF    
  u1    RAID-1    OK             -       -       -       465.762   ON     OFF    
  
  [0]
  run: /c0/u1 set name=served
  Naming unit /c0/u1 to [served] ... Done.
  
  [0]
  run: /c0/u1 show name
  /c0/u1 name = served               
  
  [0]
  run: /c0/u1 del quiet noscan
  Deleting unit c0/u1 ...Done.
  
  
  [0]
  run: /c0 show unitstatus
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-5    OK             -       -       64K     2794.54   ON     OFF    
  
  [0]
  run: /c7 show
  2> Error: (CLI:003) Specified controller does not exist.
  2> 
  2> 
  [1]
  $ cmp direct/scenario.json served/scenario.json

A server the variable does not give a socket refuses to serve.

  $ VK_EMU_RUN_SERVER=x vk_cli-emu show
  run server: not a socket: x
  [2]
