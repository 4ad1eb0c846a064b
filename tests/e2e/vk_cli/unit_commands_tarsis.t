The unit commands of an older controller (family 3): the write cache with
its log line, flush, verify, and a rebuild onto a free drive that can be
paused and resumed. The unit attributes of this family are few.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"host": {"time": 1231423407},
  >  "controllers": [
  >   {"host": 0, "family": 3, "model": "TR-3008", "ports": 8,
  >    "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}, {"port": 4}, {"port": 5}],
  >    "units": [{"unit": 0, "type": "raid5", "ports": [0, 1, 2], "write_cache": false},
  >              {"unit": 1, "type": "raid1", "ports": [3, null], "status": "degraded"}]}]}
  > JSON

  $ vk_cli-emu /c0/u0 set cache=on quiet
  Setting Write Cache Policy on /c0/u0 to [on] ... Done.
  
  $ cat root/var/log/vk_mgmt.log
  Thu Jan  8 14:03:27 2009 CLI [Enable Write Cache(controller=0, unit=0): Success]
  $ vk_cli-emu /c0/u0 show wrcache
  /c0/u0 Write Cache = on
  
  $ vk_cli-emu /c0/u0 set cache=off
  Setting Write Cache Policy on /c0/u0 to [off] ... Done.
  
  $ vk_cli-emu /c0/u0 flush
  Flushing write-cache on unit /c0/u0 ...Done.
  

Settings that this family does not have:

  $ vk_cli-emu /c0/u0 set name=db
  Error: (CLI:080) Invalid unit set command.
  
  
  [1]
  $ vk_cli-emu /c0/u0 show name
  Error: (CLI:102) Invalid unit show name command.
  
  
  [1]
  $ vk_cli-emu /c0/u0 show all
  /c0/u0 status = OK
  /c0/u0 is not rebuilding, its current state is OK
  /c0/u0 is not verifying, its current state is OK
  /c0/u0 is not initializing. Its current state is OK
  /c0/u0 Write Cache = off
  
  Unit     UnitType  Status         %RCmpl  %V/I/M  Port  Stripe  Size(GB)
  ------------------------------------------------------------------------
  u0       RAID-5    OK             -       -       -     64K     1863.02   
  u0-0     DISK      OK             -       -       p0    -       931.512   
  u0-1     DISK      OK             -       -       p1    -       931.512   
  u0-2     DISK      OK             -       -       p2    -       931.512   
  

Verify:

  $ vk_cli-emu /c0/u0 start verify
  Sending start verify message to /c0/u0 ... Done.
  
  $ vk_cli-emu /c0/u0 show verifystatus
  /c0/u0 is verifying with percent completion = 0%
  
  $ vk_cli-emu /c0/u0 start verify
  Error: (CLI:019) Invalid operation for the current state of the specified unit.
  
  
  [1]
  $ vk_cli-emu /c0/u0 stop verify
  Stopped verify on /c0/u0
  
  $ vk_cli-emu /c0/u0 stop verify
  Error: (CLI:019) Invalid operation for the current state of the specified unit.
  
  
  [1]

A drive the controller does not have, and a range too wide to expand, are
refused before anything reaches the controller; the unit stays degraded:

  $ vk_cli-emu /c0/u1 start rebuild disk=8
  Error: (CLI:144) Invalid drive(s) specified.
  
  
  [1]
  $ vk_cli-emu /c0/u1 start rebuild disk=256
  Error: (CLI:144) Invalid drive(s) specified.
  
  
  [1]
  $ vk_cli-emu /c0/u1 start rebuild disk=4-4294967295
  Error: (CLI:144) Invalid drive(s) specified.
  
  
  [1]
  $ vk_cli-emu /c0/u1 show status
  /c0/u1 status = DEGRADED
  

Rebuild onto p4, pause and resume it:

  $ vk_cli-emu /c0/u1 start rebuild disk=4
  Sending rebuild start request to /c0/u1 on 1 disk(s) [4] ... Done.
  
  
  $ vk_cli-emu /c0/u1 show rebuildstatus
  /c0/u1 is rebuilding with percent completion = 0%
  

This family shows a paused rebuild as rebuilding; the controller's status
byte, kept in the emulated machine, tells them apart (221 paused, 223
running):

  $ state() { "${PYTHON:-python3}" -c 'import json,sys; print([u["status"] for u in json.load(open("root/scenario.json"))["controllers"][0]["units"] if u["unit"] == int(sys.argv[1])][0])' "$1"; }
  $ vk_cli-emu /c0/u1 pause rebuild
  Sending rebuild pause request to /c0/u1 ... Done.
  
  $ vk_cli-emu /c0/u1 show status
  /c0/u1 status = REBUILDING
  
  $ state 1
  221
  $ vk_cli-emu /c0/u1 resume rebuild
  Sending rebuild resume request to /c0/u1 ... Done.
  
  $ state 1
  223
  $ vk_cli-emu /c0/u1 pause rebuild now
  Error: (CLI:074) Invalid pause command.
  
  
  [1]
  $ grep -c "" root/var/log/vk_mgmt.log
  5
  $ tail -n 2 root/var/log/vk_mgmt.log
  Thu Jan  8 14:03:27 2009 CLI [Veify Unit(controller=0, unit=0): Success]
  Thu Jan  8 14:03:27 2009 CLI [Rebuild Unit(controller=0, unit=1, drives=4, ignore ecc=no): Success]
