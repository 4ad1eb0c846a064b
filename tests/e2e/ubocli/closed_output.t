An output whose reader went away ends the output, never a command that
started: every command read runs to its end, and the run ends as failed
(at the prompt's exit too, which otherwise ends with status 0). Here the
reader is gone before the program starts:

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ closed() {
  >   rm -f gate && mkfifo gate
  >   { read -r _ < gate; "$@"; echo "status $?" >&2; } | { exec 0<&-; echo > gate; }
  > }
  $ printf 'open ubo0\ncontainer create volume ((0,0,0),10M)\nexit\n' > commands
  $ closed ubocli-emu -s < commands
  status 1
  $ ubocli-emu 'open ubo0 : container list' | tail -n +6
  
  Executing: open "ubo0" 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume 10.0MB            Valid   0:00:0 64.0KB:10.0MB 
   /dev/sda                             
  
  
  $ printf 'open ubo0\nexit\n' | ubocli-emu -s > /dev/null; echo "status $?"
  status 0
