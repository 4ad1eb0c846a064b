Unit migration on an emulated controller, each command a process of its
own: a mirror grows into a RAID-5 while it stays in use, another mirror
splits into two single disks, and the requests the program refuses before
anything reaches the controller. The spare u4 is too small to take the empty
slot of the degraded u3, which therefore stays degraded.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > { "host": { "time": 1000 },
  >   "controllers": [
  >     { "host": 0, "family": 8, "task_rate": 10,
  >       "drives": [ { "port": 0 }, { "port": 1 }, { "port": 2 }, { "port": 3 }, { "port": 4 },
  >                   { "port": 5 }, { "port": 6 }, { "port": 7 }, { "port": 8 }, { "port": 9 },
  >                   { "port": 10, "capacity": 976773168 } ],
  >       "units": [ { "unit": 0, "type": "raid1", "ports": [0, 1] },
  >                  { "unit": 1, "type": "raid1", "ports": [2, 3] },
  >                  { "unit": 2, "type": "raid5", "ports": [5, 6, 7], "stripe": 64 },
  >                  { "unit": 3, "type": "raid5", "ports": [8, 9, null], "status": "degraded" },
  >                  { "unit": 4, "type": "spare", "ports": [10] } ] },
  >     { "host": 1, "family": 3, "drives": [ { "port": 0 }, { "port": 1 } ],
  >       "units": [ { "unit": 0, "type": "raid1", "ports": [0, 1] } ] } ] }
  > JSON
  $ later() { "${PYTHON:-python3}" -c "import json; p='root/scenario.json'; d=json.load(open(p)); d['host']['time'] += $1; json.dump(d, open(p, 'w'))"; }

The mirror u0 becomes a RAID-5 over its two drives and port 4. While it
migrates, the unit shows the layout it comes from (su0) and the one it goes
to (du0).

  $ vk_cli-emu /c0/u0 migrate type=raid5 disk=4
  Sending migration message to /c0/u0 ... Done.
  
  $ vk_cli-emu /c0/u0 show
  
  Unit     UnitType  Status         %RCmpl  %V/I/M  VPort Stripe  Size(GB)
  ------------------------------------------------------------------------
  u0       Migrator  MIGRATING      -       0%      -     -       -         
  
  su0      RAID-1    OK             -       -       -     -       931.513   
  su0-0    DISK      OK             -       -       p0    -       931.513   
  su0-1    DISK      OK             -       -       p1    -       931.513   
  su0/v0   Volume    -              -       -       -     -       931.513   
  
  du0      RAID-5    OK             -       -       -     256K    1863.03   
  du0-0    DISK      OK             -       -       p0    -       931.513   
  du0-1    DISK      OK             -       -       p1    -       931.513   
  du0-2    DISK      OK             -       -       p4    -       931.513   
  du0/v0   Volume    -              -       -       -     -       N/A       
  
  $ later 5
  $ vk_cli-emu /c0 show unitstatus
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    Migrator  MIGRATING      -       50%     -       931.513   RiW    OFF    
  u1    RAID-1    OK             -       -       -       931.513   RiW    OFF    
  u2    RAID-5    OK             -       -       64K     1863.03   RiW    OFF    
  u3    RAID-5    DEGRADED       -       -       64K     1863.03   RiW    OFF    
  u4    SPARE     OK             -       -       -       465.762   -      OFF    
  

Once the controller is through, the unit is a RAID-5:

  $ later 6
  $ vk_cli-emu /c0/u0 show
  
  Unit     UnitType  Status         %RCmpl  %V/I/M  VPort Stripe  Size(GB)
  ------------------------------------------------------------------------
  u0       RAID-5    OK             -       -       -     256K    1863.03   
  u0-0     DISK      OK             -       -       p0    -       931.513   
  u0-1     DISK      OK             -       -       p1    -       931.513   
  u0-2     DISK      OK             -       -       p4    -       931.513   
  u0/v0    Volume    -              -       -       -     -       1863.03   
  
  $ vk_cli-emu /c0/u0 show status
  /c0/u0 status = OK
  

Migrating a mirror to a single disk splits it: the unit keeps the first
drive and the second becomes a unit of its own.

  $ vk_cli-emu /c0/u1 migrate type=single
  Sending migration message to /c0/u1 ... Done.
  Split or migrate u1 to [u1, u5].
  
  $ vk_cli-emu /c0 show unitstatus
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-5    OK             -       -       256K    1863.03   RiW    OFF    
  u1    SINGLE    OK             -       -       -       931.513   RiW    OFF    
  u2    RAID-5    OK             -       -       64K     1863.03   RiW    OFF    
  u3    RAID-5    DEGRADED       -       -       64K     1863.03   RiW    OFF    
  u4    SPARE     OK             -       -       -       465.762   -      OFF    
  u5    SINGLE    OK             -       -       -       931.513   RiW    OFF    
  

