A degraded unit rebuilds onto a hot spare by itself, whatever the
auto-rebuild policy; the policy only lets the controller take other drives
as well. The controllers c0 to c2 keep the policy at its default (off) and
run their tasks at 10 % a second of the host's clock, which the transcript
moves.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"host": {"time": 1231423407},
  >  "controllers": [
  >   {"host": 0, "family": 7, "task_rate": 10,
  >    "drives": [{"port": 0}, {"port": 1, "fail_after": 0}, {"port": 2}, {"port": 3}],
  >    "units": [{"unit": 0, "type": "raid5", "ports": [0, 1, 2]},
  >              {"unit": 1, "type": "spare", "ports": [3]}]},
  >   {"host": 1, "family": 7, "task_rate": 10,
  >    "drives": [{"port": 0}, {"port": 1, "fail_after": 0},
  >               {"port": 2, "status": "device-error"}, {"port": 3}],
  >    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]},
  >              {"unit": 1, "type": "spare", "ports": [2]}]},
  >   {"host": 2, "family": 7, "task_rate": 10,
  >    "drives": [{"port": 0}, {"port": 1, "fail_after": 0}, {"port": 2}],
  >    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]},
  >              {"unit": 1, "type": "disk", "ports": [2]}]},
  >   {"host": 3, "family": 8, "drives": [{"port": 0, "status": "device-error"}]}]}
  > JSON
  $ later() { "${PYTHON:-python3}" -c "import json; p='root/scenario.json'; d=json.load(open(p)); d['host']['time'] += $1; json.dump(d, open(p, 'w'))"; }

Port 1 of c0 fails: its RAID-5 degrades and the spare on port 3 takes the
member's place at once.

  $ vk_cli-emu /c0 show autorebuild
  /c0 Auto-Rebuild Policy = off
  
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
  
  $ later 10
  $ vk_cli-emu /c0/u0 show status
  /c0/u0 status = OK
  
  $ vk_cli-emu /c0 show alarms
  
  Ctl  Date                        Severity  AEN Message
  ------------------------------------------------------------------------------
  c0   [Thu Jan 08 2009 14:03:27]  ERROR     (0x04:0x000A): Drive error detected: port=1
  c0   [Thu Jan 08 2009 14:03:27]  WARNING   (0x04:0x0002): Degraded unit: unit=0
  c0   [Thu Jan 08 2009 14:03:27]  INFO      (0x04:0x000B): Rebuild started: unit=0
  c0   [Thu Jan 08 2009 14:03:37]  INFO      (0x04:0x0005): Rebuild completed: unit=0
  
c1's only spare sits on a failed drive, which the controller does not take:
the RAID-1 stays degraded until a spare is added.

  $ vk_cli-emu /c1/u0 show status
  /c1/u0 status = DEGRADED
  
  $ vk_cli-emu /c1 add type=spare disk=3
  Creating new unit on controller /c1 ... Done. The new unit is /c1/u2.
  WARNING: This Spare unit may replace failed drive of same interface type only.
  
  $ vk_cli-emu /c1/u0 show
  
  Unit     UnitType  Status         %RCmpl  %V/I/M  Port  Stripe  Size(GB)
  ------------------------------------------------------------------------
  u0       RAID-1    REBUILDING     0%      -       -     -       931.513   
  u0-0     DISK      OK             -       -       p0    -       931.513   
  u0-1     DISK      DEGRADED       -       -       p3    -       931.513   
  u0/v0    Volume    -              -       -       -     -       931.513   
  

c2 has no spare, only a drive in a single-disk (CBOD) unit: taking it needs
the policy, and turning the policy on starts the rebuild.

  $ vk_cli-emu /c2/u0 show status
  /c2/u0 status = DEGRADED
  
  $ vk_cli-emu /c2 set autorebuild=on
  Setting Auto-Rebuild Policy on /c2 to on ... Done.
  
  $ vk_cli-emu /c2/u0 show
  
  Unit     UnitType  Status         %RCmpl  %V/I/M  Port  Stripe  Size(GB)
  ------------------------------------------------------------------------
  u0       RAID-1    REBUILDING     0%      -       -     -       931.513   
  u0-0     DISK      OK             -       -       p0    -       931.513   
  u0-1     DISK      DEGRADED       -       -       p2    -       931.513   
  u0/v0    Volume    -              -       -       -     -       931.513   
  

Nor does a controller make a failed drive a spare.

  $ vk_cli-emu /c3 add type=spare disk=0
  Creating new unit on controller /c3 ...  Invalid drive members
  
  
  [1]
