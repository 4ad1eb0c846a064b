The container list: one row per container with its members, sizes and
usage; a multilevel container lists its members beneath it, a missing
drive shows the address the adapter remembers for it (question marks when
it remembers none), and /full adds state, task and creation columns.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{}]}}
  > JSON

An adapter without containers:

  $ cli 'open ubo0 : container list : container list 5'
  
  Executing: open "ubo0" 
  
  
  Executing: container list 
  No containers found.
  
  
  Executing: container list 5 
  Container not found.
  
  [1]

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{
  >   "disk_sets": [{"label": "set"}],
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280, "disk_set": 0},
  >             {"bus": 0, "target": 1, "capacity": 2097280, "disk_set": 0},
  >             {"bus": 0, "target": 2, "capacity": 2097280, "disk_set": 0},
  >             {"bus": 0, "target": 3, "capacity": 2097280, "disk_set": 0}],
  >   "missing_disks": [{"bus": 0, "target": 9}],
  >   "containers": [
  >     {"number": 0, "type": "volume", "label": "Data", "members": [{"disk": 0, "size": 204800}]},
  >     {"number": 1, "type": "raid5", "label": "Parity",
  >      "members": [{"disk": 1, "size": 409600}, {"disk": 2, "size": 409600},
  >                  {"disk": 3, "size": 409600}]},
  >     {"number": 2, "type": "mirror",
  >      "members": [{"disk": 0, "size": 204800}, {"missing_disk": 0, "size": 204800}]},
  >     {"number": 3, "type": "raid10"},
  >     {"number": 40, "type": "mirror", "parent": 3,
  >      "members": [{"disk": 1, "size": 102400}, {"disk": 2, "size": 102400}]},
  >     {"number": 41, "type": "mirror", "parent": 3,
  >      "members": [{"disk": 3, "size": 102400}, {"disk": 0, "size": 102400}]}]}]}}
  > JSON

A volume with its label beneath it, a RAID-5 whose label stands at the start
of its second line, a mirror with a missing drive, and a stripe of two
mirrors:

  $ cli 'open ubo0 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB 
   Data
  
   1    RAID-5  400MB       64KB UnMap'd 0:01:0 64.0KB: 200MB 
   Parity                                0:02:0 64.0KB: 200MB 
                                         0:03:0 64.0KB: 200MB 
  
   2    Mirror  100MB            UnMap'd 0:00:0  100MB: 100MB 
                                         0:09:0  - Missing -  
  
   3    Stripe  100MB       64KB UnMap'd 
    40  Mirror 50.0MB                    0:01:0  200MB:50.0MB 
                                         0:02:0  200MB:50.0MB 
    41  Mirror 50.0MB                    0:03:0  200MB:50.0MB 
                                         0:00:0  200MB:50.0MB 
  
  
  [1]

A container number lists that container alone, a multilevel one with its
members:

  $ cli 'open ubo0 : container list 1 : container list /all=FALSE 3'
  
  Executing: open "ubo0" 
  
  
  Executing: container list 1 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    RAID-5  400MB       64KB UnMap'd 0:01:0 64.0KB: 200MB 
   Parity                                0:02:0 64.0KB: 200MB 
                                         0:03:0 64.0KB: 200MB 
  
  
  
  Executing: container list /all=FALSE 3 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   3    Stripe  100MB       64KB UnMap'd 
    40  Mirror 50.0MB                    0:01:0  200MB:50.0MB 
                                         0:02:0  200MB:50.0MB 
    41  Mirror 50.0MB                    0:03:0  200MB:50.0MB 
                                         0:00:0  200MB:50.0MB 
  
  
  [1]

With /full each member line also shows the state, the task and the creation
stamp:

  $ cli 'open ubo0 : container list /full'
  
  Executing: open "ubo0" 
  
  
  Executing: container list /full=TRUE 
  Num          Total  Oth Chunk          Scsi   Partition                                      Creation       
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size   State   RO Lk Task    Done%  Ent Date   Time    
  ----- ------ ------ --- ------ ------- ------ ------------- ------- -- -- ------- ------ --- ------ --------
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB                               0  031405 09:00:00
   Data
  
   1    RAID-5  400MB       64KB UnMap'd 0:01:0 64.0KB: 200MB                               0  031405 09:00:00
   Parity                                0:02:0 64.0KB: 200MB                               1  031405 09:00:00
                                         0:03:0 64.0KB: 200MB                               2  031405 09:00:00
  
   2    Mirror  100MB            UnMap'd 0:00:0  100MB: 100MB Normal                        0  031405 09:00:00
                                         0:09:0  - Missing -  Normal                        1  031405 09:00:00
  
   3    Stripe  100MB       64KB UnMap'd 
    40  Mirror 50.0MB                    0:01:0  200MB:50.0MB Normal                        0  031405 09:00:00
                                         0:02:0  200MB:50.0MB Normal                        1  031405 09:00:00
    41  Mirror 50.0MB                    0:03:0  200MB:50.0MB Normal                        0  031405 09:00:00
                                         0:00:0  200MB:50.0MB Normal                        1  031405 09:00:00
  
  
  [1]

A container whose record carries the mirror-of-snapshot word shows
"MirSnap" in the state column, here the second half of a broken pair:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{
  >   "disks": [{"bus": 0, "target": 0, "capacity": 100128},
  >             {"bus": 0, "target": 1, "capacity": 100128}],
  >   "containers": [
  >     {"number": 0, "type": "mirror", "mirror_state": "broken", "mirror_partner": 1,
  >      "members": [{"disk": 0, "size": 2048}]},
  >     {"number": 1, "type": "mirror", "mirror_state": "broken", "mirror_partner": 1,
  >      "mirror_primary": 0, "members": [{"disk": 1, "size": 2048}]}]}]}}
  > JSON
  $ cli 'open ubo0 : container list /full'
  
  Executing: open "ubo0" 
  
  
  Executing: container list /full=TRUE 
  Num          Total  Oth Chunk          Scsi   Partition                                      Creation       
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size   State   RO Lk Task    Done%  Ent Date   Time    
  ----- ------ ------ --- ------ ------- ------ ------------- ------- -- -- ------- ------ --- ------ --------
   0    Mirror 1.00MB  1         UnMap'd 0:00:0 64.0KB:1.00MB Broken                        0  031405 09:00:00
  
   1    Mirror 1.00MB  0         UnMap'd 0:01:0 64.0KB:1.00MB MirSnap                       0  031405 09:00:00
  
  
  [1]
