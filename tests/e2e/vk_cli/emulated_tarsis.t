The older controllers (family 3) through the access library: units read from
their 12-byte unit records, drives, the event word queue and the task rate.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 3, "model": "TR-3008", "ports": 8,
  >    "drives": [{"port": 0, "capacity": 1000000}, {"port": 1, "capacity": 1000000},
  >               {"port": 2, "capacity": 1000000}, {"port": 3, "capacity": 1000000},
  >               {"port": 4, "capacity": 1000000}, {"port": 5, "capacity": 1000000},
  >               {"port": 6, "capacity": 1000000}],
  >    "units": [{"unit": 0, "type": "raid5", "ports": [0, 1, 2], "status": "verifying",
  >               "progress": 25},
  >              {"unit": 1, "type": "raid10", "ports": [3, 4, 5, null], "stripe": 16,
  >               "status": "rebuilding", "mirrors": [255, 223], "progress": [0, 60]}],
  >    "aens": ["0x0305", "0x0001", "0x020A"]}]}
  > JSON

A RAID-5 that verifies, and a RAID-10 whose second mirror rebuilds onto a
drive that has gone (port 255): the unit's progress is the mean over its
mirrors, an idle mirror counting as done.

  $ vk_unit_tool units 0
  u0 type 5 status 0xFB progress 25 blocks 1995776 stripe 64K drives p0 p1 p2
    u0/0 type 12 status 0xFF blocks 997888 stripe -1K drives p0
    u0/1 type 12 status 0xFF blocks 997888 stripe -1K drives p1
    u0/2 type 12 status 0xFF blocks 997888 stripe -1K drives p2
  u1 type 6 status 0xDF progress 80 blocks 1995904 stripe 16K drives p3 p4 p5 p255
    u1/0 type 2 status 0xFF progress 0 blocks 997952 stripe -1K drives p3 p4
    u1/1 type 2 status 0xDF progress 60 blocks 997952 stripe -1K drives p5 p255
  $ vk_unit_tool drives 0
  p0 0xFF VKD-1000 D0 1.00 1000000 blocks u0/0
  p1 0xFF VKD-1000 D1 1.00 1000000 blocks u0/1
  p2 0xFF VKD-1000 D2 1.00 1000000 blocks u0/2
  p3 0xFF VKD-1000 D3 1.00 1000000 blocks u1/0/0
  p4 0xFF VKD-1000 D4 1.00 1000000 blocks u1/0/1
  p5 0xFF VKD-1000 D5 1.00 1000000 blocks u1/1/0
  p6 0xFF VKD-1000 D6 1.00 1000000 blocks -

Each event word names its code in the low byte and the unit or port in the
high byte; texts that end in "#" get that number. The queue's end is code 0,
and a walk started again finds it empty:

  $ vk_ctl_tool events 0
  0 0 0x0005 sev 3: (0x0F:0x0005): Rebuild complete: Unit #3
  0 0 0x0001 sev 3: (0x0F:0x0001): Soft reset occurred
  0 0 0x000A sev 1: (0x0F:0x000A): Drive error: Port #2
  0 0 0x0000 sev 3: (0x0F:0x0000): AEN queue empty
  $ vk_ctl_tool events 0
  0 0 0x0000 sev 3: (0x0F:0x0000): AEN queue empty

The task rate is one pair of values for rebuild and verify:

  $ vk_ctl_tool rate 0
  rebuild rate 3
  $ vk_ctl_tool rate 0 5
  rebuild rate 5
  $ vk_ctl_tool rate 0 6
  error: (0x0B:0x002D): Invalid task rate
  [1]
