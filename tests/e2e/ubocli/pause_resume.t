Commands after a resume in the same session: the adapter runs again, and
none of them is refused as paused, however late the adapter's own pause
and resume events reach the session.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ run() { ubocli-emu -s clusterforall "$@" | tail -n +8 | grep -v '^Stat:'; }
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"host": 0, "info": {"type": 10, "board_oem": 3, "features": "0x905"},
  >   "disks": [{"bus": 0, "target": 0}, {"bus": 0, "target": 1}],
  >   "containers": [{"number": 0, "type": "mirror", "members": [{"disk": 0, "size": 2000},
  >                   {"disk": 1, "size": 2000}]}]}]}}
  > JSON

A resume of a running adapter, then a pause, which holds the adapter until
the next resume, each followed by commands:

  $ printf 'open ubo0\ncontroller resume_io\ncontroller show container_verify\ncontroller pause_io\ncontroller reset_scsi_bus 0\ncontroller resume_io\ncontroller reset_scsi_bus 0\ncontroller show container_verify\n' | run
  
  UBO0> 
  Executing: controller resume_io 
  
  UBO0> 
  Executing: controller show container_verify 
  Container verify DISABLED
  
  UBO0> 
  Executing: controller pause_io 
  
  UBO0> 
  Executing: controller reset_scsi_bus 0  
  Command Error: <The controller is paused. It must be resumed before the request can be executed.>
  
  UBO0> 
  Executing: controller resume_io 
  
  UBO0> 
  Executing: controller reset_scsi_bus 0  
  
  UBO0> 
  Executing: controller show container_verify 
  Container verify DISABLED
  
  UBO0> 

Fifty resumes in one session, each followed by a command:

  $ { echo 'open ubo0'; for i in $(seq 50); do printf 'controller resume_io\ncontroller show container_verify\n'; done; } | run > out
  $ grep -c 'Container verify' out
  50
  $ grep -c 'paused' out
  0
  [1]
