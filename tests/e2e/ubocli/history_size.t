The history size is stored as the low 32 bits of the number given and shown
as the signed number they make: -1 stays -1.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out; return $s; }
  $ cli 'history_size -1 : history_size 4294967295 : history_size 25'
  
  Executing: history_size -1  
  \t\tHistory size has been set to -1 (esc)
  
  
  Executing: history_size 4,294,967,295  
  \t\tHistory size has been set to -1 (esc)
  
  
  Executing: history_size 25  
  \t\tHistory size has been set to 25 (esc)
  
  [1]
