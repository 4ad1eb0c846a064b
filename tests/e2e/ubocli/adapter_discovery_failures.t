The adapter list asks every family-B adapter whose device node opens who it
is. An adapter whose node opens is there: when that request fails, the list
goes on with the adapters after it and ends with the failed request's own
error, never as if the adapter were absent. Opening that adapter says the
same.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > machine.json <<'JSON'
  > {"ubo": {"adapters": [{"host": 0}, {"host": 1}, {"host": 3}]}}
  > JSON
  $ fault() {
  >   "${PYTHON:-python3}" - machine.json "$UBO_EMU_ROOT/scenario.json" "$1" "$2" <<'PY'
  > import json, sys
  > d = json.load(open(sys.argv[1]))
  > if sys.argv[3]:
  >     d["ubo"]["adapters"][int(sys.argv[3])]["faults"] = json.loads(sys.argv[4])
  > json.dump(d, open(sys.argv[2], "w"))
  > PY
  > }
  $ cli() { ubocli-emu "$@" 2>/dev/null | grep -v -e '^Stat:' -e '^$' | tail -n +5; }
  $ eio='[{"type": "errno", "errno": "EIO", "thread": "main", "count": 1}]'

Without a fault: ubo0, ubo1 and ubo3.

  $ fault
  $ cli 'controller list'
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  ubo0               UBO-2200S              read/write         No
  ubo1               UBO-2200S              read/write         No
  ubo3               UBO-2200S              read/write         No

The driver fails the adapter-information request of ubo0, then of ubo3 (the
scan reaches ubo3 past the empty slot 2, and asks it once).

  $ fault 0 "$eio"
  $ cli 'controller list'
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  ubo1               UBO-2200S              read/write         No
  ubo3               UBO-2200S              read/write         No
  Command Error: <The driver could not execute the requested IOCTL SENDFIB,   5=Input/output error.>
  $ fault 2 "$eio"
  $ cli 'controller list'
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  ubo0               UBO-2200S              read/write         No
  ubo1               UBO-2200S              read/write         No
  Command Error: <The driver could not execute the requested IOCTL SENDFIB,   5=Input/output error.>
  $ fault 0 "$eio"
  $ cli 'open ubo0 : controller list'
  Executing: open "ubo0" 
  Command Error: <The driver could not execute the requested IOCTL SENDFIB,   5=Input/output error.>
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  ubo0               UBO-2200S              read/write         No
  ubo1               UBO-2200S              read/write         No
  ubo3               UBO-2200S              read/write         No

The only adapter fails it: the list has no row and ends with that error.

  $ cat > machine.json <<'JSON'
  > {"ubo": {"adapters": [{"host": 0}]}}
  > JSON
  $ fault 0 "$eio"
  $ cli 'controller list'
  Executing: controller list 
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  Command Error: <The driver could not execute the requested IOCTL SENDFIB,   5=Input/output error.>
  $ fault 0 "$eio"
  $ cli 'open ubo0'
  Executing: open "ubo0" 
  Command Error: <The driver could not execute the requested IOCTL SENDFIB,   5=Input/output error.>
