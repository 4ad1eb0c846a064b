The snapshot commands, the drive letters and the controller rescan. The
snapshot rows and the drive-letter rows belong to other host systems:
`clusterforall` offers them here.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >             {"bus": 0, "target": 1, "capacity": 2097280}],
  >   "containers": [
  >     {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 40000}]},
  >     {"number": 40, "type": "volume", "members": [{"disk": 1, "size": 30000}]},
  >     {"number": 5, "type": "snapshot", "snapshot": {"source": 1, "backing": 40,
  >      "info": [0, 1, 0, 2000, 500, 0, 1, 2, 3, 4, 5, 6, 5, 13, 1, 15, 16]}},
  >     {"number": 6, "type": "snapshot", "snapshot": {"source": 1, "backing": 40,
  >      "remove": 6, "own": 3, "info": [0, 1, 1, 2000, 500, 0, 10, 20, 30, 40, 50, 60]}}]}]}}
  > JSON

A snapshot's mode and counters; a compact one also says how much of its
backing space it used:

  $ cli clusterforall 'open ubo0 : container show snapshot 5 : container show snapshot 6 : container show snapshot 1'
  
  Executing: open "ubo0" 
  
  
  Executing: container show snapshot 5 
  
  Snapshot information for container #5:
               Mode: Non-Compact
         Total I/Os: 6
     Data Copy I/Os: 4
  
  
  Executing: container show snapshot 6 
  
  Snapshot information for container #6:
               Mode: Compact
       Backing Used: 25 percent
         Total I/Os: 60
     Data Copy I/Os: 40
  Compact Mode I/Os: 110
  
  
  Executing: container show snapshot 1 
  Command Error: <This operation cannot be performed because the container is not a snapshot container.>
  
  [1]

Updating copies the archive back; removing ends the snapshot:

  $ cli clusterforall 'open ubo0 : container update snapshot /wait=TRUE 5 : container remove snapshot 6 : container remove snapshot /unconditional=TRUE 6'
  
  Executing: open "ubo0" 
  
  
  Executing: container update snapshot /wait=TRUE 5 
  Command Error: <The requested function is not currently available on this operating system.>
  
  
  Executing: container remove snapshot 6 
  
  
  Executing: container remove snapshot /unconditional=TRUE 6 
  Command Error: <The specified container was not found.>
  
  [1]

Drive letters belong to other host systems: this one answers that it has
none.

  $ cli clusterforall 'open ubo0 : container assign drive_letter 1 : container assign drive_letter 1 e : container remove drive_letter e'
  
  Executing: open "ubo0" 
  
  
  Executing: container assign drive_letter 1 
  Command Error: <The requested function is not currently available on this operating system.>
  
  
  Executing: container assign drive_letter 1 "e" 
  Command Error: <The requested function is not currently available on this operating system.>
  
  
  Executing: container remove drive_letter "e" 
  Command Error: <The requested function is not currently available on this operating system.>
  
  [1]

The rescan pauses the adapter's I/O and resumes it:

  $ cli 'open ubo0 : controller rescan'
  
  Executing: open "ubo0" 
  
  
  Executing: controller rescan 
  
  [1]

When the pause is refused nothing is resumed: one error line only.

  $ cli 'open /readonly=TRUE ubo0 : controller rescan'
  
  Executing: open /readonly=TRUE "ubo0" 
  
  
  Executing: controller rescan 
  Command Error: <This operation can only be performed if the controller was opened for read-write access.>
  
  [1]

A new snapshot of a container onto a backing container: this host offers
no way to take one, and the backing container stays what it was:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >             {"bus": 0, "target": 1, "capacity": 2097280}],
  >   "containers": [
  >     {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 400000}]},
  >     {"number": 2, "type": "volume", "members": [{"disk": 1, "size": 70000}]}]}]}}
  > JSON
  $ cli clusterforall 'open ubo0 : container create snapshot 1 2 : container show snapshot 2'
  
  Executing: open "ubo0" 
  
  
  Executing: container create snapshot 1 2 
  Command Error: <The function specified is not supported for this controller.>
  
  
  Executing: container show snapshot 2 
  Command Error: <This operation cannot be performed because the container is not a snapshot container.>
  
  [1]

A chunk or stripe size given as 0 is a size like any other, and the
adapter's to refuse; only a line that gives none gets the default:

  $ cli clusterforall 'open ubo0 : container create snapshot /chunk_size=0 1 2 : container create snapshot /stripe_size=0 1 2'
  
  Executing: open "ubo0" 
  
  
  Executing: container create snapshot /chunk_size=0  1 2 
  Command Error: <The specified chunk or stripe size is invalid.>
  
  
  Executing: container create snapshot /stripe_size=0  1 2 
  Command Error: <The specified chunk or stripe size is invalid.>
  
  [1]

The host has the backing container's own number open: the removal is
refused and changes nothing; the unconditional removal asks the host again,
unconditionally, and the backing container comes back at its own number:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >             {"bus": 0, "target": 1, "capacity": 2097280}],
  >   "containers": [
  >     {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 40000}]},
  >     {"number": 40, "type": "volume", "members": [{"disk": 1, "size": 30000}]},
  >     {"number": 6, "type": "snapshot", "snapshot": {"source": 1, "backing": 40,
  >      "remove": 6, "own": 3, "info": [0, 1, 1, 2000, 500, 0, 10, 20, 30, 40, 50, 60]}},
  >     {"number": 3, "disk": "sdc", "open": true}]}]}}
  > JSON
  $ cli clusterforall 'open ubo0 : container remove snapshot 6 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container remove snapshot 6 
  Command Error: <The system could not complete the delete request because the specified container is either mounted or opened.>
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Volume 19.5MB            UnMap'd 0:00:0 64.0KB:19.5MB 
  
   6+40 Volume 14.6MB  6         UnMap'd 0:01:0 64.0KB:14.6MB 
  
  40    Volume 14.6MB            Open    0:01:0 64.0KB:14.6MB 
  
  
  [1]
  $ cli clusterforall 'open ubo0 : container remove snapshot /unconditional=TRUE 6 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container remove snapshot /unconditional=TRUE 6 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Volume 19.5MB            UnMap'd 0:00:0 64.0KB:19.5MB 
  
   3    Volume 14.6MB            Deleted 0:01:0 64.0KB:14.6MB 
  
  
  [1]
