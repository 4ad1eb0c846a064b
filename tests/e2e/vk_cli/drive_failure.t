A drive that fails as a real one does. "fail_after" on a drive counts the
requests it still serves (0: it fails before the next one). The Corvane
controller c0 has a spare, which it takes whatever its auto-rebuild policy
(here the default, off); the Tarsis controller c1 has none. Both run their tasks at 10 % a second of the
host's clock, which the transcript moves on.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"host": {"time": 1231423407},
  >  "controllers": [
  >   {"host": 0, "family": 7, "task_rate": 10,
  >    "drives": [{"port": 0}, {"port": 1, "fail_after": 0}, {"port": 2}, {"port": 3}],
  >    "units": [{"unit": 0, "type": "raid5", "ports": [0, 1, 2], "stripe": 64},
  >              {"unit": 1, "type": "spare", "ports": [3]}]},
  >   {"host": 1, "family": 3, "model": "TR-3008", "task_rate": 10,
  >    "drives": [{"port": 0}, {"port": 1}, {"port": 2, "fail_after": 0}, {"port": 3}],
  >    "units": [{"unit": 0, "type": "raid5", "ports": [0, 1, 2], "stripe": 64}]}]}
  > JSON
  $ later() { python3 -c "import json; p='root/scenario.json'; d=json.load(open(p)); d['host']['time'] += $1; json.dump(d, open(p, 'w'))"; }

Port 1 fails at the first request: its RAID-5 degrades, and the spare on
port 3 takes its place and rebuilds at once.

  $ vk_cli-emu /c0 show
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-5    REBUILDING     0%      -       64K     1863.03   ON     OFF    
  
  VPort Status         Unit Size      Type  Phy Encl-Slot    Model
  ------------------------------------------------------------------------------
  p0    OK             u0   931.51 GB SATA  0   -            VKD-1000
  p1    DEVICE-ERROR   -    931.51 GB SATA  1   -            VKD-1000
  p2    OK             u0   931.51 GB SATA  2   -            VKD-1000
  p3    DEGRADED       u0   931.51 GB SATA  3   -            VKD-1000
  
  $ vk_cli-emu /c0 show alarms
  
  Ctl  Date                        Severity  AEN Message
  ------------------------------------------------------------------------------
  c0   [Thu Jan 08 2009 14:03:27]  ERROR     (0x04:0x000A): Drive error detected: port=1
  c0   [Thu Jan 08 2009 14:03:27]  WARNING   (0x04:0x0002): Degraded unit: unit=0
  c0   [Thu Jan 08 2009 14:03:27]  INFO      (0x04:0x000B): Rebuild started: unit=0
  
  $ later 4
  $ vk_cli-emu /c0/u0 show
  
  Unit     UnitType  Status         %RCmpl  %V/I/M  Port  Stripe  Size(GB)
  ------------------------------------------------------------------------
  u0       RAID-5    REBUILDING     40%     -       -     64K     1863.03   
  u0-0     DISK      OK             -       -       p0    -       931.513   
  u0-1     DISK      DEGRADED       -       -       p3    -       931.513   
  u0-2     DISK      OK             -       -       p2    -       931.513   
  u0/v0    Volume    -              -       -       -     -       1863.03   
  
  $ later 6
  $ vk_cli-emu /c0/u0 show status
  /c0/u0 status = OK
  
  $ vk_cli-emu /c0 show alarms reverse
  
  Ctl  Date                        Severity  AEN Message
  ------------------------------------------------------------------------------
  c0   [Thu Jan 08 2009 14:03:37]  INFO      (0x04:0x0005): Rebuild completed: unit=0
  c0   [Thu Jan 08 2009 14:03:27]  INFO      (0x04:0x000B): Rebuild started: unit=0
  c0   [Thu Jan 08 2009 14:03:27]  WARNING   (0x04:0x0002): Degraded unit: unit=0
  c0   [Thu Jan 08 2009 14:03:27]  ERROR     (0x04:0x000A): Drive error detected: port=1
  

