The controller commands that change or exercise the open adapter. The
board here (OEM code 4, with an alarm) offers the alarm and the container
verification; the rows of other host systems (pause_io, free_snapshots,
the benchmark) are offered with clusterforall.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ run() { ubocli-emu -s clusterforall "$@" | tail -n +8 | grep -v '^Stat:'; }
  $ field() { "${PYTHON:-python3}" -c 'import json,sys; a=json.load(open(sys.argv[1]))["ubo"]["adapters"][0]; print(eval(sys.argv[2]))' "$UBO_EMU_ROOT/scenario.json" "$1"; }
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"host": 0, "info": {"type": 10, "board_oem": 3, "features": "0x905"},
  >   "disks": [{"bus": 0, "target": 0}, {"bus": 0, "target": 1}],
  >   "containers": [{"number": 0, "type": "mirror", "members": [{"disk": 0, "size": 2000},
  >                   {"disk": 1, "size": 2000, "failed": true}]}],
  >   "battery": {"present": true, "good": true}}]}}
  > JSON

The alarm: a disabled alarm ignores the test; enabled, it sounds and is
silenced:

  $ printf 'open ubo0\ncontroller alarm disable\ncontroller alarm test\ncontroller alarm enable\ncontroller alarm test\ncontroller alarm silence\n' | run
  
  UBO0> 
  Executing: controller alarm disable 
  
  UBO0> 
  Executing: controller alarm test 
  Command Error: <The currently opened controller ignored the alarm command due to the fact that the adapter alarm is disabled.>
  
  UBO0> 
  Executing: controller alarm enable 
  
  UBO0> 
  Executing: controller alarm test 
  
  UBO0> 
  Executing: controller alarm silence 
  
  UBO0> 
  $ field 'a["info"]["alarm_on"]'
  True

Automatic failover is off unless /failover_enabled turns it on (on a board
of OEM code 3 it is the other way round):

  $ printf 'open ubo0\ncontroller show automatic_failover\ncontroller set automatic_failover /failover_enabled\ncontroller show automatic_failover\ncontroller set automatic_failover\ncontroller show automatic_failover\n' | run
  
  UBO0> 
  Executing: controller show automatic_failover 
  Automatic failover DISABLED
  
  UBO0> 
  Executing: controller set automatic_failover /failover_enabled=TRUE 
  
  UBO0> 
  Executing: controller show automatic_failover 
  Automatic failover ENABLED
  
  UBO0> 
  Executing: controller set automatic_failover 
  
  UBO0> 
  Executing: controller show automatic_failover 
  Automatic failover DISABLED
  
  UBO0> 

The background verification of all containers: one priority at most;
without switches it starts with priority LOW, /verify_enabled=FALSE stops
it, and a start with /high runs it at priority HIGH:

  $ printf 'open ubo0\ncontroller set container_verify /high /low\ncontroller set container_verify\ncontroller show container_verify\ncontroller set container_verify /verify_enabled=FALSE /medium\ncontroller show container_verify\ncontroller set container_verify /high\ncontroller show container_verify\n' | run
  
  UBO0> 
  Executing: controller set container_verify /high=TRUE /low=TRUE 
  Command Error: <Only one of /high, /medium, and /low can be specified.
  >
  
  UBO0> 
  Executing: controller set container_verify 
  
  UBO0> 
  Executing: controller show container_verify 
  Container verify ENABLED
  Errors found 0
  Priority of task: LOW
  
  UBO0> 
  Executing: controller set container_verify /verify_enabled=FALSE /medium=TRUE 
  
  UBO0> 
  Executing: controller show container_verify 
  Container verify DISABLED
  
  UBO0> 
  Executing: controller set container_verify /high=TRUE 
  
  UBO0> 
  Executing: controller show container_verify 
  Container verify ENABLED
  Errors found 0
  Priority of task: HIGH
  
  UBO0> 

Pausing I/O: a paused adapter cannot be paused again; resume_io ends the
pause:

  $ printf 'open ubo0\ncontroller pause_io\ncontroller pause_io 20\ncontroller resume_io\n' | run
  
  UBO0> 
  Executing: controller pause_io 
  
  UBO0> 
  Executing: controller pause_io 20  
  Command Error: <The controller is paused. It must be resumed before the request can be executed.>
  
  UBO0> 
  Executing: controller resume_io 
  
  UBO0> 
  $ field 'a["info"]["paused"]'
  False

