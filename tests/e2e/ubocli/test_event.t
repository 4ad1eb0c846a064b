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
