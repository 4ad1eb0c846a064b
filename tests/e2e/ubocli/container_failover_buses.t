A dedicated spare is judged by the free space of the drive it names, on
whatever bus the drive lies: a large drive on bus 1 is taken like one on
bus 0, and a small one on bus 1 is still refused.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"host": 0,
  >   "disks": [{"bus": 0, "target": 0, "capacity": 204928}, {"bus": 0, "target": 1, "capacity": 204928},
  >             {"bus": 0, "target": 2, "capacity": 204928}, {"bus": 1, "target": 0, "capacity": 204928},
  >             {"bus": 1, "target": 1, "capacity": 2000}],
  >   "containers": [{"number": 1, "type": "mirror",
  >                   "members": [{"disk": 0, "size": 100000}, {"disk": 1, "size": 100000}]}]}]}}
  > JSON

  $ ubocli-emu 'open ubo0 : container set failover 1 (1,0,0) : container set failover 1 (1,1,0) : container set failover 1 (0,2,0) : container show failover' | tail -n +6
  
  Executing: open "ubo0" 
  
  
  Executing: container set failover 1 (BUS=1,ID=0,LUN=0) 
  
  
  Executing: container set failover 1 (BUS=1,ID=1,LUN=0) 
  Command Error: <The specified device does not have enough free space to be used as failover space for the specified container.>
  
  
  Executing: container set failover 1 (BUS=0,ID=2,LUN=0) 
  
  
  Executing: container show failover 
  
  Container Scsi B:ID:L                       
  --------- ----------------------------------
    1       0:02:0  1:00:0 
  
