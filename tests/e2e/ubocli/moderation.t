The adapter's interrupt moderation: the timer and the count with which it
batches its interrupts, set and read back. Reading needs a read-write open
too.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{}]}}
  > JSON

  $ cli 'open ubo0 : diagnostic moderation set Count 8 : diagnostic moderation show Count : diagnostic moderation set timer 250 : diagnostic moderation show timer'
  
  Executing: open "ubo0" 
  
  
  Executing: diagnostic moderation set Count 8  
  
  
  Executing: diagnostic moderation show Count 
  The moderation count is currently set to 8.
  
  
  Executing: diagnostic moderation set Timer 250  
  
  
  Executing: diagnostic moderation show Timer 
  The moderation timer is currently set to 250.
  
  [1]

  $ cli 'open /readonly=TRUE ubo0 : diagnostic moderation show Timer : diagnostic moderation set Count 3'
  
  Executing: open /readonly=TRUE "ubo0" 
  
  
  Executing: diagnostic moderation show Timer 
  Command Error: <This operation can only be performed if the controller was opened for read-write access.>
  
  
  Executing: diagnostic moderation set Count 3  
  Command Error: <This operation can only be performed if the controller was opened for read-write access.>
  
  [1]

  $ cli 'diagnostic moderation show Count : diagnostic moderation set Timer 1'
  
  Executing: diagnostic moderation show Count 
  Command Error: <Adapter must be opened before this command is used.>
  
  
  Executing: diagnostic moderation set Timer 1  
  Command Error: <Adapter must be opened before this command is used.>
  
  [1]
