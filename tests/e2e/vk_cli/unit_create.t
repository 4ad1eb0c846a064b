Unit creation on emulated controllers, each command a process of its own:
the new-style add command with every RAID type, the option rules of each
type and their refusals, and the old-style createunit command.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ "${PYTHON:-python3}" - > root/scenario.json <<'PY'
  > import json
  > drives = lambda n: [{"port": p} for p in range(n)]
  > print(json.dumps({"controllers": [
  >     {"host": 0, "family": 8, "drives": drives(26)},
  >     {"host": 1, "family": 3, "drives": drives(4)},
  >     {"host": 2, "family": 4, "drives": drives(8)}]}))
  > PY

Refusals come before anything reaches the controller. Each line below is
one add command on the family-8 controller and what it answers.

  $ while read -r words; do echo "add $words:"; vk_cli-emu /c0 add $words 2>&1 | grep .; done <<'CASES'
  > type=raid0 disk=0
  > type=raid1 disk=0-2
  > type=raid10 disk=0-4
  > type=raid10 disk=0-1
  > type=raid5 disk=0-1
  > type=raid6 disk=0-3
  > type=raid50 disk=0-4
  > type=raid50 disk=0-18
  > type=raid50 disk=0-11 group=5
  > type=raid50 disk=0-11 group=17
  > type=single disk=0:1
  > type=spare disk=0:1
  > type=jbod disk=0:1
  > type=raid0 disk=0-1 stripe=32
  > type=raid5 disk=0-2 stripe=48
  > type=raid6 disk=0-4 stripe=16
  > type=raid50 disk=0-5 stripe=128
  > type=raid1 disk=0:1 stripe=64
  > type=raid5 disk=0-2 group=4
  > type=spare disk=0 nocache
  > type=jbod disk=0 nordcache
  > type=single disk=0 ignoreecc
  > type=spare disk=0 pellum=balance
  > type=single disk=0 vol=100
  > type=raid5 disk=0-2 bogus
  > type=raid5 disk=5-3
  > type=raid5 disk=2-2
  > type=raid5 disk=1:1:2
  > type=raid5 disk=0:x
  > type=raid5 disk=0-2 name=ABCDEFGHIJKLMNOPQRSTU
  > type=raid5 disk=0-2 vol=1:2:3:4:5
  > type=raid5 disk=0-2 vol=0:5
  > type=raid5 disk=0-2 vol=40000
  > type=raid5 disk=0-2 vol=
  > type=raid5 disk=0-2 v0=abc
  > type=raid5 disk=0-2 tavrel=sometimes
  > type=raid7 disk=0-2
  > disk=0-2
  > CASES
  add type=raid0 disk=0:
  Error: (CLI:010) Invalid number of ports/drives specified.
  add type=raid1 disk=0-2:
  Error: (CLI:010) Invalid number of ports/drives specified.
  add type=raid10 disk=0-4:
  Error: (CLI:010) Invalid number of ports/drives specified.
  add type=raid10 disk=0-1:
  Error: (CLI:010) Invalid number of ports/drives specified.
  add type=raid5 disk=0-1:
  Error: (CLI:010) Invalid number of ports/drives specified.
  add type=raid6 disk=0-3:
  Error: (CLI:010) Invalid number of ports/drives specified.
  add type=raid50 disk=0-4:
  Error: (CLI:010) Invalid number of ports/drives specified.
  add type=raid50 disk=0-18:
  Error: (CLI:010) Invalid number of ports/drives specified.
  add type=raid50 disk=0-11 group=5:
  Error: (CLI:010) Invalid number of ports/drives specified.
  add type=raid50 disk=0-11 group=17:
  Error: (CLI:030) Invalid RAID-50 disk group.
  add type=single disk=0:1:
  Error: (CLI:010) Invalid number of ports/drives specified.
  add type=spare disk=0:1:
  Error: (CLI:010) Invalid number of ports/drives specified.
  add type=jbod disk=0:1:
  Error: (CLI:010) Invalid number of ports/drives specified.
  add type=raid0 disk=0-1 stripe=32:
  Error: (CLI:027) Invalid stripe size specified.
  add type=raid5 disk=0-2 stripe=48:
  Error: (CLI:027) Invalid stripe size specified.
  add type=raid6 disk=0-4 stripe=16:
  Error: (CLI:027) Invalid stripe size specified.
  add type=raid50 disk=0-5 stripe=128:
  Error: (CLI:027) Invalid stripe size specified.
  add type=raid1 disk=0:1 stripe=64:
  Error: (CLI:057) Invalid argument in add command.
  add type=raid5 disk=0-2 group=4:
  Error: (CLI:057) Invalid argument in add command.
  add type=spare disk=0 nocache:
  Error: (CLI:057) Invalid argument in add command.
  add type=jbod disk=0 nordcache:
  Error: (CLI:057) Invalid argument in add command.
  add type=single disk=0 ignoreecc:
  Error: (CLI:057) Invalid argument in add command.
  add type=spare disk=0 pellum=balance:
  Error: (CLI:057) Invalid argument in add command.
  add type=single disk=0 vol=100:
  Error: (CLI:057) Invalid argument in add command.
  add type=raid5 disk=0-2 bogus:
  Error: (CLI:057) Invalid argument in add command.
  add type=raid5 disk=5-3:
  Disks specified in a range must be in ascending order.
  Error: (CLI:144) Invalid drive(s) specified.
  add type=raid5 disk=2-2:
  Disks specified in a range must be in ascending order.
  Error: (CLI:144) Invalid drive(s) specified.
  add type=raid5 disk=1:1:2:
  Error: (CLI:008) Invalid ID specified.  Found a specified ID already in use.
  add type=raid5 disk=0:x:
  Error: (CLI:144) Invalid drive(s) specified.
  add type=raid5 disk=0-2 name=ABCDEFGHIJKLMNOPQRSTU:
  Error: (CLI:101) Specified unit name is too long.
  add type=raid5 disk=0-2 vol=1:2:3:4:5:
  Error: (CLI:164) Number of specified volumes exceeded [max=4].
  add type=raid5 disk=0-2 vol=0:5:
  Error: (CLI:145) Invalid input- LUN size must be between 1TB and 32TB.
  add type=raid5 disk=0-2 vol=40000:
  Error: (CLI:145) Invalid input- LUN size must be between 1TB and 32TB.
  add type=raid5 disk=0-2 vol=:
  Error: (CLI:011) Invalid command.
  add type=raid5 disk=0-2 v0=abc:
  Error: (CLI:002) Syntax Error.
  add type=raid5 disk=0-2 tavrel=sometimes:
  Error: (CLI:011) Invalid command.
  add type=raid7 disk=0-2:
  Error: (CLI:026) Invalid RAID type or invalid RAID type for controller specified.
  add disk=0-2:
  Error: (CLI:057) Invalid argument in add command.

