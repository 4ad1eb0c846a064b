Commands given on the command line must fit the program's line of 1,023
characters, each word counted with the blank that follows it. Commands that
do not fit are refused whole, naming the limit, and nothing of them runs.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ long=$(head -c 1100 /dev/zero | tr '\0' x)
  $ ubocli-emu "open ubo0 : container list $long"; echo "status $?"
  The commands given on the command line are too long: at most 1022 characters are accepted.
  status 1
  $ ubocli-emu 'open ubo0 : container list' "$long"; echo "status $?"
  The commands given on the command line are too long: at most 1022 characters are accepted.
  status 1
  $ ubocli-emu "$(printf 'open ubo0 : container list%997s' '')"; echo "status $?"
  The commands given on the command line are too long: at most 1022 characters are accepted.
  status 1
  $ ubocli-emu "$(printf 'open ubo0 : container list%996s' '')" | tail -n +6
  
  Executing: open "ubo0" 
  
  
  Executing: container list 
  No containers found.
  
A size is a number of bytes: one that does not fit in 64 bits, on any step
of its expression, or that is negative, is a parsing error at that
parameter and nothing is created.

  $ ubocli-emu 'open ubo0 : container create raid5 ((0,0,0),99999999999999999999999G) 1 2 : container create volume ((0,0,0),-1G) : container create volume ((0,0,0),16*8388607T) : container list' | tail -n +10
  Parsing Error: <Bad parameter, expecting to find free_space>
  >>>  container create raid5 ((0,0,0),99999999999999999999999G) 1 2 
  >>>                         ^
  
  Parsing Error: <Bad parameter, expecting to find free_space>
  >>>  container create volume ((0,0,0),-1G) 
  >>>                          ^
  
  Parsing Error: <Bad parameter, expecting to find free_space>
  >>>  container create volume ((0,0,0),16*8388607T) 
  >>>                          ^
  
  Executing: container list 
  No containers found.
  
