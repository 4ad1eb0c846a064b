The event dump of the test bench: it empties the adapter's pending events
as the poll channel sees them. The channel opens at the first dump, so
only what happens afterwards is there: clearing the PPI table pauses the
adapter for a moment, which the adapter announces (the sentence ends
without a line end, as the adapter-paused line always does).

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ echo '{"ubo": {"adapters": [{"host": 0}]}}' > "$UBO_EMU_ROOT/scenario.json"
  $ printf 'clitest event\nopen ubo0\nclitest event\nclitest clearPPI\nclitest event\nclitest event\n' | ubocli-emu -s kgrz | tail -n +6
  CLI > 
  Executing: clitest event 
  Command Error: <Adapter must be opened before this command is used.>
  
  CLI > 
  Executing: open "ubo0" 
  
  UBO0> 
  Executing: clitest event 
  No Events
  
  UBO0> 
  Executing: clitest clearPPI 
  Successfully entered Command
  
  UBO0> 
  Executing: clitest event 
  
  Received an adapter paused event.
  UBO0> 
  Executing: clitest event 
  No Events
  
  UBO0>  (no-eol)


A replaced hot spare: the adapter names the container a dedicated spare
belongs to by its UID only, and the dump shows that container's number. The
events wait for the dump's own channel beside the event thread.

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"host": 0, "disk_sets": [{"label": "set"}],
  >   "disks": [{"bus": 0, "target": 0, "capacity": 100128, "disk_set": 0},
  >             {"bus": 0, "target": 2, "capacity": 100128, "disk_set": 0}],
  >   "containers": [{"number": 3, "type": "volume", "uid": 74565,
  >                   "members": [{"disk": 0, "size": 2048}]}],
  >   "events": [{"type": 23, "registrations": 2, "params": [131075, 1, 1, 512, 74565]},
  >              {"type": 23, "registrations": 2, "params": [131075, 1, 1, 512, 0]}]}]}}
  > JSON
  $ printf 'open ubo0\nclitest event\n' | ubocli-emu -s kgrz | tail -n +11 | head -n 14
  
  Received Expanded Event
         Priority: 1 - ORV_EXE_INFO_PRIORITY
       Group Type: 3 - ORV_EXE_CONTAINER_GROUP
  Replaced Hotspare Event:     Replacement Successful
     Target: 0 : 2 : 0 
  Spare is dedicated to container: no.: 3, uid: 0x   12345, card: 0x00005100
  
  Received Expanded Event
         Priority: 1 - ORV_EXE_INFO_PRIORITY
       Group Type: 3 - ORV_EXE_CONTAINER_GROUP
  Replaced Hotspare Event:     Replacement Successful
     Target: 0 : 2 : 0 
  Global Spare