Nothing of that reached the controller:

  $ vk_cli-emu /c0 show unitstatus
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  

One unit of every type. After the unit exists, each setting the controller
does not take at creation gets its own line: the name, auto-verify (on
where the controller verifies by itself), ignore-ECC, the Pellum policy,
Tavrel, command queuing and the caches.

  $ vk_cli-emu /c0 add type=raid5 disk=0-3
  Creating new unit on controller /c0 ... Done. The new unit is /c0/u0.
  Setting AutoVerify=ON for the new unit ... Done.
  Setting default Pellum policy to [balance] for the new unit ... Done.
  Setting default Command Queuing policy for unit /c0/u0 to [on] ... Done.
  
  $ vk_cli-emu /c0 add type=raid1 disk=4:5 name=Mirror01 pellum=performance ignoreecc noautoverify
  Creating new unit on controller /c0 ... Done. The new unit is /c0/u1.
  Naming unit /c0/u1 to [Mirror01] ... Done.
  Setting IgnoreECC=ON for the new unit ... Done.
  Setting Pellum policy to [performance] for the new unit ... Done.
  Warning: New unit /c0/u1 pellum policy is set to Performance which may
  cause data loss in the event of power failure.
  Setting default Command Queuing policy for unit /c0/u1 to [on] ... Done.
  
  $ vk_cli-emu /c0 add type=raid0 disk=6-7 stripe=16 tavrel=all nocache
  Tavrel is not supported for this array type.
  Creating new unit on controller /c0 ... Done. The new unit is /c0/u2.
  Setting AutoVerify=ON for the new unit ... Done.
  Setting default Pellum policy to [balance] for the new unit ... Done.
  Setting default Command Queuing policy for unit /c0/u2 to [on] ... Done.
  Setting write cache = OFF for the new unit ... Done.
  
  $ vk_cli-emu /c0 add type=raid10 disk=8-11 noqpolicy tvr=rebuild nordcache
  Creating new unit on controller /c0 ... Done. The new unit is /c0/u3.
  Setting AutoVerify=ON for the new unit ... Done.
  Setting default Pellum policy to [balance] for the new unit ... Done.
  Setting Tavrel policy on /c0/u3 to [rebuild] ... Done.
  Setting Command Queuing policy for unit /c0/u3 to [off] ... Done.
  Setting read cache = OFF for the new unit ... Done.
  
  $ vk_cli-emu /c0 add type=raid6 disk=12-16 stripe=64 rdcachebasic
  Creating new unit on controller /c0 ... Done. The new unit is /c0/u4.
  Setting AutoVerify=ON for the new unit ... Done.
  Setting default Pellum policy to [balance] for the new unit ... Done.
  Setting default Command Queuing policy for unit /c0/u4 to [on] ... Done.
  Setting read cache = basic for the new unit ... Done.
  
  $ vk_cli-emu /c0 add type=raid50 disk=17-22 noscan
  Creating new unit on controller /c0 ... Done. The new unit is /c0/u5.
  Setting AutoVerify=ON for the new unit ... Done.
  Setting default Pellum policy to [balance] for the new unit ... Done.
  Setting default Command Queuing policy for unit /c0/u5 to [on] ... Done.
  
  $ vk_cli-emu /c0 add type=spare disk=23 name=hot
  Creating new unit on controller /c0 ... Done. The new unit is /c0/u6.
  Naming unit /c0/u6 to [hot] ... Done.
  WARNING: This Spare unit may replace failed drive of same interface type only.
  
  $ vk_cli-emu /c0 add type=single disk=24
  Creating new unit on controller /c0 ... Done. The new unit is /c0/u7.
  Setting AutoVerify=ON for the new unit ... Done.
  Setting default Pellum policy to [balance] for the new unit ... Done.
  Setting default Command Queuing policy for unit /c0/u7 to [on] ... Done.
  
  $ vk_cli-emu /c0 add type=jbod disk=25
  Creating new unit on controller /c0 ... Done. The new unit is /c0/u8.
  Setting AutoVerify=ON for the new unit ... Done.
  Setting default Pellum policy to [balance] for the new unit ... Done.
  Setting default Command Queuing policy for unit /c0/u8 to [on] ... Done.
  