A bus reset names a bus of the adapter:

  $ printf 'open ubo0\ncontroller reset_scsi_bus 0\ncontroller reset_scsi_channel 0\ncontroller reset_scsi_bus 4\n' | run
  
  UBO0> 
  Executing: controller reset_scsi_bus 0  
  
  UBO0> 
  Executing: controller reset_scsi_channel 0  
  
  UBO0> 
  Executing: controller reset_scsi_bus 4  
  Command Error: <The specified channel was not found on the controller. >
  
  UBO0> 
  $ field 'a["settings"]["bus_resets"]'
  [0, 0]

The benchmark option is not available on this host system; NVRAM of
unconfigured snapshots is reported and freed; the battery is
reconditioned:

  $ printf 'open ubo0\ncontroller set benchmark /enabled\ncontroller show benchmark\ncontroller show unconfigured_snapshots\ncontroller free_snapshots\ncontroller battery_recondition\n' | run
  
  UBO0> 
  Executing: controller set benchmark /enabled=TRUE 
  Command Error: <The requested function is not currently available on this operating system.>
  
  UBO0> 
  Executing: controller show benchmark 
  Command Error: <The requested function is not currently available on this operating system.>
  
  UBO0> 
  Executing: controller show unconfigured_snapshots 
  
  No NVRAM is being used for unconfigured snapshots
  
  UBO0> 
  Executing: controller free_snapshots 
  
  UBO0> 
  Executing: controller battery_recondition 
  
  UBO0> 

The dead partitions of a disk are removed: the mirror's failed half on
disk 1 goes, the one on disk 0 stays:

  $ printf 'open ubo0\ndisk remove dead_partitions (0,0,0)\ndisk remove dead_partitions (0,1,0)\n' | run
  
  UBO0> 
  Executing: disk remove dead_partitions (BUS=0,ID=0,LUN=0) 
  
  UBO0> 
  Executing: disk remove dead_partitions (BUS=0,ID=1,LUN=0) 
  
  UBO0> 
  $ field '[(m["disk"], m.get("zeroed", False)) for m in a["containers"][0]["members"]]'
  [(0, False)]

A board of OEM code 3 has automatic failover on unless /failover_enabled
turns it off, and offers the firmware commands:

  $ "${PYTHON:-python3}" -c 'import json,sys; p=sys.argv[1]; d=json.load(open(p)); d["ubo"]["adapters"][0]["info"]["board_oem"]=2; json.dump(d, open(p, "w"))' "$UBO_EMU_ROOT/scenario.json"
  $ printf 'open ubo0\ncontroller set automatic_failover\ncontroller show automatic_failover\ncontroller set automatic_failover /failover_enabled=FALSE\ncontroller show automatic_failover\n' | run
  
  UBO0> 
  Executing: controller set automatic_failover 
  
  UBO0> 
  Executing: controller show automatic_failover 
  Automatic failover ENABLED
  
  UBO0> 
  Executing: controller set automatic_failover /failover_enabled=FALSE 
  
  UBO0> 
  Executing: controller show automatic_failover 
  Automatic failover DISABLED
  
  UBO0> 

The firmware saved to a flash-image set compares equal and writes back;
a set that does not exist is refused:

  $ cd "$UBO_EMU_ROOT"
  $ printf 'open ubo0\ncontroller firmware save "fw"\ncontroller firmware compare "fw"\ncontroller firmware save "fw"\ncontroller firmware update "fw"\ncontroller firmware compare "none"\n' | run
  
  UBO0> 
  Executing: controller firmware save "fw" 
  
  UBO0> 
  Executing: controller firmware compare "fw" 
  
  The controller's firmware matches the firmware in the specified flash image file.
  
  UBO0> 
  Executing: controller firmware save "fw" 
  Command Error: <Unable to save the controller's flash image to the specified file because a file by that name already exists.>
  
  UBO0> 
  Executing: controller firmware update "fw" 
  
  !!The controller's firmware has been successfully updated; you need to restart the system!!.
  
  UBO0> 
  Executing: controller firmware compare "none" 
  Command Error: <The operation failed because the specified file could not be read.>
  
  UBO0> 
  $ ls fw*
  fw01.ufi
  fw02.ufi
