Controller-wide calls on the emulated hardware: the event queue, the battery,
task rates, the timetable under the driver lock, host events, port detection
and telling the OS about a unit.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"host": {"style": "sysfs", "utc_offset": 7200, "time": 1401710000},
  >  "controllers": [
  >   {"host": 0, "family": 7, "srl": 37, "ports": 8,
  >    "battery": {"serial": "BB00012345", "celsius": -5, "capacity_hours": 72,
  >                "status": "charging"},
  >    "schedule": {"rebuild": true,
  >                 "slots": [{"slot": 0, "rebuild": {"start": "Sun 02:00", "hours": 4}}]},
  >    "events": [{"sequence": 1, "time": 1401703200, "code": 9, "severity": "error",
  >                "parameter": "P"},
  >               {"code": 2, "severity": "warning"}]},
  >   {"host": 1, "family": 7, "battery": {"enabled": false},
  >    "faults": [{"type": "param", "table": "0x8412", "id": 4, "op": "set"}]},
  >   {"host": 2, "family": 7, "params": {"0x305": {"16": 3}}}]}
  > JSON

The queue, oldest first and newest first; its end is the code-0 event:

  $ vk_ctl_tool events 0
  1 1401703200 0x0009 sev 1: (0x04:0x0009): Drive timeout detected: P
  2 0 0x0002 sev 2: (0x04:0x0002): Degraded unit
  0 0 0x0000 sev 0: (0x04:0x0000): AEN queue empty
  $ vk_ctl_tool events-back 1
  0 0 0x0000 sev 0: (0x04:0x0000): AEN queue empty

The battery as described, and a battery that is switched off:

  $ vk_ctl_tool battery 0
  online: 1
  status word: 3221225480
  ready: 8
  voltage: 0
  temperature: -5
  capacity hours: 72
  status: 4
  serial: BB00012345
  $ vk_ctl_tool battery 1
  online: 0
  status word: (0x0B:0x005A): Battery backup unit is disabled
  ready: (0x0B:0x005A): Battery backup unit is disabled
  voltage: (0x0B:0x005A): Battery backup unit is disabled
  temperature: (0x0B:0x005A): Battery backup unit is disabled
  capacity hours: (0x0B:0x005A): Battery backup unit is disabled
  status: (0x0B:0x005A): Battery backup unit is disabled
  serial: -
  $ vk_ctl_tool bbu-test 0
  $ vk_ctl_tool battery 0 | grep status:
  status: 3

Task rates and the coercion factor:

  $ vk_ctl_tool rate 0 0
  error: (0x0B:0x002D): Invalid task rate
  [1]
  $ vk_ctl_tool rate 0 6
  error: (0x0B:0x002D): Invalid task rate
  [1]
  $ vk_ctl_tool rate 0 1
  rebuild rate 1
  $ grep -A1 '"0x840C"' root/scenario.json | tail -1
            "5": 220
  $ vk_ctl_tool rate 0 5
  rebuild rate 5
  $ vk_ctl_tool coercion 0 100
  coercion factor 100
  $ grep '"21"' root/scenario.json
            "21": 100000000000
  $ vk_ctl_tool coercion 0 101
  error: (0x0B:0x007A): Invalid argument or value
  [1]

The timetable, and a write that fails half-way through it: the earlier slots
stay written and the driver lock is free again.

  $ vk_ctl_tool schedule 0 | head -2
  slot 0: selftest 65535 rebuild 120/240 verify 65535/0
  slot 1: selftest 65535 rebuild 65535/0 verify 65535/0
  $ vk_ctl_tool set-schedule 1 60 2
  error:  Parameter index does not exist
  [1]
  $ vk_ctl_tool schedule 1 | head -4
  slot 0: selftest 65535 rebuild 60/2 verify 65535/0
  slot 1: selftest 65535 rebuild 60/2 verify 65535/0
  slot 2: selftest 65535 rebuild 60/2 verify 65535/0
  slot 3: selftest 65535 rebuild 65535/0 verify 65535/0
  $ grep -c '"held"' root/scenario.json
  0
  [1]