The next process reads them back from the controller.

  $ vk_cli-emu /c0 show unitstatus
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-5    OK             -       -       256K    2794.54   RiW    ON     
  u1    RAID-1    OK             -       -       -       931.513   RiW    OFF    
  u2    RAID-0    OK             -       -       16K     1863.03   Ri     ON     
  u3    RAID-10   OK             -       -       256K    1863.03   W      ON     
  u4    RAID-6    OK             -       -       64K     2794.54   RbW    ON     
  u5    RAID-50   OK             -       -       256K    3726.05   RiW    ON     
  u6    SPARE     OK             -       -       -       931.513   -      OFF    
  u7    SINGLE    OK             -       -       -       931.513   RiW    ON     
  u8    JBOD      OK             -       -       -       931.513   RiW    ON     
  
  $ vk_cli-emu /c0/u1 show name
  /c0/u1 name = Mirror01             
  

What a type lacks it refuses: a spare has no cache to flush and no Pellum
policy, a RAID-0 or a single disk nothing to rebuild.

  $ vk_cli-emu /c0/u6 flush
  Flushing write-cache on unit /c0/u6 ...Failed.
  Error: (CLI:025) Invalid operation(s) for the specified unit.
  
  
  [1]
  $ vk_cli-emu /c0/u6 show pellum
  Error: (CLI:025) Invalid operation(s) for the specified unit.
  
  
  [1]
  $ vk_cli-emu /c0/u2 start rebuild disk=0
  Error: (CLI:025) Invalid operation(s) for the specified unit.
  
  
  [1]
  $ vk_cli-emu /c0/u7 start rebuild disk=0
  Error: (CLI:025) Invalid operation(s) for the specified unit.
  
  
  [1]

