Units taken off a controller by the controller's own words and by the
old-style verbs: remove and export, deleteunit and flush, each command a
process of its own.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"host": {"time": 1231423407,
  >           "scsi_devices": ["0:0:0:0", "0:0:1:0", "0:0:2:0", "0:0:3:0"]},
  >  "controllers": [
  >   {"host": 0, "family": 6, "ports": 8,
  >    "drives": [{"port": 0, "capacity": 1000000}, {"port": 1, "capacity": 1000000},
  >               {"port": 2, "capacity": 1000000}, {"port": 3, "capacity": 1000000},
  >               {"port": 4, "capacity": 1000000}, {"port": 5, "capacity": 1000000},
  >               {"port": 6, "capacity": 1000000}],
  >    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]},
  >              {"unit": 1, "type": "raid1", "ports": [2, 3]},
  >              {"unit": 2, "type": "single", "ports": [4]},
  >              {"unit": 3, "type": "spare", "ports": [5]}]},
  >   {"host": 1, "family": 3, "model": "TR-3008", "ports": 4,
  >    "drives": [{"port": 0, "capacity": 1000000}, {"port": 1, "capacity": 1000000}],
  >    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]}
  > JSON

Flush with no word covers every unit but the spare; a list of units is
sorted, repeats dropped, and a unit that does not exist is reported
without stopping the others; the command then ends as failed:

  $ vk_cli-emu /c0 flush
  Flushing write-cache on unit /c0/u0 ...Done.
  Flushing write-cache on unit /c0/u1 ...Done.
  Flushing write-cache on unit /c0/u2 ...Done.
  
  $ vk_cli-emu /c0 flush u2:0 u0 u9
  Flushing write-cache on unit /c0/u0 ...Done.
  Flushing write-cache on unit /c0/u2 ...Done.
  Error: (CLI:006) Specified unit does not exist.
  
  
  [1]
  $ vk_cli-emu /c0 flush u0 p1
  Error: (CLI:016) Invalid argument in maint command.
  
  
  [1]
  $ vk_cli-emu /c0 flush u0x
  Error: (CLI:016) Invalid argument in maint command.
  
  
  [1]
  $ vk_cli-emu flush
  Flushing write-cache on unit /c0/u0 ...Done.
  Flushing write-cache on unit /c0/u1 ...Done.
  Flushing write-cache on unit /c0/u2 ...Done.
  Flushing write-cache on unit /c1/u0 ...Done.
  
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu flush c0 u1
  Flushing write-cache on unit /c0/u1 ...Done.
  
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu flush c9
  Error: (CLI:003) Specified controller does not exist.
  
  
  [1]
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu flush now
  Error: (CLI:003) Specified controller does not exist.
  
  
  [1]
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu flush help | head -3
  
    flush      
  
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu maint flush c0
  Flushing write-cache on unit /c0/u0 ...Done.
  Flushing write-cache on unit /c0/u1 ...Done.
  Flushing write-cache on unit /c0/u2 ...Done.
  

The old-style set changes a unit's write cache, auto-verify and
overwrite-ECC policies:

  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu set cache c0 u0 off x
  Error: (CLI:014) Invalid argument in set command.
  
  
  [1]
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu set cache c9 u0 off
  Failed.
  Error: (CLI:003) Specified controller does not exist.
  
  
  [1]
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu set autoverify c0 u0 maybe
  Error: (CLI:014) Invalid argument in set command.
  
  
  [1]
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu set overwriteecc c0 u9 on
  Setting Overwrite ECC Policy on /c0/u9 to on ... Failed.
  Error: (CLI:006) Specified unit does not exist.
  
  
  [1]
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu set autoverify c1 u0 on
  Error: (CLI:024) Invalid operation(s) for the specified controller.
  
  
  [1]
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu set cache c1 u0 off
  Setting Write Cache Policy on /c1/u0 to [off] ... Done.
  
  
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu set autoverify c0 u0 on
  Setting AutoVerify Policy on /c0/u0 to on ... Done.
  
  
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu set overwriteecc c0 u0 on
  Setting Overwrite ECC Policy on /c0/u0 to on ... Done.
  
  
  $ vk_cli-emu /c0/u0 show autoverify ignoreECC
  /c0/u0 Auto Verify Policy = on        
  /c0/u0 Ignore ECC policy = on        
  
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu set overwriteecc c0 u3 off
  Setting Overwrite ECC Policy on /c0/u3 to off ... Failed.
  Error: (CLI:025) Invalid operation(s) for the specified unit.
  
  
  [1]
  $ vk_cli-emu /c1/u0 show cache
  /c1/u0 Write Cache = off
  

