The container numbers an adapter has come from its own answer, bounded by
the library's 64: an adapter that answers a count of 0 has none (nothing
listed, no number to label or to give a new container), and one that
answers more than 64 (here through a reply the scenario cannot hold) has
records the library cannot use, which its open reports.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"info": {"container_count": 0},
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280}]}]}}
  > JSON
  $ cli 'open ubo0 : container list : container set label 3 x : container create volume (0,10485760)'
  
  Executing: open "ubo0" 
  
  
  Executing: container list 
  No containers found.
  
  
  Executing: container set label 3 "x" 
  Command Error: <The specified container was not valid for the specified operation.>
  
  
  Executing: container create volume ((ID=0),10,485,760 ) 
  Command Error: <The maximum number of containers has been exceeded for this controller.  Please delete a container before trying to create a new one.>
  
  [1]
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"faults": [{"type": "reply", "code": 4, "reply": 2147483647}]}]}}
  > JSON
  $ cli 'open ubo0 : controller details'
  
  Executing: open "ubo0" 
  Command Error: <The internal container structures on the controller are invalid.>
  
  
  Executing: controller details 
  Component Revisions
  -------------------
                  CLI: 4.1-0 (Build #7420)
                  API: 4.1-0 (Build #7420)
  
  [1]