A drive already in a unit is refused by the controller, after the
announcement:

  $ vk_cli-emu /c0 add type=raid1 disk=0:23
  Creating new unit on controller /c0 ... (0x0B:0x001F): One or more of the specified drives belong to another unit
  
  
  [1]

The old style: createunit names the RAID type with a word r<type> and
takes the options as letters with values. It is a command of the old input
style, alone or under maint, and a verb of the controller path.

  $ export VK_CLI_INPUT_STYLE=OLD
  $ vk_cli-emu createunit c2 rraid5 p0-2 k64 noscan
  Creating new unit on controller /c2 ... Done. The new unit is /c2/u0.
  
  $ vk_cli-emu maint createunit c2 rraid1 rraid0 p3:4 autoverify
  Creating new unit on controller /c2 ... Done. The new unit is /c2/u1.
  Setting AutoVerify=ON for the new unit ... Done.
  
  $ vk_cli-emu /c2 createunit rsingle p5
  Creating new unit on controller /c2 ... Done. The new unit is /c2/u2.
  
  $ vk_cli-emu createunit c2 p6:7
  Error: (CLI:016) Invalid argument in maint command.
  
  
  [1]
  $ vk_cli-emu createunit c2 raid1 p6:7
  Error: (CLI:026) Invalid RAID type or invalid RAID type for controller specified.
  
  
  [1]
  $ vk_cli-emu createunit c2 rraid1 p6:7 k64
  Error: (CLI:016) Invalid argument in maint command.
  
  
  [1]
  $ vk_cli-emu createunit c2 rraid50 p0-5 g17
  Error: (CLI:030) Invalid RAID-50 disk group.
  
  
  [1]
  $ vk_cli-emu createunit c2 rraid6 p0-5
  Error: (CLI:029) Invalid operation on the specified controller architecture and unit type.
  
  
  [1]
  $ vk_cli-emu createunit c2 rraid1 help p6:7
    createunit c<c> r<RaidType> p<p:-p..> [k<stripe>] [noscan] [nocache] [g<3|4|5|6|7|8|9|10|11|12>] [autoverify] [ignoreECC]
          RaidType = { raid0, raid1, raid5, raid10, raid50, single, spare } 
  
  $ vk_cli-emu /c2 show
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-5    OK             -       -       64K     1863.03   ON     OFF    
  u1    RAID-0    OK             -       -       256K    1863.03   ON     ON     
  u2    SINGLE    OK             -       -       -       931.513   ON     OFF    
  
  Port   Status           Unit   Size        Blocks        Serial
  ---------------------------------------------------------------
  p0     OK               u0     931.51 GB   1953525168    D2000
  p1     OK               u0     931.51 GB   1953525168    D2001
  p2     OK               u0     931.51 GB   1953525168    D2002
  p3     OK               u1     931.51 GB   1953525168    D2003
  p4     OK               u1     931.51 GB   1953525168    D2004
  p5     OK               u2     931.51 GB   1953525168    D2005
  p6     OK               -      931.51 GB   1953525168    D2006
  p7     OK               -      931.51 GB   1953525168    D2007
  

A family-3 controller has six types and no auto-verify, queuing or
ignore-ECC settings; a stripe other than 64K is refused for its RAID-5.

  $ vk_cli-emu createunit c1 rraid50 p0-3
  Error: (CLI:026) Invalid RAID type or invalid RAID type for controller specified.
  
  
  [1]
  $ vk_cli-emu createunit c1 rraid1 p0:1 autoverify
  Error: (CLI:029) Invalid operation on the specified controller architecture and unit type.
  
  
  [1]
  $ vk_cli-emu createunit c1 rraid5 p0-2 k256
  Error: (CLI:027) Invalid stripe size specified.
  
  
  [1]
  $ vk_cli-emu createunit c1 rraid5 p0-2
  Creating new unit on controller /c1 ... Done. The new unit is /c1/u0.
  
  $ vk_cli-emu /c1 show unitstatus
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-5    OK             -       -       64K     1863.02   ON     -      
  