Host events: an unknown source is refused before anything is sent; a known
one joins the queue.

  $ vk_ctl_tool post 0 4 1 x
  error: (0x0B:0x0083): AEN source not known or not supported
  [1]
  $ vk_ctl_tool post 0 2 0x55 hello world
  $ vk_ctl_tool events-back 0 | head -1
  3 1401710000 0x0055 sev 3: world: hello

A text that is not UTF-8 is kept as the host wrote it, byte for byte, and the
process that posted it ends normally:

  $ vk_ctl_tool post 1 0 5 $'caf\xe9'
  $ vk_ctl_tool events-back 1 | head -1 | sed 's/.*: //' | od -An -c
     c   a   f 351  \n

Port detection switched off for two ports, one of them on again:

  $ vk_ctl_tool autodetect 0 off 1 3
  $ vk_ctl_tool autodetect 0 on 3
  $ grep -A2 auto_detect_off root/scenario.json
        "auto_detect_off": [
          1
        ],

Week minutes at UTC+2:

  $ vk_ctl_tool week-from 30
  9990
  $ vk_ctl_tool week-to 30
  150

A unit with three volumes announced on a sysfs-only host, then removed:

  $ vk_ctl_tool notify 2 5 1
  $ vk_ctl_tool scsi-devices
  2:0:5:0
  2:0:5:1
  2:0:5:2
  $ vk_ctl_tool notify 2 5 0
  $ vk_ctl_tool scsi-devices

The same on a procfs host:

  $ "${PYTHON:-python3}" - <<'PY'
  > import json
  > s = json.load(open("root/scenario.json"))
  > s["host"]["style"] = "procfs"
  > s["host"]["scsi_devices"] = ["2:0:5:0"]
  > json.dump(s, open("root/scenario.json", "w"))
  > PY
  $ vk_ctl_tool notify 2 5 0
  $ vk_ctl_tool scsi-devices
  Attached devices:
  $ vk_ctl_tool notify 2 5 1
  $ vk_ctl_tool scsi-devices | grep Host
  Host: scsi2 Channel: 00 Id: 05 Lun: 00
  Host: scsi2 Channel: 00 Id: 05 Lun: 01
  Host: scsi2 Channel: 00 Id: 05 Lun: 02

Controller information of the default machine, and the controller log whose
length the firmware gives in a parameter of its own:

  $ export VK_EMU_ROOT="$PWD/info"
  $ vk_ctl_tool info 0
  model: RX-4408
  serial: L3200A06180117
  firmware: 4.06.00.024
  bios: BX 1.08.00.048
  ports: 8
  drives: 8
  units: 2
  memory: 134217728
  log: 

The family-3 controller answers from its own parameter tables; it keeps no
controller log:

  $ vk_ctl_tool info 2
  model: TR-3004
  serial: T0100503012
  firmware: FT3 1.05.00.034
  bios: BT3 1.02.00.011
  ports: 4
  drives: 4
  units: 0
  memory: 2097152
  error: (0x0B:0x0002): Feature not supported
  [1]
  $ mkdir -p logged
  $ cat > logged/scenario.json <<'JSON'
  > { "controllers": [ { "host": 0, "family": 7,
  >     "params": { "0x403": { "15": 10, "14": "E1 boot ok\nE2 more text past the length" } } } ] }
  > JSON
  $ VK_EMU_ROOT="$PWD/logged" vk_ctl_tool info 0 | tail -1
  log: E1 boot ok

A log as long as the whole buffer, without a terminator, comes back with its
last byte given up for the terminator:

  $ mkdir -p full
  $ "${PYTHON:-python3}" -c 'import json; print(json.dumps({"controllers": [{"host": 0, "family": 4,
  >     "params": {"0x403": {"15": 32768, "14": "A" * 32768}}}]}))' > full/scenario.json
  $ VK_EMU_ROOT="$PWD/full" vk_ctl_tool info 0 | tail -1 | tr -d '\n' | wc -c
  32772
