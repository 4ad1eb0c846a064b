The commands that change one container in place: its label, protection,
lock, I/O delay, number, level, scrub and deletion. Each reports the
adapter's refusal as a command error.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"host": {"time": 1000000000},
  >  "ubo": {"adapters": [{
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >             {"bus": 0, "target": 1, "capacity": 2097280}],
  >   "containers": [
  >     {"number": 0, "type": "volume", "members": [{"disk": 0, "size": 204800}]},
  >     {"number": 1, "type": "mirror",
  >      "members": [{"disk": 0, "size": 204800}, {"disk": 1, "size": 204800}]}]}]}}
  > JSON

A label of up to 16 characters is kept; a longer one is refused:

  $ cli 'open ubo0 : container set label 0 Accounts : container set label 1 ABCDEFGHIJKLMNOPQ : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container set label 0 "Accounts" 
  
  
  Executing: container set label 1 "ABCDEFGHIJKLMNOPQ" 
  Command Error: <16 characters allowed for label>
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB 
   Accounts
  
   1    Mirror  100MB            UnMap'd 0:00:0  100MB: 100MB 
                                         0:01:0 64.0KB: 100MB 
  
  
  [1]

Protection and lock show in the full list:

  $ cli 'open ubo0 : container readonly 0 : container lock 1 : container list /full : container readwrite 0 : container unlock 1 : container list /full'
  
  Executing: open "ubo0" 
  
  
  Executing: container readonly 0 
  
  
  Executing: container lock 1 
  
  
  Executing: container list /full=TRUE 
  Num          Total  Oth Chunk          Scsi   Partition                                      Creation       
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size   State   RO Lk Task    Done%  Ent Date   Time    
  ----- ------ ------ --- ------ ------- ------ ------------- ------- -- -- ------- ------ --- ------ --------
   0    Volume  100MB            Valid   0:00:0 64.0KB: 100MB         RO                    0  031405 09:00:00
   /dev/sda             Accounts
  
   1    Mirror  100MB            UnMap'd 0:00:0  100MB: 100MB Normal     L                  0  031405 09:00:00
                                         0:01:0 64.0KB: 100MB Normal     L                  1  031405 09:00:00
  
  
  
  Executing: container readwrite 0 
  
  
  Executing: container unlock 1 
  
  
  Executing: container list /full=TRUE 
  Num          Total  Oth Chunk          Scsi   Partition                                      Creation       
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size   State   RO Lk Task    Done%  Ent Date   Time    
  ----- ------ ------ --- ------ ------- ------ ------------- ------- -- -- ------- ------ --- ------ --------
   0    Volume  100MB            Valid   0:00:0 64.0KB: 100MB                               0  031405 09:00:00
   /dev/sda             Accounts
  
   1    Mirror  100MB            UnMap'd 0:00:0  100MB: 100MB Normal                        0  031405 09:00:00
                                         0:01:0 64.0KB: 100MB Normal                        1  031405 09:00:00
  
  
  [1]

The I/O delay, a scrub of the mirror (refused on a volume); a second scrub
while one runs is refused, and its /wait still waits for the running task
to end:

  $ cli 'open ubo0 : container set io_delay 1 20 : container scrub 0 : container scrub /no_repair 1 : container scrub /wait=TRUE 1 : task list'
  
  Executing: open "ubo0" 
  
  
  Executing: container set io_delay 1 20  
  
  
  Executing: container scrub 0 
  Command Error: <This operation can only be performed on a redundant container (that is, RAID-5 set or mirror set).>
  
  
  Executing: container scrub /no_repair=TRUE 1 
  
  
  Executing: container scrub /wait=TRUE 1 
  Command Error: <The redundant container's scrub (consistency check) operation could not be performed because it was in the wrong state.>
  
  
  Executing: task list 
  
  Controller Tasks
  
  TaskId Function  Done%  Container State Specific1 Specific2
  ------ -------- ------- --------- ----- --------- ---------
  
  No tasks currently running on controller
  
  [1]

Moving to a number in use is refused; to a free number it renumbers:

  $ cli 'open ubo0 : container move 0 1 : container move 0 5 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container move 0 1 
  Command Error: <The container number specified as the destination in a move (rename) operation is already in use.>
  
  
  Executing: container move 0 5 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Mirror  100MB            UnMap'd 0:00:0  100MB: 100MB 
                                         0:01:0 64.0KB: 100MB 
  
   5    Volume  100MB            Valid   0:00:0 64.0KB: 100MB 
   /dev/sdb             Accounts
  
  
  [1]

A level above a container (it takes a free number for the new member):

  $ cli 'open ubo0 : container add_level 5 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container add_level 5 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Mirror  100MB            UnMap'd 0:00:0  100MB: 100MB 
                                         0:01:0 64.0KB: 100MB 
  
   5    Volume  100MB            UnMap'd 
    63  Volume  100MB                    0:00:0 64.0KB: 100MB 
  
  
  [1]

Promotion is refused for a mirror (only volume sets become levels); a
container that does not exist is refused by every command; deleting the
mirror frees its space:

  $ cli 'open ubo0 : container promote 1 : container list : container lock 9 : container delete 9 : container delete 1 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container promote 1 
  Command Error: <The specified container type is invalid for the attempted operation.>
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Mirror  100MB            UnMap'd 0:00:0  100MB: 100MB 
                                         0:01:0 64.0KB: 100MB 
  
   5    Volume  100MB            UnMap'd 
    63  Volume  100MB                    0:00:0 64.0KB: 100MB 
  
  
  
  Executing: container lock 9 
  Command Error: <The specified container was not found.>
  
  
  Executing: container delete 9 
  Command Error: <The specified container was not found.>
  
  
  Executing: container delete 1 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   5    Volume  100MB            UnMap'd 
    63  Volume  100MB                    0:00:0 64.0KB: 100MB 
  
  
  [1]

A container over member containers that hold member containers goes with
them all, down every level:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"target": 0}, {"target": 1}], "containers": [
  >   {"number": 1, "type": "volume"},
  >   {"number": 2, "type": "stripe", "parent": 1},
  >   {"number": 3, "type": "mirror", "parent": 2,
  >    "members": [{"disk": 0, "size": 2048}, {"disk": 1, "size": 2048}]}]}]}}
  > JSON
  $ cli 'open ubo0 : container delete 1 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container delete 1 
  
  
  Executing: container list 
  No containers found.
  
  [1]
