The history size is a signed 32-bit number, shown as the number given: -1
stays -1, and a number the size cannot hold (2,147,483,648 and up, which
would come back negative) is refused.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out; return $s; }
  $ cli 'history_size -1 : history_size 4294967295 : history_size 2147483648 : history_size 2147483647 : history_size -2147483648 : history_size 25'
  
  Executing: history_size -1  
  \t\tHistory size has been set to -1 (esc)
  
  
  Executing: history_size 4,294,967,295  
  Command Error: <Bad parameter, expecting to find integer.>
  
  
  Executing: history_size 2,147,483,648  
  Command Error: <Bad parameter, expecting to find integer.>
  
  
  Executing: history_size 2,147,483,647  
  \t\tHistory size has been set to 2147483647 (esc)
  
  
  Executing: history_size -2,147,483,648  
  \t\tHistory size has been set to -2147483648 (esc)
  
  
  Executing: history_size 25  
  \t\tHistory size has been set to 25 (esc)
  
  [1]
