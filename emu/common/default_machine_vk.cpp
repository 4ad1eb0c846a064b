// Family A's machine in a new sandbox: the family 4, 7 and 3 controllers.
#include "emu/common/default_machines.h"

namespace emucommon {

// Returns a pointer to a raw string literal with static storage, the same text on every call.
// Besides its controllers, it carries the host and drivers parts, which seedMachine copies into a
// Family B sandbox. There the host fields that the Ubo default lacks are added, while the Ubo
// hostname is kept.
const char* vkDefaultMachine() {
    // The host matches readHostSection's defaults for kernel, machine and style, and adds host 3
    // as another driver's SCSI host, whose null stats means no stats file. Controllers 0 and 1 use
    // the prefix of the loaded vn-kxxx driver, whose srl range of 24 to 37 holds their srl values
    // 30 and 36; controller 2 uses vn-xxxx's prefix. Only controller 0 has units: a RAID 5 over
    // ports 0 to 3 and a RAID 1 over ports 4 and 5, leaving ports 6 and 7 in none.
    return R"json({
  "host": {
    "kernel": "2.6.32-431.el6.i686",
    "machine": "i686",
    "hostname": "vkhost",
    "uid": 0,
    "utc_offset": 0,
    "style": "sysfs",
    "scsi_hosts": [
      { "host": 3, "stats": null }
    ]
  },
  "drivers": [
    { "name": "vn-xxxx", "prefix": "vke", "major": 253, "loaded": true, "version": "1.26.00.039" },
    { "name": "vn-kxxx", "prefix": "vka", "major": 254, "loaded": true, "version": "2.26.08.006",
      "srl_low": 24, "srl_high": 37, "reference": [36, 0, 0] },
    { "name": "vn-nv", "prefix": "vkn", "major": 252, "loaded": false },
    { "name": "vn-kxxx_vm40", "prefix": "vkavm", "major": 240, "loaded": false }
  ],
  "controllers": [
    {
      "host": 0,
      "prefix": "vka",
      "family": 4,
      "srl": 30,
      "model": "RX-4408",
      "serial": "L3200A06180117",
      "firmware": "4.06.00.024",
      "bios": "BX 1.08.00.048",
      "monitor": "MX 1.02.00.011",
      "pcb": "Rev 032",
      "achip": "3.20",
      "pchip": "1.30",
      "memory": 134217728,
      "ports": 8,
      "drives": [
        { "port": 0, "model": "VKD-S1000", "serial": "S1A0000101", "firmware": "FW1.02", "capacity": 1953525168 },
        { "port": 1, "model": "VKD-S1000", "serial": "S1A0000102", "firmware": "FW1.02", "capacity": 1953525168 },
        { "port": 2, "model": "VKD-S1000", "serial": "S1A0000103", "firmware": "FW1.02", "capacity": 1953525168 },
        { "port": 3, "model": "VKD-S1000", "serial": "S1A0000104", "firmware": "FW1.02", "capacity": 1953525168 },
        { "port": 4, "model": "VKD-S0500", "serial": "S1B0000201", "firmware": "FW1.01", "capacity": 976773168 },
        { "port": 5, "model": "VKD-S0500", "serial": "S1B0000202", "firmware": "FW1.01", "capacity": 976773168 },
        { "port": 6, "model": "VKD-S0500", "serial": "S1B0000203", "firmware": "FW1.01", "capacity": 976773168 },
        { "port": 7, "model": "VKD-S0500", "serial": "S1B0000204", "firmware": "FW1.01", "capacity": 976773168 }
      ],
      "units": [
        { "unit": 0, "type": "raid5", "ports": [0, 1, 2, 3], "stripe": 64, "status": "ok", "name": "data" },
        { "unit": 1, "type": "raid1", "ports": [4, 5], "status": "ok", "name": "system" }
      ],
      "enclosures": [
        { "position": 2, "protocol": "saf-te", "product": "EB-800 SAF-TE", "revision": "0107",
          "fans": [ {}, {} ],
          "supplies": [ {}, {} ],
          "slots": [ { "port": 0 }, { "port": 1 }, { "port": 2 }, { "port": 3 },
                     { "port": 4 }, { "port": 5 }, { "port": 6 }, { "port": 7 } ],
          "doors": [ { "locked": true } ],
          "sensors": [ { "celsius": 27 }, { "celsius": 31 } ],
          "alarms": [ {} ] }
      ],
      "battery": {
        "present": true,
        "model": "BB-100",
        "serial": "BB00012345",
        "firmware": "BBU 1.04",
        "bootloader": "BL 1.00",
        "pcb": 3,
        "installed": "14-Mar-2013",
        "last_test": "02-Jun-2014",
        "status": "charging",
        "voltage": "ok",
        "temperature": "ok",
        "celsius": 31,
        "capacity_hours": 72
      },
      "schedule": {
        "rebuild": true,
        "verify": true,
        "rebuild_rate": 3,
        "verify_rate": 4,
        "verify_start": "Sat 23:00",
        "slots": [
          { "slot": 0, "selftest": "Sun 01:00", "rebuild": { "start": "Sun 02:00", "hours": 4 },
            "verify": { "start": "Sat 23:00", "hours": 6 } },
          { "slot": 1, "rebuild": { "start": "Wed 01:00", "hours": 3 } }
        ]
      },
      "events": [
        { "sequence": 101, "time": 1401703200, "code": 49, "severity": "info",
          "parameter": "" },
        { "sequence": 102, "time": 1401703260, "code": 41, "severity": "info",
          "parameter": "unit=1" },
        { "sequence": 103, "time": 1401710000, "code": 9, "severity": "error",
          "parameter": "port=6" },
        { "sequence": 104, "time": 1401710500, "code": 2, "severity": "warning",
          "parameter": "unit=0", "description": "Degraded unit" },
        { "sequence": 105, "time": 1401710900, "code": 58, "severity": "debug",
          "parameter": "port=6" },
        { "sequence": 106, "time": 1401711000, "code": 85, "severity": "info",
          "parameter": "" }
      ]
    },
    {
      "host": 1,
      "prefix": "vka",
      "family": 7,
      "srl": 36,
      "bus": "0x1100",
      "model": "RX-7404",
      "serial": "L3210B07220031",
      "firmware": "7.12.00.016",
      "bios": "BX 2.02.00.019",
      "monitor": "MX 2.00.00.005",
      "pcb": "Rev 005",
      "achip": "2.10",
      "pchip": "2.00",
      "memory": 268435456,
      "ports": 4,
      "drives": [
        { "port": 0, "model": "VKD-A2000", "serial": "A2C0000301", "firmware": "FW3.10", "capacity": 3907029168 },
        { "port": 1, "model": "VKD-A2000", "serial": "A2C0000302", "firmware": "FW3.10", "capacity": 3907029168 },
        { "port": 2, "model": "VKD-A2000", "serial": "A2C0000303", "firmware": "FW3.10", "capacity": 3907029168 },
        { "port": 3, "model": "VKD-A2000", "serial": "A2C0000304", "firmware": "FW3.10", "capacity": 3907029168 }
      ],
      "enclosures": [
        { "position": 0, "protocol": "ses", "vendor": "VKSES", "product": "EB-1600",
          "revision": "0210", "logical_id": "0x5000c50012345600", "serial": "EB16000042",
          "help": "EB-1600: 8 drive slots, 2 power supplies, 3 fans, 2 temperature sensors.",
          "slots": [ { "port": 0 }, { "port": 1 }, { "port": 2 }, { "port": 3 },
                     {}, {}, {}, {} ],
          "supplies": [ {}, {} ],
          "fans": [ { "rpm": 5280 }, { "rpm": 5310 }, { "rpm": 5250 } ],
          "sensors": [ { "celsius": 29 }, { "celsius": 34 } ],
          "alarms": [ {} ] }
      ]
    },
    {
      "host": 2,
      "prefix": "vke",
      "family": 3,
      "model": "TR-3004",
      "serial": "T0100503012",
      "firmware": "FT3 1.05.00.034",
      "bios": "BT3 1.02.00.011",
      "monitor": "MT3 1.00.00.006",
      "pcb": "Rev 3",
      "achip": "1.1",
      "pchip": "1.0",
      "memory": 2097152,
      "ports": 4,
      "drives": [
        { "port": 0, "model": "VKD-P0160", "serial": "P0D0000401", "firmware": "FWP1", "capacity": 312581808 },
        { "port": 1, "model": "VKD-P0160", "serial": "P0D0000402", "firmware": "FWP1", "capacity": 312581808 },
        { "port": 2, "model": "VKD-P0160", "serial": "P0D0000403", "firmware": "FWP1", "capacity": 312581808 },
        { "port": 3, "model": "VKD-P0160", "serial": "P0D0000404", "firmware": "FWP1", "capacity": 312581808 }
      ]
    }
  ]
}
)json";
}

}  // namespace emucommon
