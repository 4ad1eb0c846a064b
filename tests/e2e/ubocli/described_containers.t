Containers and disks described in the hardware's own terms: the creation
stamp the firmware gave a container's partitions, the kind its information
record reports, a drive's block size and a disk set that spans shared and
private channels.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cli() { ubocli-emu clusterforall "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{
  >   "info": {"serial": 4369, "serial_signature": 4210749441, "shared_channels": [255, 2]},
  >   "disk_sets": [{"label": "spans", "stamp": 546106480739266314, "shared": "mixed"}],
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >             {"bus": 0, "target": 1, "capacity": 1048640, "block_size": 4096},
  >             {"bus": 1, "target": 0, "disk_set": 0}],
  >   "containers": [
  >     {"number": 0, "type": "volume", "created": "2009-11-02 17:45:06",
  >      "members": [{"disk": 0, "size": 204800}]},
  >     {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 204800}]},
  >     {"number": 2, "type": "volume", "record_kind": 7, "members": [{"disk": 1, "size": 204800}]}]}]}}
  > JSON

Container 0 carries the stamp it was given, container 1 the default one;
the record of container 2 reports kind 7, a reconfiguration container:

  $ cli 'open ubo0 : container list /full'
  
  Executing: open "ubo0" 
  
  
  Executing: container list /full=TRUE 
  Num          Total  Oth Chunk          Scsi   Partition                                      Creation       
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size   State   RO Lk Task    Done%  Ent Date   Time    
  ----- ------ ------ --- ------ ------- ------ ------------- ------- -- -- ------- ------ --- ------ --------
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB                               0  110209 17:45:06
  
   1    Volume  100MB            UnMap'd 0:00:0  100MB: 100MB                               0  031405 09:00:00
  
   2    Reconf
  
  
  [1]

A kind the library does not know (9) makes the record unusable:

  $ sed -i 's/"record_kind": 7/"record_kind": 9/' "$UBO_EMU_ROOT/scenario.json"
  $ cli 'open ubo0 : container list 2'
  
  Executing: open "ubo0" 
  
  
  Executing: container list 2 
  Command Error: <The internal container structures on the controller are invalid.>
  
  [1]

The drive at 0:01:0 has blocks of 4,096 bytes:

  $ cli 'open ubo0 : disk list'
  
  Executing: open "ubo0" 
  
  
  Executing: disk list 
  
  B:ID:L  Device Type     Blocks    Bytes/Block Usage            Shared Rate
  ------  --------------  --------- ----------- ---------------- ------ ----
  0:00:0   Disk            2097280   512         Initialized      NO     160 
  0:01:0   Disk            1048640   4096        Initialized      NO     160 
  1:00:0   Disk            2097152   512         Initialized      YES    160 
  
  [1]

The set over both kinds of channel carries neither the shared nor the
private bit; the library treats a record without the shared bit as no
set at all, so the list has none to show:

  $ cli 'open ubo0 : disk_set list'
  
  Executing: open "ubo0" 
  
  
  Executing: disk_set list 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  
  Command Error: <Have no disk sets.>
  
  [1]

The "other container" of a broken mirror is the half its partitions name
as their partner (`mirror_partner`); that half, which the controller does
not report, the library lists from the partitions that name it:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"bus": 0, "target": 0}],
  >   "containers": [{"number": 0, "type": "mirror", "mirror_state": "broken",
  >                   "mirror_partner": 4, "members": [{"disk": 0, "size": 204800}]}]}]}}
  > JSON
  $ cli 'open ubo0 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  100MB  4         UnMap'd 0:00:0 64.0KB: 100MB 
  
   4    None  
  
  
  [1]
