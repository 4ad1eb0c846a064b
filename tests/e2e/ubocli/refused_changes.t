A configuration command that the controller carries out but answers with a
bad status: the command reports the failure, and the next listing of the
session shows what the controller holds, as the next process does.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cat > machine.json <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "ubo": {"adapters": [{
  >   "host": 0, "info": {"container_count": 8, "features": "0x905"},
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280, "vendor": "QAZ", "model": "DISK 1G"}],
  >   "containers": [
  >     {"number": 0, "type": "volume", "label": "Data", "members": [{"disk": 0, "size": 204800}]},
  >     {"number": 1, "type": "volume", "label": "Logs", "members": [{"disk": 0, "size": 102400}]}]}]}}
  > JSON
  $ run() {
  >   rm -rf "$UBO_EMU_ROOT"; mkdir -p "$UBO_EMU_ROOT"
  >   "${PYTHON:-python3}" -c 'import json,sys; d=json.load(open(sys.argv[1])); d["ubo"]["adapters"][0]["faults"]=json.loads(sys.argv[2]); json.dump(d,open(sys.argv[3],"w"))' machine.json "$1" "$UBO_EMU_ROOT/scenario.json"
  >   ubocli-emu "open ubo0 : $2 : container list" | grep -v '^$' | tail -n +6 | tee session
  >   ubocli-emu 'open ubo0 : container list' | grep -v '^$' | tail -n +7 | diff <(tail -n +4 session) - && echo "(the same in the next process)"
  > }

The delete (command 17) and the move (command 21), each answered with
status 2:

  $ run '[{"type": "firmware_reply", "code": 17, "status": 2, "count": 1}]' 'container delete 1'
  Executing: container delete 1 
  Command Error: <The container-specific packet that was sent to the controller has a bad status.>
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB 
   Data
  (the same in the next process)
  $ run '[{"type": "firmware_reply", "code": 21, "status": 2, "count": 1}]' 'container move 0 5'
  Executing: container move 0 5 
  Command Error: <The container-specific packet that was sent to the controller has a bad status.>
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   1    Volume 50.0MB            UnMap'd 0:00:0  100MB:50.0MB 
   Logs
   5    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB 
   Data
  (the same in the next process)
