Units made, changed and taken away on an emulated controller, each command
a process of its own: the controller keeps what the previous one did.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > { "host": { "time": 1000 },
  >   "controllers": [ { "host": 0, "family": 8, "task_rate": 10, "drives": [
  >       { "port": 0, "capacity": 1000 }, { "port": 1, "capacity": 1000 },
  >       { "port": 2, "capacity": 1000 }, { "port": 3, "capacity": 1000 },
  >       { "port": 4, "detected": false, "foreign": { "type": "raid1", "ports": [4, 5] } },
  >       { "port": 5, "detected": false },
  >       { "port": 6, "detected": false, "flags": 1 } ] } ] }
  > JSON
  $ later() { "${PYTHON:-python3}" -c "import json; p='root/scenario.json'; d=json.load(open(p)); d['host']['time'] += $1; json.dump(d, open(p, 'w'))"; }

A RAID-5 on ports 0 to 2 (stripe code 7, 64K), announced to the OS.

  $ vk_config_tool create 0 5 7 1 0 1 2
  created u0
  $ vk_unit_tool units 0
  u0 type 5 status 0xFF progress 0 paused blocks 2000 stripe 64K drives p0 p1 p2
    name "" serial "VK100000000007D0"
    u0/0 type 12 status 0xFF blocks 1000 drives p0
    u0/1 type 12 status 0xFF blocks 1000 drives p1
    u0/2 type 12 status 0xFF blocks 1000 drives p2
  drives in units: 3
  $ vk_config_tool os-devices
  0:0:0:0

Refusals name their reason and change nothing.

  $ vk_config_tool create 0 0 7 1 3
  (0x0B:0x001A): Invalid number of drives
  [1]
  $ vk_config_tool create 0 5 7 1 0 1 3
  (0x0B:0x001F): One or more of the specified drives belong to another unit
  [1]
  $ vk_config_tool migrate 0 0 5 7 0 1 2
  (0x0B:0x005B): Source and destination units have the same drives, configuration and stripe size
  [1]
  $ vk_config_tool migrate 0 0 5 7 0 1
  (0x0B:0x0069): All drives in source unit have to be in the destination unit.
  [1]
  $ vk_config_tool remove 0 7
  (0x0B:0x002E): Port empty
  [1]

A member pulled out leaves the unit degraded; a rebuild onto port 3 runs at
10 % a second of the host's clock until the unit is whole again.

  $ vk_config_tool remove 0 1
  $ vk_unit_tool unit 0 0
  u0 type 5 status 0xEF progress 0 paused blocks 2000 stripe 64K drives p0 p255 p2
  $ vk_config_tool rebuild 0 0 0 3
  $ vk_unit_tool unit 0 0
  u0 type 5 status 0xDF progress 0 running blocks 2000 stripe 64K drives p0 p3 p2
  $ later 4
  $ vk_unit_tool unit 0 0
  u0 type 5 status 0xDF progress 40 running blocks 2000 stripe 64K drives p0 p3 p2
  $ later 6
  $ vk_unit_tool unit 0 0
  u0 type 5 status 0xFF progress 0 paused blocks 2000 stripe 64K drives p0 p3 p2

A rescan finds the drives nobody had detected: the mirror that ports 4 and 5
carry comes in, port 6 stays free, and port 1 is known again.

  $ vk_config_tool rescan 0 1
  units u1
  free p1 p6
  $ vk_config_tool os-devices
  0:0:0:0
  0:0:1:0

Deleted, the RAID-5 is gone, and so is its OS device.

  $ vk_config_tool delete 0 0 1
  $ vk_unit_tool units 0
  u1 type 2 status 0xFF progress 0 paused blocks 1953525168 drives p4 p5
    name "" serial "VK10000001706DB0"
    u1/0 type 12 status 0xFF blocks 1953525168 drives p4
    u1/1 type 12 status 0xFF blocks 1953525168 drives p5
  drives in units: 2
  $ vk_config_tool os-devices
  0:0:1:0
