Deleting a snapshot container ends the snapshot and then destroys the
backing container, which the snapshot's removal brought back to the number
the snapshot had (the number a snapshot always takes from its backing
container).

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ mkdir -p "$UBO_EMU_ROOT"
  $ scenario() {
  > cat > "$UBO_EMU_ROOT/scenario.json" <<JSON
  > {"ubo": {"adapters": [{
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >             {"bus": 0, "target": 1, "capacity": 2097280}],
  >   "containers": [
  >     {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 40000}]},
  >     {"number": 40, "type": "volume", "members": [{"disk": 1, "size": 30000}]},
  >     {"number": 3, "type": "snapshot", $1 "snapshot": {"source": 1, "backing": 40,
  >      "remove": 3, "own": 3, "info": [0, 1, 1, 2000, 500, 0, 10, 20, 30, 40, 50, 60]}}]}]}}
  > JSON
  > }

Nobody holds the snapshot: the delete leaves the source alone.

  $ scenario
  $ cli clusterforall 'open ubo0 : container delete 3 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container delete 3 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Volume 19.5MB            UnMap'd 0:00:0 64.0KB:19.5MB 
  
  
  [1]

The host has the snapshot's disk open: the delete refuses a container in
use and changes nothing; the unconditional delete asks the host again,
unconditionally, and both the snapshot and its backing container go:

  $ scenario '"disk": "sdc", "open": true,'
  $ cli clusterforall 'open ubo0 : container delete 3 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container delete 3 
  Command Error: <The system could not complete the requested operation because the specified container has important data on it.>
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Volume 19.5MB            UnMap'd 0:00:0 64.0KB:19.5MB 
  
   3+40 Volume 14.6MB  3         Open    0:01:0 64.0KB:14.6MB 
  
  40    Volume 14.6MB            Open    0:01:0 64.0KB:14.6MB 
  
  
  [1]
  $ cli clusterforall 'open ubo0 : container delete /unconditional=TRUE 3 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container delete /unconditional=TRUE 3 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Volume 19.5MB            UnMap'd 0:00:0 64.0KB:19.5MB 
  
  
  [1]

A snapshot lives on its backing container: the adapter holds that container
while the snapshot lives. Deleting it is refused as the delete of a container
in use, the unconditional delete is refused by the adapter, and the source,
the snapshot and its backing container all stay listed:

  $ scenario
  $ cli clusterforall 'open ubo0 : container delete 40 : container delete /unconditional=TRUE 40 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container delete 40 
  Command Error: <The system could not complete the requested operation because the specified container has important data on it.>
  
  
  Executing: container delete /unconditional=TRUE 40 
  Command Error: <The controller was not successful in destroying the container.>
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Volume 19.5MB            UnMap'd 0:00:0 64.0KB:19.5MB 
  
   3+40 Volume 14.6MB  3         UnMap'd 0:01:0 64.0KB:14.6MB 
  
  40    Volume 14.6MB            Open    0:01:0 64.0KB:14.6MB 
  
  
  [1]
  $ grep -c '"type": "volume"' "$UBO_EMU_ROOT/scenario.json"
  2
  $ grep -c '"type": "snapshot"' "$UBO_EMU_ROOT/scenario.json"
  1

A scenario whose snapshot names a backing container the adapter does not
hold is refused when it is loaded, in one line, and left as written:

  $ sed -i 's/"number": 40,/"number": 41,/' "$UBO_EMU_ROOT/scenario.json"
  $ cp "$UBO_EMU_ROOT/scenario.json" written
  $ ubocli-emu -s 'open ubo0 : container list'
  ubo-emu: */ubo/scenario.json: ubo.adapters[0].containers[2].snapshot.backing: no container 40 backs the snapshot (glob)
  [1]
  $ cmp written "$UBO_EMU_ROOT/scenario.json"
