Growing a volume set over further free space or by further containers. The
extend rows belong to other host systems: `clusterforall` offers them here.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >             {"bus": 0, "target": 1, "capacity": 2097280}],
  >   "containers": [
  >     {"number": 0, "type": "volume", "members": [{"disk": 0, "size": 204800}]},
  >     {"number": 1, "type": "volume", "members": [{"disk": 1, "size": 204800}]}]}]}}
  > JSON

Each free space joins the volume set by a request of its own: the first
stays when the second is refused as too small.

  $ cli clusterforall 'open ubo0 : container extend volume 0 (1,52428800) (0,10485760) : container list 0'
  
  Executing: open "ubo0" 
  
  
  Executing: container extend volume 0 ((ID=1),52,428,800 ) ((ID=0),10,485,760 ) 
  Command Error: <Could not extend the container.  The minimum container extension size is 32 MB.>
  
  
  Executing: container list 0 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  150MB            UnMap'd 0:00:0 64.0KB: 100MB 
                                         0:01:0  100MB:50.0MB 
  
  
  [1]

A volume set grows by a further container only when no file system is on
it:

  $ cli clusterforall 'open ubo0 : container extend mvolume 0 1'
  
  Executing: open "ubo0" 
  
  
  Executing: container extend mvolume 0 1 
  Command Error: <A container that was used to extend a volume had a file system on it.>
  
  [1]

More elements than one request holds are refused before anything is
asked:

  $ cli clusterforall "open ubo0 : container extend volume 0 $(printf '(1,1024) %.0s' $(seq 32))" | grep Error
  Command Error: <CLI does not support more than 32 free space elements for volume expansion.>
  $ cli clusterforall "open ubo0 : container extend mvolume 0 $(printf '1 %.0s' $(seq 32))" | grep Error
  Command Error: <CLI does not support more than 32 primary containers for multi-level volume expansion.>
