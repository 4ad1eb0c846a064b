One sandbox may serve both programs (VK_EMU_ROOT and UBO_EMU_ROOT naming one
directory). A new one is seeded with the default machine of both families,
whichever program runs first, so the other finds its controllers there too.

  $ mkdir ubo-first vk-first

ubocli-emu first, then vk_cli-emu:

  $ export VK_EMU_ROOT="$PWD/ubo-first" UBO_EMU_ROOT="$PWD/ubo-first"
  $ ubocli-emu 'open ubo0 : close : open DVN0 : container list' | tail -n +6
  
  Executing: open "ubo0" 
  
  
  Executing: close 
  
  
  Executing: open "DVN0" 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror 74.3GB            None    0:00:0 64.0KB:74.3GB 
   mirror                                0:01:0 64.0KB:74.3GB 
  
  
  $ vk_cli-emu show
  
  Ctl   Model        (V)Ports  Drives   Units   NotOpt  RRate   VRate  BBU
  ------------------------------------------------------------------------
  c0    RX-4408      8         8        2       0       3       4      Charging 
  c1    RX-7404      4         4        0       0       5       5      -        
  c2    TR-3004      4         4        0       0       3       -      -        
  
  Encls         Slots  Drives  Fans  TSUnits  PSUnits  
  -----------------------------------------------------
  e0            8      4       3     2        2        
  

vk_cli-emu first, then ubocli-emu:

  $ export VK_EMU_ROOT="$PWD/vk-first" UBO_EMU_ROOT="$PWD/vk-first"
  $ vk_cli-emu show
  
  Ctl   Model        (V)Ports  Drives   Units   NotOpt  RRate   VRate  BBU
  ------------------------------------------------------------------------
  c0    RX-4408      8         8        2       0       3       4      Charging 
  c1    RX-7404      4         4        0       0       5       5      -        
  c2    TR-3004      4         4        0       0       3       -      -        
  
  Encls         Slots  Drives  Fans  TSUnits  PSUnits  
  -----------------------------------------------------
  e0            8      4       3     2        2        
  
  $ ubocli-emu 'open ubo0 : close : open DVN0 : container list' | tail -n +6
  
  Executing: open "ubo0" 
  
  
  Executing: close 
  
  
  Executing: open "DVN0" 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror 74.3GB            None    0:00:0 64.0KB:74.3GB 
   mirror                                0:01:0 64.0KB:74.3GB 
  
  

A scenario of one family only is left so: the other program finds no
controller there, and the file is not added to.

  $ mkdir own
  $ echo '{"controllers": []}' > own/scenario.json
  $ UBO_EMU_ROOT="$PWD/own" ubocli-emu 'open ubo0' | tail -n +6
  
  Executing: open "ubo0" 
  Command Error: <The requested controller does not exist.>
  
  $ cat own/scenario.json
  {"controllers": []}
