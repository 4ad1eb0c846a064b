Controller-wide drive policies: JBOD export, how many drives spin up at once
and the stagger between them (limits by family), automatic detection of
drives on chosen ports, and the drive coercion factor. Then the phy table and
the refusals of a unit migration.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 4, "ports": 128,
  >    "drives": [{"port": 0}, {"port": 1}],
  >    "units": [{"unit": 0, "ports": [0, 1], "type": "raid1"}],
  >    "params": {"0x403": {"7": 255, "8": 0}}},
  >   {"host": 1, "family": 7, "srl": 36,
  >    "drives": [{"port": 0}, {"port": 1}], "phys": 4,
  >    "units": [{"unit": 0, "ports": [0, 1], "type": "raid1"}]},
  >   {"host": 2, "family": 8, "ports": 16, "drives": [{"port": 0}]},
  >   {"host": 3, "family": 3, "drives": [{"port": 0}, {"port": 1}],
  >    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]}
  > JSON

With the spin-up count unlimited (255) and no stagger time, the stagger
policy does not apply.

  $ vk_cli-emu /c0 show exportjbod spinup stagger
  /c0 JBOD Export Policy = off
  /c0 Disk Spinup Policy = Disabled
  /c0 Spinup Stagger Time Policy (sec) = N/A
  

The JBOD export policy takes exactly on or off; a command file is not
lower-cased, so ON is refused.

  $ vk_cli-emu /c0 set exportjbod=on
  Enabling JBOD Export Policy on /c0... Done.
  
  $ vk_cli-emu /c0 show exportjbod
  /c0 JBOD Export Policy = on
  
  $ echo "/c0 set exportjbod=ON" > cmds
  $ vk_cli-emu -f cmds
  //vkhost> /c0 set exportjbod=ON
  Error: (CLI:033) Invalid controller command value.
  
  
  [1]

Spin-up count: 1 to 128 up to family 7, 1 to 16 on family 8. Stagger time:
0 to 60 seconds, 0 to 6 on family 8; a value without digits reads as 0.

  $ vk_cli-emu /c0 set spinup=0
  Error: (CLI:033) Invalid controller command value.
  
  
  [1]
  $ vk_cli-emu /c0 set spinup=128
  Setting Disk Spinup Policy on /c0 to [128] ... Done.
  
  $ vk_cli-emu /c0 set spinup=129
  Error: (CLI:033) Invalid controller command value.
  
  
  [1]
  $ vk_cli-emu /c2 set spinup=16
  Setting Disk Spinup Policy on /c2 to [16] ... Done.
  
  $ vk_cli-emu /c2 set spinup=17
  Error: (CLI:033) Invalid controller command value.
  
  
  [1]
  $ vk_cli-emu /c0 set stagger=60
  Setting Spinup Stagger Time Policy on /c0 to [60] ... Done.
  
  $ vk_cli-emu /c0 set stagger=61
  Error: (CLI:033) Invalid controller command value.
  
  
  [1]
  $ vk_cli-emu /c2 set stagger=6
  Setting Spinup Stagger Time Policy on /c2 to [6] ... Done.
  
  $ vk_cli-emu /c2 set stagger=7
  Error: (CLI:033) Invalid controller command value.
  
  
  [1]
  $ vk_cli-emu /c0 set stagger=x
  Setting Spinup Stagger Time Policy on /c0 to [0] ... Done.
  
  $ vk_cli-emu /c0 show spinup stagger
  /c0 Disk Spinup Policy = 128
  /c0 Spinup Stagger Time Policy (sec) = 0
  
  $ vk_cli-emu /c3 set spinup=4
  Error: (CLI:024) Invalid operation(s) for the specified controller.
  
  
  [1]
  $ vk_cli-emu /c3 show spinup
  /c3 Disk Spinup Policy = Not Supported
  

The management log records the logged settings.

  $ grep -c "Set Number Spinups Allowed(controller=0, spinups allowed=128): Success" root/var/log/vk_mgmt.log
  1