On the Tarsis controller port 2 fails and its RAID-5 stays degraded until
the administrator rebuilds it onto port 3. The queue hands out each event
once, newest first.

  $ vk_cli-emu /c1 show
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-5    DEGRADED       -       -       64K     1863.02   ON     -      
  
  Port   Status           Unit   Size        Blocks        Serial
  ---------------------------------------------------------------
  p0     OK               u0     931.51 GB   1953525168    D1000
  p1     OK               u0     931.51 GB   1953525168    D1001
  p2     DEVICE-ERROR     -      931.51 GB   1953525168    D1002
  p3     OK               -      931.51 GB   1953525168    D1003
  
  $ vk_cli-emu /c1 show alarms
  c1   -                           ERROR     (0x0F:0x0002): Unit degraded: Unit #0
  c1   -                           ERROR     (0x0F:0x000A): Drive error: Port #2
  
  $ vk_cli-emu /c1/u0 start rebuild disk=3
  Sending rebuild start request to /c1/u0 on 1 disk(s) [3] ... Done.
  
  
  $ later 4
  $ vk_cli-emu /c1/u0 show
  
  Unit     UnitType  Status         %RCmpl  %V/I/M  Port  Stripe  Size(GB)
  ------------------------------------------------------------------------
  u0       RAID-5    REBUILDING     40%     -       -     64K     1863.02   
  u0-0     DISK      OK             -       -       p0    -       931.512   
  u0-1     DISK      OK             -       -       p1    -       931.512   
  u0-2     DISK      DEGRADED       -       -       p3    -       931.512   
  
  $ later 6
  $ vk_cli-emu /c1/u0 show status
  /c1/u0 status = OK
  

A verify runs the same way.

  $ vk_cli-emu /c1/u0 start verify
  Sending start verify message to /c1/u0 ... Done.
  
  $ later 5
  $ vk_cli-emu /c1/u0 show status
  /c1/u0 status = VERIFYING
  
  $ vk_cli-emu /c1 show
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-5    VERIFYING      -       50%     64K     1863.02   ON     -      
  
  Port   Status           Unit   Size        Blocks        Serial
  ---------------------------------------------------------------
  p0     OK               u0     931.51 GB   1953525168    D1000
  p1     OK               u0     931.51 GB   1953525168    D1001
  p2     DEVICE-ERROR     -      931.51 GB   1953525168    D1002
  p3     OK               u0     931.51 GB   1953525168    D1003
  
  $ later 5
  $ vk_cli-emu /c1 show alarms
  c1   -                           INFO      (0x0F:0x002B): Verify complete: Unit #0
  c1   -                           INFO      (0x0F:0x0029): Verify started: Unit #0
  c1   -                           INFO      (0x0F:0x0005): Rebuild complete: Unit #0
  c1   -                           INFO      (0x0F:0x000B): Rebuild started: Unit #0
  

The queue's sequence ids are 32 bits and end at 4294967295, where the
controller queues no further event. A drive that fails then fails all the
same: with the newest event at 4294967294, "Drive error detected" takes the
last id, and the unit degrades and the spare rebuilds it without "Degraded
unit" and "Rebuild started". (The failure used to be dropped: the drive
stayed well and lost its "fail_after".)

  $ mkdir end
  $ cat > end/scenario.json <<'JSON'
  > {"host": {"time": 1231423407},
  >  "controllers": [
  >   {"host": 0, "family": 7, "task_rate": 10,
  >    "events": [{"sequence": 4294967294, "time": 1231423400, "code": 1}],
  >    "drives": [{"port": 0}, {"port": 1, "fail_after": 0}, {"port": 2}, {"port": 3}],
  >    "units": [{"unit": 0, "type": "raid5", "ports": [0, 1, 2], "stripe": 64},
  >              {"unit": 1, "type": "spare", "ports": [3]}]}]}
  > JSON
  $ VK_EMU_ROOT="$PWD/end" vk_cli-emu /c0 show alarms
  
  Ctl  Date                        Severity  AEN Message
  ------------------------------------------------------------------------------
  c0   [Thu Jan 08 2009 14:03:20]  INFO      (0x04:0x0001): Controller reset occurred
  c0   [Thu Jan 08 2009 14:03:27]  ERROR     (0x04:0x000A): Drive error detected: port=1
  
  $ VK_EMU_ROOT="$PWD/end" vk_cli-emu /c0 show
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-5    REBUILDING     0%      -       64K     1863.03   ON     OFF    
  
  VPort Status         Unit Size      Type  Phy Encl-Slot    Model
  ------------------------------------------------------------------------------
  p0    OK             u0   931.51 GB SATA  0   -            VKD-1000
  p1    DEVICE-ERROR   -    931.51 GB SATA  1   -            VKD-1000
  p2    OK             u0   931.51 GB SATA  2   -            VKD-1000
  p3    DEGRADED       u0   931.51 GB SATA  3   -            VKD-1000
  
