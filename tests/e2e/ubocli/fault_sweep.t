Every request a command sends to its adapter, failed once: the run either
reports the failure ("Command Error:" on standard output, or the enclosure
walk's own line, and nothing printed that the fault-free run does not print)
or prints what the fault-free run prints (and, for a change, leaves the
machine as the fault-free run leaves it). The runner, tests/tools/
fault_sweep.py, counts a command's requests in a fault-free run (the
emulator's trace, UBO_EMU_TRACE=bytes), then fails request k alone
({"skip": k, "count": 1}) for every k, each run on a fresh copy of the
machine. The fault is narrowed to the program's main thread ("thread":
"main"), so that the adapter-event thread's polls neither fire it nor move
its aim: request k is the command's own k-th request in every run. The
progress lines the event thread prints ("Stat:") are left out.

  $ sweep() {
  >   "${PYTHON:-python3}" "$TESTDIR/../../tools/fault_sweep.py" \
  >     --program ubocli-emu --root-env UBO_EMU_ROOT \
  >     --trace-env UBO_EMU_TRACE --trace-value bytes \
  >     --emu-lines '^ubo-emu: ' --out-ignore '^Stat:' \
  >     --error-stream stdout --error-status any \
  >     --error-line '^Command Error:|Attempt to communicate with (the enclosure|enclosure number [0-9]+) failed!!' \
  >     --jobs 2 "$@"
  > }

A family-B adapter with an alarm, one disk, two volumes on it and a task on
the disk (eight container slots keep the container scans short); one with an
enclosure. The clock is held, so that the machine afterwards does not
depend on when the run took place.

  $ cat > adapter.json <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "ubo": {"adapters": [{
  >   "host": 0, "info": {"container_count": 8, "features": "0x905"},
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280, "vendor": "QAZ", "model": "DISK 1G"}],
  >   "containers": [
  >     {"number": 0, "type": "volume", "label": "Data", "members": [{"disk": 0, "size": 204800}]},
  >     {"number": 1, "type": "volume", "label": "Logs", "members": [{"disk": 0, "size": 102400}]}],
  >   "tasks": [{"id": 3, "job": "device_verify", "device": {"bus": 0, "target": 0}, "total": 1000,
  >              "done": 250}]}]}}
  > JSON
  $ cat > enclosure.json <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "ubo": {"adapters": [{
  >   "host": 0,
  >   "enclosures": [{"vendor": "ENCLOSUR", "product": "SAFTE-PROCESSOR!", "firmware": "0107",
  >                   "fans": [{"state": 1}], "doors": [{"state": 1}], "power_supplies": [{"state": 1}],
  >                   "temperatures": [72], "slots": [{"target": 0, "insertions": 1}]}]}]}}
  > JSON
  $ cat > ubo.table <<'EOF'
  > machine adapter adapter.json
  > read 'controller list'
  > read 'open ubo0 : controller details'
  > read 'open ubo0 : container list /full'
  > read 'open ubo0 : disk list /full'
  > read 'open ubo0 : disk show space'
  > read 'open ubo0 : task list'
  > change 'open ubo0 : container create volume (0,10485760)'
  > change 'open ubo0 : container delete 1'
  > change 'open ubo0 : container set label 0 Other'
  > change pmv 'open ubo0 : config smart'
  > machine enclosure enclosure.json
  > read 'open ubo0 : enclosure show status'
  > EOF
  $ sweep --trace-line '^ubo-emu: host 0 0x[0-9A-F]+ (?P<name>.+?) #[0-9a-f]{8} main -> ' \
  >   --faults-at ubo.adapters.0.faults \
  >   --fault 'eio={"type": "errno", "errno": "EIO", "thread": "main"}' ubo.table
  machine adapter
    command                                            requests reported unchanged excepted faulty
    'controller list'                                         1        1         0        0      0
    'open ubo0 : controller details'                         28       20         8        0      0
    'open ubo0 : container list /full'                       95       81        14        0      0
    'open ubo0 : disk list /full'                           185      176         9        0      0
    'open ubo0 : disk show space'                            53       39        14        0      0
    'open ubo0 : task list'                                  25       15        10        0      0
    'open ubo0 : container create volume (0,10485760)'      161      117        44        0      0
    'open ubo0 : container delete 1'                        184       62       122        0      0
    'open ubo0 : container set label 0 Other'               124       19       105        0      0
    pmv 'open ubo0 : config smart'                           43       35         8        0      0
  machine enclosure
    command                             requests reported unchanged excepted faulty
    'open ubo0 : enclosure show status'       27       22         5        0      0

A Drovan adapter with a mirror under a running verify and a single-drive
volume; one with an idle mirror and its dedicated spare, which a new label
is written to (the label of a single-drive volume is not the adapter's, and
a running task refuses it). The driver fails the request (EIO):

  $ cat > drovan.json <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "drovan": {"adapters": [{"driver": "moskev", "host": 3,
  >   "channels": [{"type": "sata", "ports": 4, "devices": [
  >     {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000},
  >     {"id": 2, "capacity": 1000000}, {"id": 3, "capacity": 1000000}]}],
  >   "arrays": [{"raid": "raid1", "unique_id": 77, "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 500000}, {"channel": 0, "id": 1, "blocks": 500000}],
  >     "task": {"kind": "verify", "total": 100, "done": 25}},
  >    {"raid": "single", "unique_id": 78, "name": "single",
  >     "members": [{"channel": 0, "id": 2, "blocks": 500000}]}]}]}}
  > JSON
  $ cat > label.json <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "drovan": {"adapters": [{"driver": "moskev", "host": 3,
  >   "channels": [{"type": "sata", "ports": 4, "devices": [
  >     {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000},
  >     {"id": 2, "capacity": 1000000}]}],
  >   "arrays": [{"raid": "raid1", "unique_id": 77, "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 500000}, {"channel": 0, "id": 1, "blocks": 500000}]},
  >    {"raid": "spare", "members": [{"channel": 0, "id": 2}], "for": 0}]}]}}
  > JSON
  $ cat > drovan.table <<'EOF'
  > machine drovan drovan.json
  > read 'open DVN0 : container list /full'
  > read 'open DVN0 : disk list'
  > read 'open DVN0 : task list'
  > change 'open DVN0 : container create volume ((0,3))'
  > change 'open DVN0 : container delete 1'
  > machine label label.json
  > change 'open DVN0 : container set label 0 Other'
  > EOF
  $ sweep --trace-line '^ubo-emu: drovan host 3 (?P<name>opcode 0x[0-9A-F]{2}) main -> ' \
  >   --faults-at drovan.adapters.0.faults \
  >   --fault 'eio={"type": "ioctl", "errno": "EIO", "thread": "main"}' drovan.table
  machine drovan
    command                                       requests reported unchanged excepted faulty
    'open DVN0 : container list /full'                  29       26         3        0      0
    'open DVN0 : disk list'                             27       25         2        0      0
    'open DVN0 : task list'                             31       27         4        0      0
    'open DVN0 : container create volume ((0,3))'       60       29        31        0      0
    'open DVN0 : container delete 1'                    52       29        23        0      0
  machine label
    command                                   requests reported unchanged excepted faulty
    'open DVN0 : container set label 0 Other'       35       28         7        0      0
