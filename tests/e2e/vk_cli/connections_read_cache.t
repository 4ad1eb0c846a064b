What a controller counts in its (V)Ports column, and the read-cache part of
the Cache column of the unit table.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 8, "ports": 8,
  >    "drives": [{"port": 0, "connections": 2}, {"port": 1, "connections": 2}]},
  >   {"host": 1, "family": 7, "srl": 40, "ports": 8,
  >    "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}, {"port": 4},
  >               {"port": 5}, {"port": 6}, {"port": 7}],
  >    "units": [{"unit": 0, "type": "raid5", "ports": [0, 1, 2], "read_cache": "intelligent"},
  >              {"unit": 1, "type": "raid1", "ports": [3, 4], "read_cache": "basic"},
  >              {"unit": 2, "type": "raid1", "ports": [5, 6], "read_cache": "off"},
  >              {"unit": 3, "type": "single", "ports": [7], "read_cache": "basic",
  >               "write_cache": false}]},
  >   {"host": 2, "family": 7, "srl": 36,
  >    "drives": [{"port": 0}],
  >    "units": [{"unit": 0, "type": "single", "ports": [0], "read_cache": "basic"}]},
  >   {"host": 3, "family": 7, "srl": 40,
  >    "drives": [{"port": 0}, {"port": 1}],
  >    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1], "read_cache": "intelligent"}],
  >    "faults": [{"type": "param", "table": 768, "id": 29, "op": "get"}]}]}
  > JSON

From family 8 on a controller counts the connections of its drives (two
drives of two connections each), below it its ports:

  $ vk_cli-emu show
  
  Ctl   Model        (V)Ports  Drives   Units   NotOpt  RRate   VRate  BBU
  ------------------------------------------------------------------------
  c0    VK-F8        4         2        0       0       5       5      -        
  c1    VK-F7        8         8        4       0       5       5      -        
  c2    VK-F7        4         1        1       0       5       5      -        
  c3    VK-F7        4         2        1       0       5       5      -        
  
  $ vk_cli-emu /c0 show connectioncnt numports
  /c0 Connections = 4 of 128
  /c0 Connections = 4 of 128
  
  $ vk_cli-emu /c1 show numports
  /c1 Number of Ports = 8
  

With firmware that has the read cache (SRL above 36) the column shows the
read part ("Rb" basic, "Ri" intelligent) before the write part ("W"), and
"OFF" when neither is on; older firmware shows the write cache alone:

  $ vk_cli-emu /c1 show unitstatus
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-5    OK             -       -       64K     1863.03   RiW    OFF    
  u1    RAID-1    OK             -       -       -       931.513   RbW    OFF    
  u2    RAID-1    OK             -       -       -       931.513   W      OFF    
  u3    SINGLE    OK             -       -       -       931.513   Rb     OFF    
  
  $ vk_cli-emu /c1/u1 set rdcache=off
  Setting Read Cache Policy on /c1/u1 to [off] ... Done.
  
  $ vk_cli-emu /c1/u1 set cache=off quiet
  Setting Write Cache Policy on /c1/u1 to [off] ... Done.
  
  $ vk_cli-emu /c1 show unitstatus | grep u1
  u1    RAID-1    OK             -       -       -       931.513   OFF    OFF    
  $ vk_cli-emu /c2 show unitstatus | grep u0
  u0    SINGLE    OK             -       -       -       931.513   ON     OFF    

When the read cache is on but its kind cannot be read, the unit's row ends
at its Cache cell, with the error of that read after it: a kind that was
not read is not shown as basic.

  $ vk_cli-emu /c3 show unitstatus
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-1    OK             -       -       -       931.513   
   Parameter index does not exist
  
  
  [1]