Both requests went through the management log, and so did the cache and
auto-verify settings the split hands on to the unit:

  $ cat root/var/log/vk_mgmt.log
  Thu Jan  1 00:16:40 1970 CLI [Start Migrate Unit(controller=0, unit=0, drives=0 1 4, type=RAID 5, stripe=256, make os aware=yes): Success]
  Thu Jan  1 00:16:51 1970 CLI [Split Mirror(controller=0, unit=1, make os aware=yes): Success]
  Thu Jan  1 00:16:51 1970 CLI [Enable Write Cache(controller=0, unit=1): Success]
  Thu Jan  1 00:16:51 1970 CLI [Disable Auto Verify(controller=0, unit=1): Success]

Refusals. The state of the unit, the type word and the options are checked
before anything is sent; a request the controller refuses ends its
announcement with "Failed.".

  $ while read -r path words; do echo "$path migrate $words:"; vk_cli-emu $path migrate $words 2>&1 | grep .; done <<'CASES'
  > /c0/u2 type=raid7
  > /c0/u2 type=jbod
  > /c0/u2 disk=4
  > /c0/u3 type=raid5 disk=4
  > /c0/u2 type=raid1
  > /c0/u2 type=single
  > /c0/u4 type=raid5 disk=4
  > /c0/u2 type=raid5 disk=5
  > /c0/u2 type=raid5 disk=4 stripe=48
  > /c0/u2 type=raid5 group=4
  > /c0/u2 type=raid6 bogus
  > /c0/u2 type=raid6
  > /c0/u2 type=raid5 disk=2
  > /c0/u2 type=raid5
  > /c1/u0 type=raid5
  > CASES
  /c0/u2 migrate type=raid7:
  Error: (CLI:046) Invalid unit migration RAID type.
  /c0/u2 migrate type=jbod:
  Error: (CLI:046) Invalid unit migration RAID type.
  /c0/u2 migrate disk=4:
  Error: (CLI:040) Invalid unit command value.
  /c0/u3 migrate type=raid5 disk=4:
  Error: (CLI:019) Invalid operation for the current state of the specified unit.
  /c0/u2 migrate type=raid1:
  Error: (CLI:045) Invalid unit migration path.
  /c0/u2 migrate type=single:
  Error: (CLI:045) Invalid unit migration path.
  /c0/u4 migrate type=raid5 disk=4:
  Error: (CLI:025) Invalid operation(s) for the specified unit.
  /c0/u2 migrate type=raid5 disk=5:
  Error: (CLI:008) Invalid ID specified.  Found a specified ID already in use.
  /c0/u2 migrate type=raid5 disk=4 stripe=48:
  Error: (CLI:027) Invalid stripe size specified.
  /c0/u2 migrate type=raid5 group=4:
  Error: (CLI:040) Invalid unit command value.
  /c0/u2 migrate type=raid6 bogus:
  Error: (CLI:040) Invalid unit command value.
  /c0/u2 migrate type=raid6:
  Error: (CLI:010) Invalid number of ports/drives specified.
  /c0/u2 migrate type=raid5 disk=2:
  Sending migration message to /c0/u2 ... Failed.
  (0x0B:0x001F): One or more of the specified drives belong to another unit
  /c0/u2 migrate type=raid5:
  Sending migration message to /c0/u2 ... Failed.
  (0x0B:0x005B): Source and destination units have the same drives, configuration and stripe size
  /c1/u0 migrate type=raid5:
  Error: (CLI:024) Invalid operation(s) for the specified controller.

A unit the controller reports in migration must have two subunits that are
units; one whose old layout is a bare drive is reported as an invalid
configuration instead of being shown in part.

  $ mkdir -p broken
  $ cat > broken/scenario.json <<'JSON'
  > { "controllers": [ { "host": 0, "family": 8,
  >     "drives": [ { "port": 0 }, { "port": 1 }, { "port": 2 } ],
  >     "units": [ { "unit": 0, "type": "raid5", "ports": [0, 1, 2],
  >                  "source": { "type": "disk", "ports": [0] } } ] } ] }
  > JSON
  $ VK_EMU_ROOT="$PWD/broken" vk_cli-emu /c0 show
  Error: (CLI:018) Invalid unit configuration detected.
  
  Error: (CLI:003) Specified controller does not exist.
  
  
  [1]