Remove and export name one unit, or the drive of one port, and ask
nothing; every wrong word is refused before anything happens:

  $ vk_cli-emu /c0 remove
  Error: (CLI:016) Invalid argument in maint command.
  
  
  [1]
  $ vk_cli-emu /c0 remove u1 x
  Error: (CLI:016) Invalid argument in maint command.
  
  
  [1]
  $ vk_cli-emu /c0 remove u1 noscan x
  Error: (CLI:016) Invalid argument in maint command.
  
  
  [1]
  $ vk_cli-emu /c0 remove u1 u2
  Error: (CLI:016) Invalid argument in maint command.
  
  
  [1]
  $ vk_cli-emu /c0 remove u1a
  Error: (CLI:016) Invalid argument in maint command.
  
  
  [1]
  $ vk_cli-emu /c0 remove p6 x
  Error: (CLI:016) Invalid argument in maint command.
  
  
  [1]
  $ vk_cli-emu /c0 remove p6a
  Error: (CLI:009) Invalid port specified.
  
  
  [1]
  $ vk_cli-emu /c0 remove p99
  Error: (CLI:009) Invalid port specified.
  
  
  [1]
  $ vk_cli-emu /c0 export u9
  Error: (CLI:006) Specified unit does not exist.
  
  
  [1]
  $ vk_cli-emu /c0 export u1 noscan
  Removing /c0/u1 ... Done.
  
  
  $ vk_cli-emu /c0 show
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-1    OK             -       -       -       0.476837  ON     ON     
  u2    SINGLE    OK             -       -       -       0.476837  ON     OFF    
  u3    SPARE     OK             -       -       -       0.476837  -      OFF    
  
  Port   Status           Unit   Size        Blocks        Serial
  ---------------------------------------------------------------
  p0     OK               u0     488.28 MB   1000000       D0
  p1     OK               u0     488.28 MB   1000000       D1
  p2     NOT-PRESENT      -      -           -             -
  p3     NOT-PRESENT      -      -           -             -
  p4     OK               u2     488.28 MB   1000000       D4
  p5     OK               u3     488.28 MB   1000000       D5
  p6     OK               -      488.28 MB   1000000       D6
  p7     NOT-PRESENT      -      -           -             -
  
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu remove c0 p6
  Removing port /c0/p6 ... Done.
  
  
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu maint remove c0 u1
  Error: (CLI:006) Specified unit does not exist.
  
  
  [1]

Deleteunit does not ask either; without a unit word it shows its progress
text and then fails the lookup:

  $ vk_cli-emu /c0 deleteunit
  Deleting unit c0/ ...Error: (CLI:006) Specified unit does not exist.
  
  
  [1]
  $ vk_cli-emu /c0 deleteunit u2 x
  Error: (CLI:016) Invalid argument in maint command.
  
  
  [1]
  $ vk_cli-emu /c0 deleteunit u2 noscan x
  Error: (CLI:016) Invalid argument in maint command.
  
  
  [1]
  $ vk_cli-emu /c0 deleteunit u2 noscan
  Deleting unit c0/u2 ...Done.
  
  
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu deleteunit c0 u2
  Deleting unit c0/u2 ...Error: (CLI:006) Specified unit does not exist.
  
  
  [1]
  $ vk_config_tool os-devices
  0:0:0:0
  0:0:1:0
  0:0:2:0
  0:0:3:0
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu maint deleteunit c0 u0
  Deleting unit c0/u0 ...Done.
  
  
  $ vk_config_tool os-devices
  0:0:1:0
  0:0:2:0
  0:0:3:0
  $ vk_cli-emu /c0 show
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u3    SPARE     OK             -       -       -       0.476837  -      OFF    
  
  Port   Status           Unit   Size        Blocks        Serial
  ---------------------------------------------------------------
  p0     OK               -      488.28 MB   1000000       D0
  p1     OK               -      488.28 MB   1000000       D1
  p2     NOT-PRESENT      -      -           -             -
  p3     NOT-PRESENT      -      -           -             -
  p4     OK               -      488.28 MB   1000000       D4
  p5     OK               u3     488.28 MB   1000000       D5
  p6     NOT-PRESENT      -      -           -             -
  p7     NOT-PRESENT      -      -           -             -
  

The old-style rebuild and verify name the controller and the unit:

  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu verify c1 u0
  Sending start verify message to /c1/u0 ... Done.
  
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu maint verify c1 u0 stop
  Stopped verify on /c1/u0
  
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu verify c0 u9
  Error: (CLI:006) Specified unit does not exist.
  
  
  [1]
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu verify c9 u0
  Error: (CLI:003) Specified controller does not exist.
  
  
  [1]