Auto-detect: the drive list names ports; those with a drive are listed as
disks. Two disk= words add up, and the line names the whole list again.

  $ vk_cli-emu /c1 set autodetect=on
  Error: (CLI:031) Invalid controller command.
  
  
  [1]
  $ vk_cli-emu /c1 set autodetect=on disk=all
  Setting Auto-Detect on /c1 to [on] for all disks/ports... Done.
  
  $ vk_cli-emu /c1 set autodetect=off disk=0-3
  Setting Auto-Detect on /c1 to [off] for port [2,3] and for disk [0,1]... Done.
  
  $ vk_cli-emu /c1 set autodetect=on disk=4-2:3
  Setting Auto-Detect on /c1 to [on] for port [3]... Done.
  
  $ vk_cli-emu /c1 set autodetect=on disk=2 disk=0:3
  Setting Auto-Detect on /c1 to [on] for port [2]...  for port [2,3] and for disk [0]... Done.
  
  $ vk_cli-emu /c1 set autodetect=on disk=1:
  Setting Auto-Detect on /c1 to [on] ...Failed.
  Error: (CLI:143) Invalid port or drive ID specified.
  
  
  [1]
  $ vk_cli-emu /c1 set autodetect=on disk=1::2
  Setting Auto-Detect on /c1 to [on] ...Failed.
  Error: (CLI:143) Invalid port or drive ID specified.
  
  
  [1]
  $ vk_cli-emu /c1 set autodetect=on disk=0:0
  Setting Auto-Detect on /c1 to [on] ...Failed.
  Error: (CLI:008) Invalid ID specified.  Found a specified ID already in use.
  
  
  [1]
  $ vk_cli-emu /c1 set autodetect=on disk=1 disk=1
  Setting Auto-Detect on /c1 to [on] for disk [1]...  ...Failed.
  Error: (CLI:008) Invalid ID specified.  Found a specified ID already in use.
  
  
  [1]
  $ vk_cli-emu /c1 set autodetect=on port=1
  Setting Auto-Detect on /c1 to [on] ...Failed.
  Error: (CLI:031) Invalid controller command.
  
  
  [1]

Ports 0 to 127 are all a list can name: a higher number, alone or as the end
of a range, is refused before anything is sent.

  $ vk_cli-emu /c1 set autodetect=on disk=128
  Setting Auto-Detect on /c1 to [on] ...Failed.
  Error: (CLI:143) Invalid port or drive ID specified.
  
  
  [1]
  $ vk_cli-emu /c1 set autodetect=on disk=0-99999999
  Setting Auto-Detect on /c1 to [on] ...Failed.
  Error: (CLI:143) Invalid port or drive ID specified.
  
  
  [1]

A controller that refuses the switch or the port list fails the command.

  $ cp root/scenario.json good.json
  $ "${PYTHON:-python3}" - <<'PY'
  > import json
  > s = json.load(open("root/scenario.json"))
  > s["controllers"][1]["faults"] = [{"type": "firmware_error", "opcode": 6, "error": "0x010E"}]
  > json.dump(s, open("root/scenario.json", "w"))
  > PY
  $ vk_cli-emu /c1 set autodetect=on disk=0
  Setting Auto-Detect on /c1 to [on] for disk [0]... Failed.
   Invalid operation for specified port
  
  
  [1]
  $ cp good.json root/scenario.json

The drive coercion factor: digits only, 1 to 50.

  $ vk_cli-emu /c1 set dcf=05
  Setting Drive Coercion Factor on /c1 to [5] ... Done.
  
  $ vk_cli-emu /c1 show drvcoercionfactor
  /c1 Drive Coercion Factor = 5
  
  $ vk_cli-emu /c1 set dcf=051
  Error: (CLI:151) Invalid input for drive coercion factor.
         Valid range is [1..50], default: 1 if < 45GB, 5 if >= 45GB.
  
  
  [1]
  $ vk_cli-emu /c1 set drvcoercionfactor=
  Error: (CLI:151) Invalid input for drive coercion factor.
         Valid range is [1..50], default: 1 if < 45GB, 5 if >= 45GB.
  
  
  [1]
  $ vk_cli-emu /c1 set dcf=5 more
  Error: (CLI:031) Invalid controller command.
  
  
  [1]
  $ vk_cli-emu /c1 show dcf more
  Error: (CLI:056) Invalid argument in show command.
  
  
  [1]

The phy table (family 7 and above); older families refuse it.

  $ vk_cli-emu /c1 show phy
  
                               Device              --- Link Speed (Gbps) ---
  Phy     SAS Addesss          Type     Device     Supported  Enabled  Control
  -----------------------------------------------------------------------------
  phy0    -                    SATA     /c1/p0     1.5-3.0    3.0      Auto   
  phy1    -                    SATA     /c1/p1     1.5-3.0    3.0      Auto   
  phy2    -                    -        -          -          -        -      
  phy3    -                    -        -          -          -        -      
  
  $ vk_cli-emu /c0 show phy
  Error: (CLI:024) Invalid operation(s) for the specified controller.
  
  
  [1]

Migration: refused on family 3, and for a RAID type a unit cannot migrate
to.

  $ vk_cli-emu /c3/u0 migrate type=raid5 disk=2
  Error: (CLI:024) Invalid operation(s) for the specified controller.
  
  
  [1]
  $ vk_cli-emu /c1/u0 migrate type=jbod
  Error: (CLI:046) Invalid unit migration RAID type.
  
  
  [1]
  $ vk_cli-emu /c1 show unitstatus
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-1    OK             -       -       -       931.513   ON     OFF    
  
