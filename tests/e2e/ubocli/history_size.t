The history size is a 32-bit word that the history compares unsigned: every
number the word holds is taken and shown as typed, a negative one keeping
every line as the largest ones do, and a number wider than the word is
refused.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out; return $s; }
  $ cli 'history_size -1 : history_size 4294967295 : history_size 2147483648 : history_size 3000000000 : history_size 2147483647 : history_size -2147483648 : history_size 25'
  
  Executing: history_size -1  
  \t\tHistory size has been set to -1 (esc)
  
  
  Executing: history_size 4,294,967,295  
  \t\tHistory size has been set to 4294967295 (esc)
  
  
  Executing: history_size 2,147,483,648  
  \t\tHistory size has been set to 2147483648 (esc)
  
  
  Executing: history_size 3,000,000,000  
  \t\tHistory size has been set to 3000000000 (esc)
  
  
  Executing: history_size 2,147,483,647  
  \t\tHistory size has been set to 2147483647 (esc)
  
  
  Executing: history_size -2,147,483,648  
  \t\tHistory size has been set to -2147483648 (esc)
  
  
  Executing: history_size 25  
  \t\tHistory size has been set to 25 (esc)
  
  [1]

A number past the word's either reading is refused:

  $ cli 'history_size 4294967296 : history_size -2147483649'
  
  Executing: history_size 4,294,967,296  
  Command Error: <Bad parameter, expecting to find integer.>
  
  
  Executing: history_size -2,147,483,649  
  Command Error: <Bad parameter, expecting to find integer.>
  
  [1]
