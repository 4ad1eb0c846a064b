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

A queue that always has a next event is read to its newest event, as the
controller gave it before the walk; the listing says on standard error where
it stopped:

  $ timeout 60 vk_cli-emu /c0 show alarms
  
  Ctl  Date                        Severity  AEN Message
  ------------------------------------------------------------------------------
  c0   [Thu Jan 08 2009 14:03:27]  INFO      (0x04:0x000B): Rebuild started
  Event listing of /c0 stopped: event 8 lies past event 7, the end of the queue.
  

Newest first, to its oldest event:

  $ timeout 60 vk_cli-emu /c2 show alarms reverse | grep -c "Rebuild started"
  Event listing of /c2 stopped: event 4999 lies past event 5000, the end of the queue.
  1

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
  

A long genuine queue lists whole in both directions, with nothing on standard
error:

  $ mkdir -p long
  $ { printf '{"controllers": [{"host": 0, "family": 8, "events": ['
  >   for i in $(seq 1 1199); do printf '{"time": %d, "code": 11},' $((1231423407 + i)); done
  >   printf '{"time": 1231424607, "code": 2, "description": "Newest"}]}]}'; } > long/scenario.json
  $ VK_EMU_ROOT="$PWD/long" vk_cli-emu /c0 show alarms > forward.txt
  $ grep -c "^c0 " forward.txt
  1200
  $ sed -n 4p forward.txt
  c0   [Thu Jan 08 2009 14:03:28]  INFO      (0x04:0x000B): Rebuild started
  $ grep -n Newest forward.txt
  1203:c0   [Thu Jan 08 2009 14:23:27]  INFO      Newest
  $ VK_EMU_ROOT="$PWD/long" vk_cli-emu /c0 show alarms reverse > reverse.txt
  $ grep -c "^c0 " reverse.txt
  1200
  $ sed -n 4p reverse.txt
  c0   [Thu Jan 08 2009 14:23:27]  INFO      Newest
  $ tail -2 reverse.txt
  c0   [Thu Jan 08 2009 14:03:28]  INFO      (0x04:0x000B): Rebuild started
  
