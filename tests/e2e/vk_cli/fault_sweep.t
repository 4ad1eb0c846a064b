Every request a command sends, failed once: the run either reports an error
(an error line on standard error, a non-zero status, and nothing printed
that the fault-free run does not print) or prints what the fault-free run
prints (and, for a change, leaves the machine as the fault-free run leaves
it). Each request k of a command is failed with an errno and, separately,
with a firmware error (the fault's "skip" k, "count" 1), each run on a fresh
copy of the machine as discovery left it. The runner, tests/tools/
fault_sweep.py, prints one row per command (requests, then the faulted runs
by verdict) and lists every run that is neither. Of back-to-back requests
of one name (a walk over ports) the first two passes and the last are
failed. In the sanitizer build a faulted run leaves out the leak check at
exit, which costs about as much as the run; the fault-free run keeps it.
The faulted runs are made by a run server of the program (run_server.t),
two at a time: each a child of one process that went through the start of
a process once, from where a fresh process would be before its static
initialisers, so that the start is not paid again in every run.

  $ sweep() {
  >   "${PYTHON:-python3}" "$TESTDIR/../../tools/fault_sweep.py" \
  >     --program vk_cli-emu --root-env VK_EMU_ROOT \
  >     --trace-env VK_EMU_TRACE --trace-line '^vk-emu: c0 (?P<name>.*) -> ' \
  >     --emu-lines '^vk-emu: ' --faults-at controllers.0.faults \
  >     --fault 'eio={"type": "errno", "errno": "EIO"}' \
  >     --fault 'firmware={"type": "firmware_error"}' \
  >     --reported "eio=Input/output error|$forms" \
  >     --reported "firmware=SGL size does not match command|$forms" \
  >     --error-stream stderr --error-line '\S' --error-text "$errors" \
  >     --prepare 'show ver' --loop-passes \
  >     --lean-env ASAN_OPTIONS=detect_leaks=0:malloc_context_size=0 --jobs 2 --keep-lines \
  >     --run-server VK_EMU_RUN_SERVER \
  >     --attribute-line '^/c[0-9]+(/[a-z0-9]+)? [^=]+=( |$)' "$@"
  > }

vk_cli's error forms: a line on standard error and status 1; where a
listing shows the error in place of a value (on standard output) and goes
on, the error's text there (and the "N/A" value line a drive attribute
prints under it), and the status 1 at the end. The firmware error
the sweep injects reads "SGL size does not match command", the word of a
command the firmware never ran: an enclosure's INQUIRY that fails with it
fails the enclosure list (one the firmware ran and failed would find
nothing at that address instead, failed_reads.t).

  $ errors='(Error: |\(0x[0-9A-F]{2}:0x[0-9A-F]{4}\): |SGL size does not match command'
  $ errors+='|Basic Verify support inquiry error!|^get verify state API error\.$'
  $ errors+='|\.\.\. ?Error[!.]|Error!|(?<= = )Error\b|Failed\.$|^N/A$)'

A run reports the failed request when its error is the request's own: the
driver's "Input/output error", the firmware's text, or one of the program's
own lines for a failed verify inquiry or a list of enclosure elements that
could not be read.

  $ forms='Basic Verify support inquiry error!|^get verify state API error\.$'
  $ forms+='|^Error: Cannot get (fan|slot|power supply|temp sensor) ID list from API$'

A family-7 controller with a mirror, two free drives, a battery and a few
events; the same with an SES enclosure; a family-8 controller with a
mirror, its phys and enclosure; a family-6 controller with a SAF-TE
enclosure of two elements of each kind, whose rows each read the
enclosure on their own; an older (family 3) controller; and the
default machine, whose first controller (family 4) answers `/c0 show` with
47 requests. The controller, unit, drive and battery reports are swept on
each family. For
the rescans: a family-7 controller with a unit it marks as gone (flags 4),
which the rescan drops, takes out and imports again from the drives; and an
older controller with three drives it does not know yet, two of them
carrying a mirror. `/c0 rescan noscan` sends the controller what `/c0
rescan` sends, and every failure of those requests ends either before the
host's scan, so only `/c0 rescan` is swept there.

  $ cat > family7.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "ports": 4,
  >   "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1], "write_cache": false}],
  >   "battery": {"present": true},
  >   "events": [{"sequence": 1, "time": 1401703200, "code": 49, "severity": "info", "parameter": ""},
  >              {"sequence": 2, "time": 1401710500, "code": 2, "severity": "warning", "parameter": "unit=0"}]}]}
  > JSON
  $ cat > family7-ses.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "ports": 4,
  >   "drives": [{"port": 0}, {"port": 1}, {"port": 2}],
  >   "enclosures": [{"position": 0, "protocol": "ses",
  >     "slots": [{"port": 0}, {"port": 1}, {"port": 2}, {}],
  >     "supplies": [{}], "fans": [{}], "sensors": [{}], "alarms": [{}]}]}]}
  > JSON
  $ cat > family8.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 8, "ports": 4,
  >   "drives": [{"port": 0}, {"port": 1}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}],
  >   "enclosures": [{"position": 0, "protocol": "ses",
  >     "slots": [{"port": 0}, {"port": 1}, {}, {}],
  >     "supplies": [{}], "fans": [{}], "sensors": [{}], "alarms": [{}]}]}]}
  > JSON
  $ cat > family6-safte.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 6, "drives": [{"port": 0}, {"port": 1}],
  >   "enclosures": [{"position": 0, "protocol": "saf-te",
  >     "fans": [{}, {}], "sensors": [{"celsius": 30}, {"celsius": 31}],
  >     "slots": [{"port": 0}, {"port": 1}], "supplies": [{}, {}], "alarms": [{}, {}]}]}]}
  > JSON
  $ cat > tarsis.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 3, "model": "TR-3008", "ports": 4,
  >   "drives": [{"port": 0}, {"port": 1}, {"port": 2}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]}
  > JSON
  $ cat > family7-rescan.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "ports": 4,
  >   "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]},
  >             {"unit": 1, "type": "raid1", "ports": [2, 3], "flags": 4}]}]}
  > JSON
  $ cat > tarsis-rescan.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 3, "model": "TR-3008", "ports": 4,
  >   "drives": [{"port": 0}, {"port": 1, "status": 0},
  >     {"port": 2, "status": 0,
  >      "carries": {"unit": 1, "type": "raid1", "ports": [2, 3], "status": 255}},
  >     {"port": 3, "status": 0,
  >      "carries": {"unit": 1, "type": "raid1", "ports": [2, 3], "status": 255}}]}]}
  > JSON

