Two controllers that misbehave: an event queue that never runs dry, and a
controller that refuses the port scans of a rescan.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 8,
  >    "events": [{"sequence": 7, "time": 1231423407, "code": 11, "severity": "info"}],
  >    "faults": [{"type": "endless_events"}]},
  >   {"host": 1, "family": 8,
  >    "events": [{"sequence": 7, "time": 1231423407, "code": 11, "severity": "info"}],
  >    "faults": [{"type": "endless_events", "step": 0}]},
  >   {"host": 2, "family": 7,
  >    "events": [{"sequence": 5000, "time": 1231423407, "code": 11, "severity": "info"}],
  >    "faults": [{"type": "endless_events"}]},
  >   {"host": 3, "family": 7, "drives": [{"port": 0}, {"port": 1, "detected": false}],
  >    "faults": [{"type": "firmware_error", "opcode": 6, "error": "0x010E"}]},
  >   {"host": 4, "family": 7, "drives": [{"port": 0}, {"port": 1, "detected": false}],
  >    "faults": [{"type": "firmware_error", "opcode": 6, "error": "0x010E", "count": 1}]}]}
  > JSON

A queue that always has a next event is read for 1,000 events, the bound of
the family-3 listing, and the listing says on standard error that it stopped:

  $ timeout 60 vk_cli-emu /c0 show alarms > alarms.txt
  Event listing of /c0 stopped after 1000 events.
  $ head -4 alarms.txt
  
  Ctl  Date                        Severity  AEN Message
  ------------------------------------------------------------------------------
  c0   [Thu Jan 08 2009 14:03:27]  INFO      (0x04:0x000B): Rebuild started
  $ grep -c "Rebuild started" alarms.txt
  1000

Newest first, the same bound:

  $ timeout 60 vk_cli-emu /c2 show alarms reverse | grep -c "Rebuild started"
  Event listing of /c2 stopped after 1000 events.
  1000

A controller that answers the event asked about again has nothing further to
give; the listing stops there:

  $ timeout 60 vk_cli-emu /c1 show alarms
  
  Ctl  Date                        Severity  AEN Message
  ------------------------------------------------------------------------------
  c1   [Thu Jan 08 2009 14:03:27]  INFO      (0x04:0x000B): Rebuild started
  Event listing of /c1 stopped: event 7 followed event 7.
  

A rescan whose every port scan the controller refuses has found nothing: it
fails with the controller's answer to the first scan, and the management log
says so.

  $ vk_cli-emu /c3 rescan
  Rescanning controller /c3 for units and drives ...Failed.
   Invalid operation for specified port
  
  
  [1]
  $ grep -c "Rescan Controller(controller=3, make os aware=yes): Failed" root/var/log/vk_mgmt.log
  1

When only some scans are refused, the rescan goes on with what the others
found:

  $ vk_cli-emu /c4 rescan
  Rescanning controller /c4 for units and drives ...Done.
  Found the following unit(s): [none].
  Found the following drive(s): [/c4/p1].
  
