Failover space: drives dedicated to one redundant container or global to
all of them, assigned, removed and shown. An assignment is refused when
the drive has no free region as large as the container's members, unless
it is unconditional. A drive the adapter remembers but cannot reach is a
missing global spare. A removal the adapter refuses changes no drive.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"host": 0,
  >   "disks": [{"bus": 0, "target": 0, "capacity": 204928}, {"bus": 0, "target": 1, "capacity": 204928},
  >             {"bus": 0, "target": 2, "capacity": 204928}, {"bus": 0, "target": 3, "capacity": 204928},
  >             {"bus": 0, "target": 4, "capacity": 2000}],
  >   "missing_disks": [{"target": 9}],
  >   "containers": [{"number": 1, "type": "mirror",
  >                   "members": [{"disk": 0, "size": 100000}, {"disk": 1, "size": 100000}]}]}]}}
  > JSON
  $ run() { ubocli-emu "$1" | tail -n +6; }

  $ run 'container show failover : open ubo0 : container show failover'
  
  Executing: container show failover 
  Command Error: <Adapter must be opened before this command is used.>
  
  
  Executing: open "ubo0" 
  
  
  Executing: container show failover 
  
  Container Scsi B:ID:L                       
  --------- ----------------------------------
   GLOBAL  
   MISSING  0:09:0 
    1       --- No Devices Assigned ---
  

A dedicated spare for the mirror, one too small for it refused and then
taken unconditionally, and a global spare:

  $ run 'open ubo0 : container set failover 1 2 : container set failover 1 4 : container set failover /unconditional=TRUE 1 4 : container set global_failover 3 : container show failover : container show failover 1'
  
  Executing: open "ubo0" 
  
  
  Executing: container set failover 1 (ID=2) 
  
  
  Executing: container set failover 1 (ID=4) 
  Command Error: <The specified device does not have enough free space to be used as failover space for the specified container.>
  
  
  Executing: container set failover /unconditional=TRUE 1 (ID=4) 
  
  
  Executing: container set global_failover (ID=3) 
  
  
  Executing: container show failover 
  
  Container Scsi B:ID:L                       
  --------- ----------------------------------
   GLOBAL   0:03:0 
   MISSING  0:09:0 
    1       0:02:0  0:04:0 
  
  
  Executing: container show failover 1 
  
  Container Scsi B:ID:L                       
  --------- ----------------------------------
    1       0:02:0  0:04:0 
  

Removing: a drive that is no global spare is refused and stays what it
was; the global spare then goes:

  $ run 'open ubo0 : container remove failover 1 4 : container remove global_failover 2 : container show failover : container remove global_failover 3 : container show failover'
  
  Executing: open "ubo0" 
  
  
  Executing: container remove failover 1 (ID=4) 
  
  
  Executing: container remove global_failover (ID=2) 
  Command Error: <The controller was not able to assign the requested spare (failover space).>
  
  
  Executing: container show failover 
  
  Container Scsi B:ID:L                       
  --------- ----------------------------------
   GLOBAL   0:03:0 
   MISSING  0:09:0 
    1       0:02:0 
  
  
  Executing: container remove global_failover (ID=3) 
  
  
  Executing: container show failover 
  
  Container Scsi B:ID:L                       
  --------- ----------------------------------
   GLOBAL  
   MISSING  0:09:0 
    1       0:02:0 
  
