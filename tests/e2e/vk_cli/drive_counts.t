A controller counts the drives it sees: a drive removed from its port
leaves the count, in the controller's own report and in the controller
list, on both families, and comes back with a rescan.

  $ export VK_EMU_ROOT="$PWD/root"
  $ vk_cli-emu /c0/p7 remove quiet
  Removing port /c0/p7 ... Done.
  
  
  $ vk_cli-emu /c2/p3 remove quiet
  Removing port /c2/p3 ... Done.
  
  
  $ vk_cli-emu /c0 show numdrives
  /c0 Number of Drives = 7
  
  $ vk_cli-emu /c2 show numdrives
  /c2 Number of Drives = 3
  
  $ vk_cli-emu show | head -7
  
  Ctl   Model        (V)Ports  Drives   Units   NotOpt  RRate   VRate  BBU
  ------------------------------------------------------------------------
  c0    RX-4408      8         7        2       0       3       4      Charging 
  c1    RX-7404      4         4        0       0       5       5      -        
  c2    TR-3004      4         3        0       0       3       -      -        
  

  $ vk_cli-emu /c0 rescan
  Rescanning controller /c0 for units and drives ...Done.
  Found the following unit(s): [none].
  Found the following drive(s): [/c0/p7].
  
  $ vk_cli-emu /c0 show numdrives
  /c0 Number of Drives = 8
  
