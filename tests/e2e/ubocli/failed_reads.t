Reads the controller fails or refuses part-way: the command ends with the
failed read's error, after what it printed, and writes nothing it did not
read. Each run starts from the same machine with one fault added.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cat > machine.json <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "ubo": {"adapters": [{"host": 0, "info": {"container_count": 8, "features": "0x905"},
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280}, {"bus": 0, "target": 1, "capacity": 2097280}],
  >   "containers": [
  >     {"number": 0, "type": "volume", "members": [{"disk": 0, "size": 204800}]},
  >     {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 102400}]}]}]}}
  > JSON
  $ run() {
  >   rm -rf "$UBO_EMU_ROOT"; mkdir -p "$UBO_EMU_ROOT"
  >   "${PYTHON:-python3}" -c 'import json,sys; d=json.load(open(sys.argv[1])); d["ubo"]["adapters"][0]["faults"]=json.loads(sys.argv[2]); json.dump(d,open(sys.argv[3],"w"))' machine.json "$1" "$UBO_EMU_ROOT/scenario.json"
  >   shift; ubocli-emu "$@" | tail -n +9
  > }
  $ mrie() { "${PYTHON:-python3}" -c 'import json,sys; d=json.load(open(sys.argv[1])); print([x.get("smart_page", {}).get("mrie", "as made") for x in d["ubo"]["adapters"][0]["disks"]])' "$UBO_EMU_ROOT/scenario.json"; }

The failover listing: a container whose spares cannot be read has no
line, and the listing ends with that error whatever the containers after
it gave (the global list is read first: the second list request is
container 0's); a container record that cannot be read ends the walk
there.

  $ run '[]' 'open ubo0 : container show failover'
  
  Executing: container show failover 
  
  Container Scsi B:ID:L                       
  --------- ----------------------------------
    0       --- No Devices Assigned ---
    1       --- No Devices Assigned ---
  
  $ run '[{"type": "firmware_reply", "code": 43, "status": 1, "skip": 1, "count": 1}]' 'open ubo0 : container show failover'
  
  Executing: container show failover 
  
  Container Scsi B:ID:L                       
  --------- ----------------------------------
    1       --- No Devices Assigned ---
  Command Error: <The container-specific packet that was sent to the controller has a bad status.>
  
  $ run '[{"type": "firmware_reply", "code": 178, "sub": 1, "reply": 1}]' 'open ubo0 : container show failover'
  
  Executing: container show failover 
  
  Container Scsi B:ID:L                       
  --------- ----------------------------------
    0       --- No Devices Assigned ---
  Command Error: <The multipacket container command came back with a length that was too big.>
  
  $ run '[{"type": "firmware_reply", "code": 178, "sub": 0, "reply": 1}]' 'open ubo0 : container show failover 0'
  
  Executing: container show failover 0 
  
  Container Scsi B:ID:L                       
  --------- ----------------------------------
  Command Error: <The multipacket container command came back with a length that was too big.>
  

config smart writes every disk's settings back as it read them. A disk
whose SMART state or changeable page was refused once reads as one
without SMART: its record holds no settings, so none is written over the
disk's own, and the walk ends there with the refusal.

  $ run '[]' pmv 'open ubo0 : config smart'; mrie
  
  Executing: config smart 
  
  [6, 6]
  $ run '[{"type": "firmware_reply", "vm": "ioctl", "code": 67, "sub": 1, "status": 1, "count": 1}]' pmv 'open ubo0 : config smart'; mrie
  
  Executing: config smart 
  Command Error: <The specified device does not support SMART error detection.>
  
  [6, 'as made']
  $ run '[{"type": "firmware_reply", "vm": "ioctl", "code": 17, "sub": 1, "status": 1, "skip": 1, "count": 1}]' pmv 'open ubo0 : config smart'; mrie
  
  Executing: config smart 
  Command Error: <The specified device does not support SMART error detection.>
  
  [6, 'as made']

controller details: the controller's refusal of the battery's cache check
or of the alarm leaves the state unknown; a result in pieces that breaks
off part-way (a piece or the stop refused) is a read that failed, and is
reported in the state's place.

  $ details() { run "$1" 'open ubo0 : controller details' | grep -e 'State:' -e 'Error'; }
  $ details '[{"type": "firmware_reply", "code": 112, "status": 1, "count": 1}]'
             Battery State: Unknown
       Adapter Alarm State: Event Alarm Disabled
  $ details '[{"type": "firmware_reply", "code": 190, "status": 1, "skip": 1, "count": 1}]'
             Battery State: Ok
       Adapter Alarm State: Unknown!
  $ details '[{"type": "firmware_reply", "code": 83, "status": 1, "skip": 1, "count": 1}]'
  Command Error: <The container-specific packet that was sent to the controller has a bad status.>
       Adapter Alarm State: Event Alarm Disabled
  $ details '[{"type": "firmware_reply", "code": 84, "status": 1, "count": 1}]'
  Command Error: <The container-specific packet that was sent to the controller has a bad status.>
       Adapter Alarm State: Event Alarm Disabled
