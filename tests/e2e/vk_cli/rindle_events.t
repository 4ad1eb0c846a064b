The event listing of the newer controller families: the header, one line per
event with its date in UTC, debug and clock-synchronisation events left out,
newest first with "reverse", and the listing over all controllers.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"host": {"utc_offset": 7200, "time": 1231423407},
  >  "controllers": [
  >   {"host": 0, "family": 4},
  >   {"host": 10, "family": 7,
  >    "events": [{"sequence": 7, "time": 1231423407, "code": 11, "severity": "info"},
  >               {"time": 1231423500, "code": 49, "severity": "info"},
  >               {"time": 1231423600, "code": 9, "severity": "debug", "parameter": "port=2"},
  >               {"time": 1231423700, "code": 9, "severity": "error", "parameter": "port=2"},
  >               {"time": 1231423800, "code": 2, "severity": 0, "description": "Odd"},
  >               {"time": 1231423900, "code": 2, "severity": 5, "description": "Odder"},
  >               {"time": 1231424000, "code": 2, "severity": "warning",
  >                "description": "Degraded unit", "parameter": "unit=0"}]}]}
  > JSON

An empty queue prints the header alone:

  $ vk_cli-emu /c0 show alarms
  
  Ctl  Date                        Severity  AEN Message
  ------------------------------------------------------------------------------
  

Oldest first. The time-synchronisation event (code 0x31) and the debug event
are walked through but not shown; severities other than 1 to 4 are
"UNKNOWN"; the host is two hours east of UTC, the dates are UTC all the same:

  $ vk_cli-emu /c10 show alarms
  
  Ctl  Date                        Severity  AEN Message
  ------------------------------------------------------------------------------
  c10  [Thu Jan 08 2009 14:03:27]  INFO      (0x04:0x000B): Rebuild started
  c10  [Thu Jan 08 2009 14:08:20]  ERROR     (0x04:0x0009): Drive timeout detected: port=2
  c10  [Thu Jan 08 2009 14:10:00]  UNKNOWN   Odd
  c10  [Thu Jan 08 2009 14:11:40]  UNKNOWN   Odder
  c10  [Thu Jan 08 2009 14:13:20]  WARNING   Degraded unit: unit=0
  

"aens" and "events" are the same listing; "reverse" turns it round:

  $ vk_cli-emu /c10 show events reverse
  
  Ctl  Date                        Severity  AEN Message
  ------------------------------------------------------------------------------
  c10  [Thu Jan 08 2009 14:13:20]  WARNING   Degraded unit: unit=0
  c10  [Thu Jan 08 2009 14:11:40]  UNKNOWN   Odder
  c10  [Thu Jan 08 2009 14:10:00]  UNKNOWN   Odd
  c10  [Thu Jan 08 2009 14:08:20]  ERROR     (0x04:0x0009): Drive timeout detected: port=2
  c10  [Thu Jan 08 2009 14:03:27]  INFO      (0x04:0x000B): Rebuild started
  
  $ vk_cli-emu /c10 show aens backwards
  Error: (CLI:031) Invalid controller command.
  
  
  [1]

Over all controllers, one header each, in the order of their names:

  $ vk_cli-emu alarms | grep -c '^Ctl'
  2
  $ vk_cli-emu show alarms reverse | tail -3
  c10  [Thu Jan 08 2009 14:08:20]  ERROR     (0x04:0x0009): Drive timeout detected: port=2
  c10  [Thu Jan 08 2009 14:03:27]  INFO      (0x04:0x000B): Rebuild started
  

A queue that fails half-way: what was read stays on the output and the
library's error ends the command:

  $ "${PYTHON:-python3}" - <<'PY'
  > import json
  > s = json.load(open('root/scenario.json'))
  > s['controllers'][1]['faults'] = [{"type": "errno", "code": "0x104", "errno": "EIO", "skip": 1}]
  > json.dump(s, open('root/scenario.json', 'w'))
  > PY
  $ vk_cli-emu /c10 show alarms
  
  Ctl  Date                        Severity  AEN Message
  ------------------------------------------------------------------------------
  c10  [Thu Jan 08 2009 14:03:27]  INFO      (0x04:0x000B): Rebuild started
  (0x09:0x0005): Input/output error
  
  
  [1]