The controllers and enclosures are built for every command line, and what
fails while one is built is about that object: a command that does not
show it ends by its own result, its output the fault-free one with the
error's lines added, never as failed; a command that shows it reports the
failure. Such a request is named "aside" with the commands that show its
object: an enclosure's configuration page, read as the enclosure is built,
and the Basic Verify support inquiry, made as the controller is built.

A failed change leaves the machine as before it or as the fault-free run
leaves it. An add makes the unit first and then reads and sets its settings
one at a time: a failure of those leaves the unit made, its settings as
far as they got (each as before or as the fault-free run sets it).

A listing that reports a failed request keeps every line of the fault-free
listing but the failed object's own: its row cut at the cell that could not
be read (the row keeps its name), or its attribute line ("/cN... NAME =
VALUE"), whose error takes its place (--keep-lines, --attribute-line). A
few reads decide a whole table, and their failure leaves it out: each is
named "whole" with an expression of its table's lines, and a run that
leaves out any other line is faulty. The reads a controller is built from
(its architecture, and for the first generation of family 7 its bus word,
its port count, its phys, the unit list and each unit's descriptors)
decide the whole controller, which is not made without them: every line
of it (no line of another controller). A unit's volume count and volume
list decide its volume rows, the newest and the oldest event the event
list, and the enclosure list and an enclosure's identity and configuration
the enclosure's lines.

A `known` line under a command names a fault of that command that is not
mended yet, or, under a listing, a read the whole of a report hangs on (a
drive type that decides which lines there are, the battery's set-up reads,
an event walk that finds each event from the one before, the SMART data
of many lines), and the state it leaves: a failure of that request that the
command reports, but over a machine as neither the fault-free run nor the
one before it left it, in the parts the line names (a dotted path of the
machine; `*` reaches only an entry the fault-free run changed, a number an
entry by its place), or, under a listing, more lines left out or cut than
the failed object's own, each matching the expression the line names. Such
a run is counted apart (the column "known") and listed with its reason; it
is never counted as sound, and a `known` line that no run meets any more
fails the table, so that the line goes once the command is mended.

  $ cat > table <<'EOF'
  > partial eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 3 :: a new unit is made first, then its settings are read and set one at a time
  > partial eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 14 :: a new unit is made first, then its settings are read and set one at a time
  > partial eio,firmware 0x108 firmware command pass-through / 0x53 SET_PARAM table 0x301 id 14 :: a new unit is made first, then its settings are read and set one at a time
  > partial eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x3 id 3 :: a new unit is made first, then its settings are read and set one at a time
  > partial eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 9 :: a new unit is made first, then its settings are read and set one at a time
  > partial eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 10 :: a new unit is made first, then its settings are read and set one at a time
  > partial eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 11 :: a new unit is made first, then its settings are read and set one at a time
  > partial eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 15 :: a new unit is made first, then its settings are read and set one at a time
  > partial eio,firmware 0x108 firmware command pass-through / 0x53 SET_PARAM table 0x301 id 21 :: a new unit is made first, then its settings are read and set one at a time
  > partial eio,firmware 0x108 firmware command pass-through / 0x53 SET_PARAM table 0x301 id 22 :: a new unit is made first, then its settings are read and set one at a time
  > partial eio,firmware 0x108 firmware command pass-through / 0x53 SET_PARAM table 0x301 id 23 :: a new unit is made first, then its settings are read and set one at a time
  > partial eio,firmware 0x108 firmware command pass-through / 0x53 SET_PARAM table 0x301 id 20 :: a new unit is made first, then its settings are read and set one at a time
  > whole eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x402 id 14 :: ^(?!/?c[1-9]) :: the architecture decides the controller's family, read as the controller is built, which makes no controller without it: every line of the controller goes
  > whole eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x403 id 26 :: ^(?!/?c[1-9]) :: the bus word decides the generation of a family-7 controller, read as the controller is built, which makes no controller without it: every line of the controller goes
  > whole eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x403 id 3 :: ^(?!/?c[1-9]) :: the port count decides the ports, read as the controller is built, which makes no controller without it: every line of the controller goes
  > whole eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x1 id 2 :: ^(?!/?c[1-9]) :: the phy count decides the phys, read as the controller is built, which makes no controller without it: every line of the controller goes
  > whole eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x3 id 3 :: ^(?!/?c[1-9]) :: the unit status array decides the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
  > whole eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 9 :: ^(?!/?c[1-9]) :: a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
  > whole eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 10 :: ^(?!/?c[1-9]) :: a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
  > whole eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 11 :: ^(?!/?c[1-9]) :: a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
  > whole eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 9 :: ^(?!/?c[1-9]) :: a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
  > whole eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 10 :: ^(?!/?c[1-9]) :: a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
  > whole eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 11 :: ^(?!/?c[1-9]) :: a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
  > whole eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 24 :: ^u[0-9]+/v[0-9]+  :: a unit's volume list decides its volume rows
  > whole eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 25 :: ^u[0-9]+/v[0-9]+  :: a unit's volume list decides its volume rows
  > whole eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 16 :: ^u[0-9]+/v[0-9]+  :: a unit's volume count decides its volume rows
  > whole eio,firmware 0x102 newest event :: ^c[0-9]+ +\[ :: the newest and the oldest event decide the event list
  > whole eio,firmware 0x103 oldest event :: ^c[0-9]+ +\[ :: the newest and the oldest event decide the event list
  > whole eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8 id 2 :: ^( |-+$|Encls |e[0-9]|/c[0-9]+/e[0-9]+ |/c[0-9]+(/e[0-9]+)?  |(Encl|Slot|Fan|TempSensor|PowerSupply|Alarm) |(slot|fan|temp|pwrs|alm)[0-9]) :: the enclosure list decides the enclosures
  > whole eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8 id 4 :: ^( |-+$|Encls |e[0-9]|/c[0-9]+/e[0-9]+ |/c[0-9]+(/e[0-9]+)?  |(Encl|Slot|Fan|TempSensor|PowerSupply|Alarm) |(slot|fan|temp|pwrs|alm)[0-9]) :: the enclosure list decides the enclosures
  > whole eio,firmware 0x108 firmware command pass-through / 0x10 enclosure SCSI pass-through cdb 0x12 :: ^( |-+$|Encls |e[0-9]|/c[0-9]+/e[0-9]+ |/c[0-9]+(/e[0-9]+)?  |(Encl|Slot|Fan|TempSensor|PowerSupply|Alarm) |(slot|fan|temp|pwrs|alm)[0-9]) :: an enclosure's INQUIRY decides the enclosure
  > whole eio,firmware 0x108 firmware command pass-through / 0x10 enclosure SCSI pass-through cdb 0x1C page 0x01 :: ^( |-+$|Encls |e[0-9]|/c[0-9]+/e[0-9]+ |/c[0-9]+(/e[0-9]+)?  |(Encl|Slot|Fan|TempSensor|PowerSupply|Alarm) |(slot|fan|temp|pwrs|alm)[0-9]) :: an enclosure's configuration page decides its elements
  > whole eio,firmware 0x108 firmware command pass-through / 0x10 enclosure SCSI pass-through cdb 0x3C page 0x00 :: ^( |-+$|Encls |e[0-9]|/c[0-9]+/e[0-9]+ |/c[0-9]+(/e[0-9]+)?  |(Encl|Slot|Fan|TempSensor|PowerSupply|Alarm) |(slot|fan|temp|pwrs|alm)[0-9]) :: a SAF-TE enclosure's configuration, read for each kind's list, decides that kind's elements
  > aside eio,firmware 0x108 firmware command pass-through / 0x10 enclosure SCSI pass-through cdb 0x1C page 0x01 :: ^(show|/e[0-9]+|/c[0-9]+/e[0-9]+)( |$|/) :: an enclosure's configuration page is read as the enclosure is built: its failure is about the enclosure, which only the commands that show it cover
  > aside eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x402 id 11 :: ^(show|/c[0-9]+)( |$|/) :: the Basic Verify support inquiry is made as the controller is built: its failure is about the controller, which only the commands that name it cover
  > whole eio,firmware 0x1F / 0x52 get parameter table 0x3 id 3 :: ^(?!/?c[1-9]) :: the unit status array decides the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
  > whole eio,firmware 0x1F / 0x52 get parameter table 0x300 id 5 :: ^(?!/?c[1-9]) :: a unit's descriptor decides the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
  > whole eio,firmware 0x1F / 0x52 get parameter table 0x300 id 6 :: ^(?!/?c[1-9]) :: a unit's descriptor decides the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
  > whole eio,firmware 0x1F / 0x52 get parameter table 0x403 id 3 :: ^(?!/?c[1-9]) :: the port count decides the ports, read as the controller is built, which makes no controller without it: every line of the controller goes
  > machine default default
  > read /c0 show
  > read /c0 show all
  > read /c0/u0 show all
  > read /c0/p0 show all
  > known eio,firmware 0x108 firmware command pass-through / 0xB1 ATA pass-through with data :: ^[0-9A-F]{2}( [0-9A-F]{2})+ *$ :: the SMART data is one value of many lines: a failed read leaves them all out
  > read /c0/bbu show all
  > known eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8006 id 64 :: ^/c0/bbu  :: the battery's set-up reads decide whether there is a battery to report
  > known eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8006 id 2 :: ^/c0/bbu  :: the battery's set-up reads decide whether there is a battery to report
  > machine family7 family7.json
  > read show
  > read /c0 show
  > read /c0 show all
  > read /c0/u0 show all
  > read /c0/u0 show
  > read /c0/p0 show all
  > known eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x200 id 24 :: ^(/c0/p0 |[0-9A-F]{2}( [0-9A-F]{2})+ *$) :: the drive type decides which of the drive's lines there are
  > known eio,firmware 0x108 firmware command pass-through / 0xB1 ATA pass-through with data :: ^[0-9A-F]{2}( [0-9A-F]{2})+ *$ :: the SMART data is one value of many lines: a failed read leaves them all out
  > read /c0/bbu show all
  > known eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8006 id 64 :: ^/c0/bbu  :: the battery's set-up reads decide whether there is a battery to report
  > known eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8006 id 2 :: ^/c0/bbu  :: the battery's set-up reads decide whether there is a battery to report
  > read /c0 show alarms
  > known eio,firmware 0x104 next event :: ^c0  :: each event is found from the one before it: a failed read of the next event ends the walk
  > change /c0 add type=raid1 disk=2:3
  > change /c0/u0 del noscan quiet
  > change /c0/u0 set cache=on
  > known eio,firmware 0x107 release driver lock :: controllers.*.lock :: the driver's lock, whose release failed, stays held until it times out
  > machine family7-rescan family7-rescan.json
  > change /c0 rescan
  > known eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x2 id 3 :: controllers.0.units=[{"ports":[0,1],"type":"raid1","unit":0}] controllers.0.drives.2.foreign controllers.0.drives.2.detected=false controllers.0.drives.3.detected=false :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > known eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x202 id 11 :: controllers.0.units=[{"ports":[0,1],"type":"raid1","unit":0}] controllers.0.drives.2.foreign controllers.0.drives.2.detected=false controllers.0.drives.3.detected=false :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > known eio,firmware 0x108 firmware command pass-through / 0xA remove drive :: controllers.0.units=[{"ports":[0,1],"type":"raid1","unit":0}] controllers.0.drives.2.foreign controllers.0.drives.2.detected=false controllers.0.drives.3.detected=false :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > known eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x200 id 12 :: controllers.0.units=[{"ports":[0,1],"type":"raid1","unit":0}] controllers.0.drives.2.foreign controllers.0.drives.2.detected=false controllers.0.drives.3.detected=false :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > known eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x201 id 12 :: controllers.0.units=[{"ports":[0,1],"type":"raid1","unit":0}] controllers.0.drives.2.foreign controllers.0.drives.2.detected=false controllers.0.drives.3.detected=false :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > known eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x402 id 11 :: controllers.0.units=[{"ports":[0,1],"type":"raid1","unit":0}] controllers.0.drives.2.foreign controllers.0.drives.2.detected=false controllers.0.drives.3.detected=false :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > known eio,firmware 0x108 firmware command pass-through / 0x6 port scan / automatic detection :: controllers.0.units=[{"ports":[0,1],"type":"raid1","unit":0}] controllers.0.drives.2.foreign controllers.0.drives.2.detected=false controllers.0.drives.3.detected=false :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > known eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x3 id 3 :: controllers.0.units=[{"ports":[0,1],"type":"raid1","unit":0}] controllers.0.drives.2.foreign controllers.0.drives.2.detected=false controllers.0.drives.3.detected=false :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > known eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x203 id 11 :: controllers.0.units=[{"ports":[0,1],"type":"raid1","unit":0}] controllers.0.drives.2.foreign controllers.0.drives.2.detected=false controllers.0.drives.3.detected=false :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > known eio,firmware 0x108 firmware command pass-through / 0x7 import units :: controllers.0.units=[{"ports":[0,1],"type":"raid1","unit":0}] controllers.0.drives.2.foreign controllers.0.drives.2.detected=false controllers.0.drives.3.detected=false :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > machine family7-ses family7-ses.json
  > read show
  > read /c0 show
  > read /e0 show all
  > read /e0/fan0 show
  > machine family8 family8.json
  > read /c0 show
  > read /c0 show all
  > read /c0/u0 show all
  > read /c0/p0 show all
  > known eio,firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x200 id 24 :: ^(/c0/p0 |[0-9A-F]{2}( [0-9A-F]{2})+ *$) :: the drive type decides which of the drive's lines there are
  > known eio,firmware 0x108 firmware command pass-through / 0xB1 ATA pass-through with data :: ^[0-9A-F]{2}( [0-9A-F]{2})+ *$ :: the SMART data is one value of many lines: a failed read leaves them all out
  > read /c0/e0 show all
  > read /c0/e0/fan0 show
  > read /c0/phy0 show
  > read /c0 show phy
  > machine family6-safte family6-safte.json
  > read show
  > read /e0 show all
  > machine tarsis tarsis.json
  > read show
  > read /c0 show
  > read /c0 show all
  > read /c0/u0 show all
  > read /c0/p0 show all
  > known eio,firmware 0x1F / 0xB1 ATA pass-through with data :: ^[0-9A-F]{2}( [0-9A-F]{2})+ *$ :: the SMART data is one value of many lines: a failed read leaves them all out
  > change /c0 rescan
  > machine tarsis-rescan tarsis-rescan.json
  > change /c0 rescan
  > known eio,firmware 0x1F / 0x6 scan port :: controllers.*.drives.*.imported=true :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > known eio,firmware 0x1F / 0x52 get parameter table 0x2 id 3 :: controllers.*.drives.*.imported=true :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > known eio,firmware 0x1F / 0x52 get parameter table 0x403 id 3 :: controllers.*.drives.*.imported=true :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > known eio,firmware 0x1F / 0x52 get parameter table 0x202 id 11 :: controllers.*.drives.*.imported=true :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > known eio,firmware 0x1F / 0x7 import drives :: controllers.*.drives.*.imported=true :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > known eio,firmware 0x1F / 0x52 get parameter table 0x203 id 11 :: controllers.*.drives.*.imported=true :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > known eio,firmware 0x1F / 0x52 get parameter table 0x3 id 3 :: controllers.*.drives.*.imported=true :: a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
  > EOF
  $ sweep table
  machine default
    command                      kind     requests reported unchanged excepted known faulty
    /c0 show                     eio            47       35         3        9     0      0
                                 firmware       47       35         3        9     0      0
    /c0 show all                 eio            62       50         3        9     0      0
                                 firmware       62       50         3        9     0      0
    /c0/u0 show all              eio            22        9         4        9     0      0
                                 firmware       22        9         4        9     0      0
    /c0/p0 show all              eio            20        6         4        9     1      0
                                 firmware       20        6         4        9     1      0
    /c0/bbu show all             eio            20        8         1        9     2      0
                                 firmware       20        8         1        9     2      0
  machine family7
    command                      kind     requests reported unchanged excepted known faulty
    show                         eio            22        9         5        8     0      0
                                 firmware       22        9         5        8     0      0
    /c0 show                     eio            42       25         9        8     0      0
                                 firmware       42       25         9        8     0      0
    /c0 show all                 eio            61       43         9        9     0      0
                                 firmware       61       43         9        9     0      0
    /c0/u0 show all              eio            33       14         9       10     0      0
                                 firmware       33       14         9       10     0      0
    /c0/u0 show                  eio            23        3         9       11     0      0
                                 firmware       23        3         9       11     0      0
    /c0/p0 show all              eio            33       18         5        8     2      0
                                 firmware       33       18         5        8     2      0
    /c0/bbu show all             eio            25        8         7        8     2      0
                                 firmware       25        8         7        8     2      0
    /c0 show alarms              eio            25        1        13       10     1      0
                                 firmware       25        1        13       10     1      0
    /c0 add type=raid1 disk=2:3  eio            36       14        10       12     0      0
                                 firmware       36       14        10       12     0      0
    /c0/u0 del noscan quiet      eio            19       10         9        0     0      0
                                 firmware       19       10         9        0     0      0
    /c0/u0 set cache=on          eio            21       10        10        0     1      0
                                 firmware       21       10        10        0     1      0
  machine family7-rescan
    command                      kind     requests reported unchanged excepted known faulty
    /c0 rescan                   eio            58       31        10        0    17      0
                                 firmware       58       31        10        0    17      0
  machine family7-ses
    command                      kind     requests reported unchanged excepted known faulty
    show                         eio            18        5         4        9     0      0
                                 firmware       18        5         4        9     0      0
    /c0 show                     eio            29       16         7        6     0      0
                                 firmware       29       16         7        6     0      0
    /e0 show all                 eio            21        8         4        9     0      0
                                 firmware       21        8         4        9     0      0
    /e0/fan0 show                eio            14        1         4        9     0      0
                                 firmware       14        1         4        9     0      0
  machine family8
    command                      kind     requests reported unchanged excepted known faulty
    /c0 show                     eio            30       16         6        8     0      0
                                 firmware       30       16         6        8     0      0
    /c0 show all                 eio            55       40         6        9     0      0
                                 firmware       55       40         6        9     0      0
    /c0/u0 show all              eio            32       16         6       10     0      0
                                 firmware       32       16         6       10     0      0
    /c0/p0 show all              eio            37       21         6        8     2      0
                                 firmware       37       21         6        8     2      0
    /c0/e0 show all              eio            21        7         3       11     0      0
                                 firmware       21        7         3       11     0      0
    /c0/e0/fan0 show             eio            16        2         3       11     0      0
                                 firmware       16        2         3       11     0      0
    /c0/phy0 show                eio            20        6         6        8     0      0
                                 firmware       20        6         6        8     0      0
    /c0 show phy                 eio            29       15         6        8     0      0
                                 firmware       29       15         6        8     0      0
  machine family6-safte
    command                      kind     requests reported unchanged excepted known faulty
    show                         eio            24       11         4        9     0      0
                                 firmware       24       11         4        9     0      0
    /e0 show all                 eio            35       20         4       11     0      0
                                 firmware       35       20         4       11     0      0
  machine tarsis
    command                      kind     requests reported unchanged excepted known faulty
    show                         eio             8        4         0        4     0      0
                                 firmware        8        4         0        4     0      0
    /c0 show                     eio            15       11         0        4     0      0
                                 firmware       15       11         0        4     0      0
    /c0 show all                 eio            24       20         0        4     0      0
                                 firmware       24       20         0        4     0      0
    /c0/u0 show all              eio             6        2         0        4     0      0
                                 firmware        6        2         0        4     0      0
    /c0/p0 show all              eio            11        6         0        4     1      0
                                 firmware       11        6         0        4     1      0
    /c0 rescan                   eio             7        7         0        0     0      0
                                 firmware        7        7         0        0     0      0
  machine tarsis-rescan
    command                      kind     requests reported unchanged excepted known faulty
    /c0 rescan                   eio            25       10         0        0    15      0
                                 firmware       25       10         0        0    15      0
  excepted runs, by kind and request:
    eio 0x102 newest event (1): the newest and the oldest event decide the event list
    eio 0x103 oldest event (1): the newest and the oldest event decide the event list
    eio 0x108 firmware command pass-through / 0x10 enclosure SCSI pass-through cdb 0x12 (11): an enclosure's INQUIRY decides the enclosure
    eio 0x108 firmware command pass-through / 0x10 enclosure SCSI pass-through cdb 0x1C page 0x01 (7): an enclosure's configuration page is read as the enclosure is built: its failure is about the enclosure, which only the commands that show it cover
    eio 0x108 firmware command pass-through / 0x10 enclosure SCSI pass-through cdb 0x1C page 0x01 (5): an enclosure's configuration page decides its elements
    eio 0x108 firmware command pass-through / 0x10 enclosure SCSI pass-through cdb 0x3C page 0x00 (3): a SAF-TE enclosure's configuration, read for each kind's list, decides that kind's elements
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x1 id 2 (20): the phy count decides the phys, read as the controller is built, which makes no controller without it: every line of the controller goes
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x3 id 3 (1): a new unit is made first, then its settings are read and set one at a time
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x3 id 3 (27): the unit status array decides the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 10 (21): a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 11 (21): a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 16 (1): a unit's volume count decides its volume rows
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 24 (3): a unit's volume list decides its volume rows
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 25 (3): a unit's volume list decides its volume rows
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 9 (21): a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 10 (1): a new unit is made first, then its settings are read and set one at a time
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 10 (5): a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 11 (1): a new unit is made first, then its settings are read and set one at a time
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 11 (5): a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 14 (1): a new unit is made first, then its settings are read and set one at a time
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 15 (1): a new unit is made first, then its settings are read and set one at a time
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 3 (1): a new unit is made first, then its settings are read and set one at a time
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 9 (1): a new unit is made first, then its settings are read and set one at a time
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 9 (5): a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x402 id 11 (1): the Basic Verify support inquiry is made as the controller is built: its failure is about the controller, which only the commands that name it cover
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x402 id 14 (27): the architecture decides the controller's family, read as the controller is built, which makes no controller without it: every line of the controller goes
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x403 id 26 (16): the bus word decides the generation of a family-7 controller, read as the controller is built, which makes no controller without it: every line of the controller goes
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x403 id 3 (27): the port count decides the ports, read as the controller is built, which makes no controller without it: every line of the controller goes
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8 id 2 (7): the enclosure list decides the enclosures
    eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8 id 4 (5): the enclosure list decides the enclosures
    eio 0x108 firmware command pass-through / 0x53 SET_PARAM table 0x301 id 14 (1): a new unit is made first, then its settings are read and set one at a time
    eio 0x108 firmware command pass-through / 0x53 SET_PARAM table 0x301 id 20 (1): a new unit is made first, then its settings are read and set one at a time
    eio 0x108 firmware command pass-through / 0x53 SET_PARAM table 0x301 id 21 (1): a new unit is made first, then its settings are read and set one at a time
    eio 0x108 firmware command pass-through / 0x53 SET_PARAM table 0x301 id 22 (1): a new unit is made first, then its settings are read and set one at a time
    eio 0x108 firmware command pass-through / 0x53 SET_PARAM table 0x301 id 23 (1): a new unit is made first, then its settings are read and set one at a time
    eio 0x1F / 0x52 get parameter table 0x3 id 3 (5): the unit status array decides the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    eio 0x1F / 0x52 get parameter table 0x300 id 5 (5): a unit's descriptor decides the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    eio 0x1F / 0x52 get parameter table 0x300 id 6 (5): a unit's descriptor decides the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    eio 0x1F / 0x52 get parameter table 0x403 id 3 (5): the port count decides the ports, read as the controller is built, which makes no controller without it: every line of the controller goes
    firmware 0x102 newest event (1): the newest and the oldest event decide the event list
    firmware 0x103 oldest event (1): the newest and the oldest event decide the event list
    firmware 0x108 firmware command pass-through / 0x10 enclosure SCSI pass-through cdb 0x12 (11): an enclosure's INQUIRY decides the enclosure
    firmware 0x108 firmware command pass-through / 0x10 enclosure SCSI pass-through cdb 0x1C page 0x01 (7): an enclosure's configuration page is read as the enclosure is built: its failure is about the enclosure, which only the commands that show it cover
    firmware 0x108 firmware command pass-through / 0x10 enclosure SCSI pass-through cdb 0x1C page 0x01 (5): an enclosure's configuration page decides its elements
    firmware 0x108 firmware command pass-through / 0x10 enclosure SCSI pass-through cdb 0x3C page 0x00 (3): a SAF-TE enclosure's configuration, read for each kind's list, decides that kind's elements
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x1 id 2 (20): the phy count decides the phys, read as the controller is built, which makes no controller without it: every line of the controller goes
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x3 id 3 (1): a new unit is made first, then its settings are read and set one at a time
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x3 id 3 (27): the unit status array decides the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 10 (21): a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 11 (21): a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 16 (1): a unit's volume count decides its volume rows
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 24 (3): a unit's volume list decides its volume rows
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 25 (3): a unit's volume list decides its volume rows
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x300 id 9 (21): a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 10 (1): a new unit is made first, then its settings are read and set one at a time
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 10 (5): a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 11 (1): a new unit is made first, then its settings are read and set one at a time
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 11 (5): a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 14 (1): a new unit is made first, then its settings are read and set one at a time
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 15 (1): a new unit is made first, then its settings are read and set one at a time
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 3 (1): a new unit is made first, then its settings are read and set one at a time
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 9 (1): a new unit is made first, then its settings are read and set one at a time
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x301 id 9 (5): a unit's descriptors decide the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x402 id 11 (1): the Basic Verify support inquiry is made as the controller is built: its failure is about the controller, which only the commands that name it cover
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x402 id 14 (27): the architecture decides the controller's family, read as the controller is built, which makes no controller without it: every line of the controller goes
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x403 id 26 (16): the bus word decides the generation of a family-7 controller, read as the controller is built, which makes no controller without it: every line of the controller goes
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x403 id 3 (27): the port count decides the ports, read as the controller is built, which makes no controller without it: every line of the controller goes
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8 id 2 (7): the enclosure list decides the enclosures
    firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8 id 4 (5): the enclosure list decides the enclosures
    firmware 0x108 firmware command pass-through / 0x53 SET_PARAM table 0x301 id 14 (1): a new unit is made first, then its settings are read and set one at a time
    firmware 0x108 firmware command pass-through / 0x53 SET_PARAM table 0x301 id 20 (1): a new unit is made first, then its settings are read and set one at a time
    firmware 0x108 firmware command pass-through / 0x53 SET_PARAM table 0x301 id 21 (1): a new unit is made first, then its settings are read and set one at a time
    firmware 0x108 firmware command pass-through / 0x53 SET_PARAM table 0x301 id 22 (1): a new unit is made first, then its settings are read and set one at a time
    firmware 0x108 firmware command pass-through / 0x53 SET_PARAM table 0x301 id 23 (1): a new unit is made first, then its settings are read and set one at a time
    firmware 0x1F / 0x52 get parameter table 0x3 id 3 (5): the unit status array decides the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    firmware 0x1F / 0x52 get parameter table 0x300 id 5 (5): a unit's descriptor decides the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    firmware 0x1F / 0x52 get parameter table 0x300 id 6 (5): a unit's descriptor decides the unit list, read as the controller is built, which makes no controller without it: every line of the controller goes
    firmware 0x1F / 0x52 get parameter table 0x403 id 3 (5): the port count decides the ports, read as the controller is built, which makes no controller without it: every line of the controller goes
  known faults, reported over a third machine or a short listing, by command, kind and request:
    default /c0/bbu show all eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8006 id 2 (1): the battery's set-up reads decide whether there is a battery to report
    default /c0/bbu show all eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8006 id 64 (1): the battery's set-up reads decide whether there is a battery to report
    default /c0/bbu show all firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8006 id 2 (1): the battery's set-up reads decide whether there is a battery to report
    default /c0/bbu show all firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8006 id 64 (1): the battery's set-up reads decide whether there is a battery to report
    default /c0/p0 show all eio 0x108 firmware command pass-through / 0xB1 ATA pass-through with data (1): the SMART data is one value of many lines: a failed read leaves them all out
    default /c0/p0 show all firmware 0x108 firmware command pass-through / 0xB1 ATA pass-through with data (1): the SMART data is one value of many lines: a failed read leaves them all out
    family7 /c0 show alarms eio 0x104 next event (1): each event is found from the one before it: a failed read of the next event ends the walk
    family7 /c0 show alarms firmware 0x104 next event (1): each event is found from the one before it: a failed read of the next event ends the walk
    family7 /c0/bbu show all eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8006 id 2 (1): the battery's set-up reads decide whether there is a battery to report
    family7 /c0/bbu show all eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8006 id 64 (1): the battery's set-up reads decide whether there is a battery to report
    family7 /c0/bbu show all firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8006 id 2 (1): the battery's set-up reads decide whether there is a battery to report
    family7 /c0/bbu show all firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x8006 id 64 (1): the battery's set-up reads decide whether there is a battery to report
    family7 /c0/p0 show all eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x200 id 24 (1): the drive type decides which of the drive's lines there are
    family7 /c0/p0 show all eio 0x108 firmware command pass-through / 0xB1 ATA pass-through with data (1): the SMART data is one value of many lines: a failed read leaves them all out
    family7 /c0/p0 show all firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x200 id 24 (1): the drive type decides which of the drive's lines there are
    family7 /c0/p0 show all firmware 0x108 firmware command pass-through / 0xB1 ATA pass-through with data (1): the SMART data is one value of many lines: a failed read leaves them all out
    family7 /c0/u0 set cache=on eio 0x107 release driver lock (1): the driver's lock, whose release failed, stays held until it times out
    family7 /c0/u0 set cache=on firmware 0x107 release driver lock (1): the driver's lock, whose release failed, stays held until it times out
    family7-rescan /c0 rescan eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x2 id 3 (4): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x200 id 12 (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x201 id 12 (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x202 id 11 (2): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x203 id 11 (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x3 id 3 (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x402 id 11 (3): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan eio 0x108 firmware command pass-through / 0x6 port scan / automatic detection (2): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan eio 0x108 firmware command pass-through / 0x7 import units (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan eio 0x108 firmware command pass-through / 0xA remove drive (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x2 id 3 (4): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x200 id 12 (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x201 id 12 (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x202 id 11 (2): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x203 id 11 (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x3 id 3 (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x402 id 11 (3): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan firmware 0x108 firmware command pass-through / 0x6 port scan / automatic detection (2): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan firmware 0x108 firmware command pass-through / 0x7 import units (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family7-rescan /c0 rescan firmware 0x108 firmware command pass-through / 0xA remove drive (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    family8 /c0/p0 show all eio 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x200 id 24 (1): the drive type decides which of the drive's lines there are
    family8 /c0/p0 show all eio 0x108 firmware command pass-through / 0xB1 ATA pass-through with data (1): the SMART data is one value of many lines: a failed read leaves them all out
    family8 /c0/p0 show all firmware 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x200 id 24 (1): the drive type decides which of the drive's lines there are
    family8 /c0/p0 show all firmware 0x108 firmware command pass-through / 0xB1 ATA pass-through with data (1): the SMART data is one value of many lines: a failed read leaves them all out
    tarsis /c0/p0 show all eio 0x1F / 0xB1 ATA pass-through with data (1): the SMART data is one value of many lines: a failed read leaves them all out
    tarsis /c0/p0 show all firmware 0x1F / 0xB1 ATA pass-through with data (1): the SMART data is one value of many lines: a failed read leaves them all out
    tarsis-rescan /c0 rescan eio 0x1F / 0x52 get parameter table 0x2 id 3 (5): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    tarsis-rescan /c0 rescan eio 0x1F / 0x52 get parameter table 0x202 id 11 (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    tarsis-rescan /c0 rescan eio 0x1F / 0x52 get parameter table 0x203 id 11 (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    tarsis-rescan /c0 rescan eio 0x1F / 0x52 get parameter table 0x3 id 3 (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    tarsis-rescan /c0 rescan eio 0x1F / 0x52 get parameter table 0x403 id 3 (2): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    tarsis-rescan /c0 rescan eio 0x1F / 0x6 scan port (3): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    tarsis-rescan /c0 rescan eio 0x1F / 0x7 import drives (2): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    tarsis-rescan /c0 rescan firmware 0x1F / 0x52 get parameter table 0x2 id 3 (5): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    tarsis-rescan /c0 rescan firmware 0x1F / 0x52 get parameter table 0x202 id 11 (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    tarsis-rescan /c0 rescan firmware 0x1F / 0x52 get parameter table 0x203 id 11 (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    tarsis-rescan /c0 rescan firmware 0x1F / 0x52 get parameter table 0x3 id 3 (1): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    tarsis-rescan /c0 rescan firmware 0x1F / 0x52 get parameter table 0x403 id 3 (2): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    tarsis-rescan /c0 rescan firmware 0x1F / 0x6 scan port (3): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it
    tarsis-rescan /c0 rescan firmware 0x1F / 0x7 import drives (2): a rescan takes away what it no longer finds and brings in what it finds step by step: a failure leaves the steps made before it

A command that fails with no fault at all is refused, since its faulted runs
would show nothing of it (here the unit's delete, which would remove a SCSI
device the scenario does not hold):

  $ printf 'machine family7 family7.json\nchange /c0/u0 del quiet\n' > refused.table
  $ sweep refused.table
  machine family7
    command                      kind     requests reported unchanged excepted known faulty
    /c0/u0 del quiet             refused: the fault-free run reports an error
  refused: family7 /c0/u0 del quiet: (0x0B:0x0045): Failed to remove device node; Are all filesystems unmounted?
  [1]

The runner's own judgement, on a fake program that runs inside the
runner's process (tests/tools/fake_sweep.py): its machine is a list of
containers, each read of one and the write of the list are its requests. A
careful delete that meets a failed request reports it and writes nothing; a
shaky one leaves out the container it could not read, deletes another in
its place and then reports the failure: a report does not excuse a machine
the command was never meant to leave, alone or in a session. A clear cut
short by a failed write leaves some containers deleted and the rest as they
were, a third machine too; the table may call that request's failure
"partial", with its reason, and then each part of the machine must be as
before or as the fault-free run left it (never as neither). A command that
does not parse sends no request, so its row sweeps nothing and fails the
table.

  $ echo '{"containers": ["a", "b"]}' > fake.json
  $ cat > fake.table <<'EOF'
  > partial eio write 1 :: a clear deletes one container at a time
  > machine fake fake.json
  > read 'list'
  > change 'delete 0'
  > change 'shaky-delete 0'
  > sequence 'list : shaky-delete 0 : list'
  > change 'clear'
  > change 'delte 0'
  > EOF
  $ "${PYTHON:-python3}" "$TESTDIR/../../tools/fake_sweep.py" fake.table
  machine fake
    command                        kind requests reported unchanged excepted known faulty
    'list'                         eio         2        2         0        0     0      0
    'delete 0'                     eio         3        3         0        0     0      0
    'shaky-delete 0'               eio         3        2         0        0     0      1
    'list : shaky-delete 0 : list' eio         3        2         0        0     0      1
    'clear'                        eio         2        1         0        1     0      0
    'delte 0'                      refused: the command sends no request to sweep
  excepted runs, by kind and request:
    eio write 1 (1): a clear deletes one container at a time
  refused: fake 'delte 0': sweeps no request: 0 requests in all; it printed 'unknown command'
  faulty runs:
    fake 'shaky-delete 0' k=0 eio [read 0] status 1: reported, but the machine is left a third way (a part as neither run left it)
    fake 'list : shaky-delete 0 : list' k=2 eio [read 0] status 1: reported, but the machine is left a third way (a part as neither run left it)
  [1]

The same judgement of a listing and of a known fault. With --keep-lines a
read that reports a failure keeps every line of the fault-free listing but
the failed object's own, which it may cut where the error came: `show`
does, `list` ends at the failed read and fails; a request whose failure
decides the whole table is named "whole" with the lines of its table, and
the runs that lose that table with it are excepted, while one that loses
another table too is not: `tables` leaves out the containers' table at a
failed count and goes on to the disks', `shaky-tables` loses both. With
--object-line every run is judged by each object of the fault-free listing:
none is shown under another number or name or with another cell, none is
left out by a run that reports nothing, and one that reports a failure
lists the first of them in order, as far as it got (a row cut where the
error came is taken by its number): `peek-list` shows a container it could
not peek at in its place (excepted), `skip-list` leaves it out and numbers
the rest again, which no exception excuses, `gap-show` leaves out the
container it could not read but lists those after it, a loss its report
does not excuse, and `blind-list` shows a container it could not peek at
without its name but with another's length, a cell no exception excuses. A `known` line names the state it excuses: a
`*` reaches only the container the fault-free run deleted, so the
unfinished mark of `mark-delete` is known, while the shaky delete, which
removes the other container, stays faulty with its `known` line unused.

  $ echo '{"containers": ["a", "bb"], "disks": ["x", "y"]}' > disks.json
  $ cat > rules.table <<'EOF'
  > whole eio count :: ^container  :: the count decides the containers' table
  > except eio peek 0 :: a container that cannot be peeked at is shown not seen
  > except eio peek 1 :: a container that cannot be peeked at is shown not seen
  > machine fake fake.json
  > read 'list'
  > read 'show'
  > read 'table'
  > read 'peek-list'
  > read 'skip-list'
  > read 'gap-show'
  > change 'shaky-delete 0'
  > known eio read 0 :: containers.* :: a container that cannot be read is left out
  > change 'mark-delete 0'
  > known eio write :: containers.* :: a delete marks the container before it removes it
  > machine disks disks.json
  > read 'tables'
  > read 'shaky-tables'
  > read 'blind-list'
  > EOF
  $ "${PYTHON:-python3}" "$TESTDIR/../../tools/fake_sweep.py" --keep-lines \
  >   --object-line '^container (?P<number>[0-9]+):(?: (?P<name>[a-z]+),?)?(?: (?P<length>[0-9]+))?' \
  >   rules.table
  machine fake
    command                      kind requests reported unchanged excepted known faulty
    'list'                       eio         2        0         0        0     0      2
    'show'                       eio         2        2         0        0     0      0
    'table'                      eio         3        2         0        1     0      0
    'peek-list'                  eio         2        0         0        2     0      0
    'skip-list'                  eio         2        0         0        0     0      2
    'gap-show'                   eio         2        0         0        0     0      2
    'shaky-delete 0'             eio         3        2         0        0     0      1
    'mark-delete 0'              eio         4        3         0        0     1      0
  machine disks
    command                      kind requests reported unchanged excepted known faulty
    'tables'                     eio         5        4         0        1     0      0
    'shaky-tables'               eio         5        4         0        0     0      1
    'blind-list'                 eio         2        0         0        0     0      2
  excepted runs, by kind and request:
    eio count (2): the count decides the containers' table
    eio peek 0 (1): a container that cannot be peeked at is shown not seen
    eio peek 1 (1): a container that cannot be peeked at is shown not seen
  known faults, reported over a third machine or a short listing, by command, kind and request:
    fake 'mark-delete 0' eio write (1): a delete marks the container before it removes it
  faulty runs:
    fake 'list' k=0 eio [read 0] status 1: reported, but it left out or cut more than the failed object's own line: 'container 0: a'
    fake 'list' k=1 eio [read 1] status 1: reported, but it left out or cut more than the failed object's own line: 'container 0: a'
    fake 'skip-list' k=0 eio [peek 0] status 0: object 0 is listed with name 'b', the fault-free run lists 'a' there
    fake 'skip-list' k=1 eio [peek 1] status 0: object 1 'b' is not listed, and no failure is reported
    fake 'gap-show' k=0 eio [read 0] status 1: object 0 'a' is not listed in its place, and the listing goes on after it
    fake 'gap-show' k=1 eio [read 1] status 1: reported, but it left out or cut more than the failed object's own line: 'container 1: b'
    fake 'shaky-delete 0' k=0 eio [read 0] status 1: reported, but the machine is left a third way (a part as neither run left it); not only in what its known line names
    disks 'shaky-tables' k=0 eio [count] status 1: reported, but it left out or cut a line beyond the table its request decides: 'disk 0: x'
    disks 'blind-list' k=0 eio [peek 0] status 0: object 0 is listed with length '2', the fault-free run lists '1' there
    disks 'blind-list' k=1 eio [peek 1] status 0: object 1 is listed with length '1', the fault-free run lists '2' there
  exceptions never used:
    eio read 0
  [1]

An "aside" request builds an object of every session that only some
commands show: a command that does not show it ends by its own result,
as the fault-free run ends, with the error's lines added (`size`), and
one that ends as failed for it is faulty (`fussy-size`); a command that
shows it is judged as without the entry: it reports the failure
(`shelf`), and one that ends as if nothing had failed is faulty
(`blind-shelf`).

  $ cat > aside.table <<'EOF'
  > aside eio build shelf :: ^'(shelf|blind-shelf)' :: the shelf is built for every session and only the shelf's commands show it
  > machine fake fake.json
  > read 'size'
  > read 'fussy-size'
  > read 'shelf'
  > read 'blind-shelf'
  > EOF
  $ "${PYTHON:-python3}" "$TESTDIR/../../tools/fake_sweep.py" aside.table
  machine fake
    command                      kind requests reported unchanged excepted known faulty
    'size'                       eio         3        2         0        1     0      0
    'fussy-size'                 eio         3        2         0        0     0      1
    'shelf'                      eio         1        1         0        0     0      0
    'blind-shelf'                eio         1        0         0        0     0      1
  excepted runs, by kind and request:
    eio build shelf (1): the shelf is built for every session and only the shelf's commands show it
  faulty runs:
    fake 'fussy-size' k=0 eio [build shelf] status 1: reported, but the failure is about an object the command does not cover: it ends as failed
    fake 'blind-shelf' k=0 eio [build shelf] status 0: line 2: 'Error: build shelf failed' (fault-free 'shelf: ok')
  [1]
