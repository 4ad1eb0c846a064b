The creation of a stripe, a RAID-5 or a RAID-10 resolves its free space
before it counts its elements, so a free space that cannot be had is named
first; a mirror the controller cannot build by scrubbing is reported with
the status alone.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >                                  {"bus": 0, "target": 1, "capacity": 2097280}]}]},
  >  "drovan": {"adapters": [{"driver": "moskev", "host": 3,
  >   "channels": [{"type": "sata", "ports": 8, "devices": [
  >     {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000}]}]}]}}
  > JSON

A free space on a drive the adapter does not have, with more elements than
each kind takes:

  $ for kind in stripe raid5 raid10; do
  >   cli "open ubo0 : container create $kind ((0,5),1048576) $(printf '1 %.0s' $(seq 33))" | grep Error
  > done
  Command Error: <1,048,576  bytes cannot be found on device (BUS=0,ID=5,LUN=0)>
  Command Error: <1,048,576  bytes cannot be found on device (BUS=0,ID=5,LUN=0)>
  Command Error: <1,048,576  bytes cannot be found on device (BUS=0,ID=5,LUN=0)>

The Drovan adapter builds mirrors only by clearing:

  $ cli 'open DVN0 : container create new_mirror ((0,0)) (0,1) : close'
  
  Executing: open "DVN0" 
  
  
  Executing: container create new_mirror (BUS=0,ID=0) (BUS=0,ID=1) 
  Command Error: <The specified container type is invalid for the attempted operation.>
  
  
  Executing: close 
  
  [1]
