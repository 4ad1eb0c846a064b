Every request a command sends to its adapter, failed once: the run either
reports the failure ("Command Error:" on standard output, or the enclosure
walk's own line, with the failed request's own error, and nothing printed
that the fault-free run does not print) or prints what the fault-free run
prints (and, for a change, leaves the machine as the fault-free run leaves
it). The runner, tests/tools/fault_sweep.py, counts a command's requests in
a fault-free run (the emulator's trace, UBO_EMU_TRACE=bytes), which must
itself report no error, then fails request k alone ({"skip": k, "count": 1})
for every k and every fault kind, each run on a fresh copy of the machine.
The fault is narrowed to the program's main thread ("thread": "main"), so
that the adapter-event thread's polls neither fire it nor move its aim:
request k is the command's own k-th request in every run. The progress
lines the event thread prints ("Stat:") are left out. In the sanitizer
build a faulted run leaves out the leak check at exit, which costs about as
much as the run; the fault-free run keeps it. The faulted runs are made by
a run server of the program (run_server.t), two at a time: each a child of
one process that went through the start of a process once, from where a
fresh process would be before its static initialisers.

A sequence is one session of commands: the fault goes into every request of
the command before the last, and what the session prints up to there and
the machine it leaves are judged as a change's; the last command, a
listing, prints what a fresh process lists on the machine the run left, or
reports the failure.

What is failed: a family-B session opens the adapter with the same requests
whatever command follows, so the open is swept once, under `controller
details`, and the other rows of that machine fail only their own command's
requests ("read-last", "change-last"); a delete and a move (a rename) are
swept in their sequences. Of a family-B run of back-to-back requests of one
name (a walk over a bus's targets, the pieces of one transfer) the first two
passes and the last are failed. The Drovan rows fail their open too, since
every Drovan command lists or acts on the tree the open built; the sequences
leave it to the other rows of their machine, and where a change is swept in
a sequence, its row beside it fails the open alone ("change-first"). Every
Drovan request is failed: one array's progress is read back to back by
different callers with requests alike on the wire, so no name tells a later
pass from a repeat.

  $ sweep() {
  >   "${PYTHON:-python3}" "$TESTDIR/../../tools/fault_sweep.py" \
  >     --program ubocli-emu --root-env UBO_EMU_ROOT \
  >     --trace-env UBO_EMU_TRACE --trace-value bytes \
  >     --emu-lines '^ubo-emu: ' --out-ignore '^Stat:' \
  >     --error-stream stdout --error-status any \
  >     --error-line '^Command Error:|Attempt to communicate with (the enclosure|enclosure number [0-9]+) failed!!' \
  >     --separator ' : ' --command-mark '^Executing: ' \
  >     --lean-env ASAN_OPTIONS=detect_leaks=0:malloc_context_size=0 --jobs 2 \
  >     --run-server UBO_EMU_RUN_SERVER "$@"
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

Two kinds of fault: the driver fails the request (EIO), and the firmware
refuses it (a "firmware_reply" fault that answers status 2, aimed by the
service the request names and its count among that service's requests).
The firmware answers only the container, VM_Ioctl and enclosure requests of
FIB 500 so: a refusal cannot reach the revision check, the adapter
information, the pause state, the disk-set, cluster and event requests, the
raw SCSI requests and the driver's own requests (QUERY_DISK, DELETE_DISK),
and the table counts for it only the requests it reaches. A run reports a
failure with the failed request's error: "Input/output error" in the
driver's text, "bad status" for a refusal; a refused enclosure request fails
"the disk enclosure" operation; a refused SMART request leaves a disk
without SMART, which the SMART set says; a create and a delete name their
own failure.

A few refusals are answers: a refused battery or alarm request shows the
state "Unknown", a refused request for the next device ends the device walk,
a controller that refuses the long device information is asked for the
short one, and a disk that refuses its capacity request is offline.

A `known` line under a command names a fault of that command that is not
mended yet: a failure of that request that the command reports, but over a
machine as neither the fault-free run nor the one before it left it. Such a
run is counted apart (the column "known") and listed with its reason; it is
never counted as sound, and a `known` line that no run meets any more fails
the table, so that the line goes once the command is mended.

  $ cat > ubo.table <<'EOF'
  > except refused ORVCTL_SENDFIB fib 500 vm 2/112 :: a battery state request the controller refuses shows the state Unknown
  > except refused ORVCTL_SENDFIB fib 500 vm 2/190 :: an alarm request the controller refuses shows the alarm state Unknown!
  > except refused ORVCTL_SENDFIB fib 500 vm 3/9 ioctl 1 :: a refused request for the next device ends the device walk there
  > except refused ORVCTL_SENDFIB fib 500 vm 3/9 ioctl 11 :: a controller that refuses the long device information is asked for the short one, which has no rate word
  > except refused ORVCTL_SENDFIB fib 500 vm 3/9 ioctl 6 :: a disk whose capacity request is refused is listed offline, without blocks
  > machine adapter adapter.json
  > read 'controller list'
  > read 'open ubo0 : controller details'
  > read-last 'open ubo0 : container list /full'
  > read-last 'open ubo0 : container show failover'
  > read-last 'open ubo0 : disk list /full'
  > read-last 'open ubo0 : disk show space'
  > read-last 'open ubo0 : task list'
  > change-last 'open ubo0 : container create volume (0,10485760)'
  > known eio,refused ORVCTL_SENDFIB fib 500 vm 2/34 :: ubo.adapters.*.containers.*.disk ubo.adapters.*.containers.*.label ubo.adapters.*.config_age :: a create cut short after the firmware made the container leaves it, with the host's disk part set up
  > known eio,refused ORVCTL_SENDFIB fib 500 vm 2/131 :: ubo.adapters.*.containers.*.disk ubo.adapters.*.containers.*.label ubo.adapters.*.config_age :: a create cut short after the firmware made the container leaves it, with the host's disk part set up
  > known eio,refused ORVCTL_SENDFIB fib 500 vm 2/59 :: ubo.adapters.*.containers.*.disk ubo.adapters.*.containers.*.label ubo.adapters.*.config_age :: a create cut short after the firmware made the container leaves it, with the host's disk part set up
  > known eio ORVCTL_QUERY_DISK :: ubo.adapters.*.containers.*.disk ubo.adapters.*.containers.*.label ubo.adapters.*.config_age :: a create cut short after the firmware made the container leaves it, with the host's disk part set up
  > known refused ORVCTL_SENDFIB fib 500 vm 2/179 :: ubo.adapters.*.containers.*.disk ubo.adapters.*.containers.*.label ubo.adapters.*.config_age :: a create cut short after the firmware made the container leaves it, with the host's disk part set up
  > change-last 'open ubo0 : container set label 0 Other'
  > change-last pmv 'open ubo0 : config smart'
  > sequence 'open ubo0 : container delete 1 : container list'
  > known eio ORVCTL_DELETE_DISK :: ubo.adapters.*.containers.*.host_deleted ubo.scsi_commands :: the container is changed before the host's disk is taken away or made again: a failure of the host's step leaves the host's view behind
  > known eio ORVCTL_QUERY_DISK :: ubo.adapters.*.containers.*.host_deleted ubo.scsi_commands :: the container is changed before the host's disk is taken away or made again: a failure of the host's step leaves the host's view behind
  > known refused ORVCTL_SENDFIB fib 500 vm 2/17 :: ubo.adapters.*.containers.*.host_deleted ubo.scsi_commands :: the container is changed before the host's disk is taken away or made again: a failure of the host's step leaves the host's view behind
  > sequence 'open ubo0 : container move 0 5 : container list'
  > known eio ORVCTL_DELETE_DISK :: ubo.adapters.*.containers.*.host_deleted ubo.scsi_commands :: the container is changed before the host's disk is taken away or made again: a failure of the host's step leaves the host's view behind
  > known eio ORVCTL_QUERY_DISK :: ubo.adapters.*.containers.*.host_deleted ubo.scsi_commands :: the container is changed before the host's disk is taken away or made again: a failure of the host's step leaves the host's view behind
  > known refused ORVCTL_SENDFIB fib 500 vm 2/21 :: ubo.adapters.*.containers.*.host_deleted ubo.scsi_commands :: the container is changed before the host's disk is taken away or made again: a failure of the host's step leaves the host's view behind
  > machine enclosure enclosure.json
  > read 'open ubo0 : enclosure show status'
  > EOF
  $ sweep --trace-line '^ubo-emu: host 0 0x[0-9A-F]+ (?P<name>.+?) #[0-9a-f]{8} main -> ' \
  >   --loop-passes \
  >   --faults-at ubo.adapters.0.faults \
  >   --fault 'eio={"type": "errno", "errno": "EIO", "thread": "main"}' \
  >   --fault 'refused={"type": "firmware_reply", "status": 2, "thread": "main"}' \
  >   --aim 'refused= fib 500 vm (?P<vm>2|3|12)/[0-9]+ (ioctl [0-9]+ )?#[0-9a-f]{8} main -> ok$' \
  >   --reported 'eio=Input/output error|unable to create the requested container|not successful in destroying the container|Attempt to communicate with' \
  >   --reported 'refused=bad status|operation to the disk enclosure failed|Attempt to communicate with|does not support SMART error detection|failed to set one or more SMART error detection values|unable to create the requested container|not successful in destroying the container' \
  >   ubo.table
  machine adapter
    command                                            kind    requests reported unchanged excepted known faulty
    'controller list'                                  eio            1        1         0        0     0      0
                                                       refused        0        0         0        0     0      0
    'open ubo0 : controller details'                   eio           28       20         8        0     0      0
                                                       refused       16       11         3        2     0      0
    'open ubo0 : container list /full'                 eio           64       57         7        0     0      0
                                                       refused       58       23        35        0     0      0
    'open ubo0 : container show failover'              eio          130       86        44        0     0      0
                                                       refused      118       42        76        0     0      0
    'open ubo0 : disk list /full'                      eio           16       14         2        0     0      0
                                                       refused       13        9         1        3     0      0
    'open ubo0 : disk show space'                      eio           22       15         7        0     0      0
                                                       refused       17       15         2        0     0      0
    'open ubo0 : task list'                            eio            5        2         3        0     0      0
                                                       refused        0        0         0        0     0      0
    'open ubo0 : container create volume (0,10485760)' eio          107       67        36        0     4      0
                                                       refused       93       60        29        0     4      0
    'open ubo0 : container set label 0 Other'          eio           93        6        87        0     0      0
                                                       refused       81        2        79        0     0      0
    pmv 'open ubo0 : config smart'                     eio           23       22         1        0     0      0
                                                       refused       21       16         4        1     0      0
    'open ubo0 : container delete 1 : container list'  eio          152       47       103        0     2      0
                                                       refused      131       17       113        0     1      0
    'open ubo0 : container move 0 5 : container list'  eio          102        9        90        0     3      0
                                                       refused       86        2        83        0     1      0
  machine enclosure
    command                             kind    requests reported unchanged excepted known faulty
    'open ubo0 : enclosure show status' eio           21       16         5        0     0      0
                                        refused       13       10         3        0     0      0
  excepted runs, by kind and request:
    refused ORVCTL_SENDFIB fib 500 vm 2/112 (1): a battery state request the controller refuses shows the state Unknown
    refused ORVCTL_SENDFIB fib 500 vm 2/190 (1): an alarm request the controller refuses shows the alarm state Unknown!
    refused ORVCTL_SENDFIB fib 500 vm 3/9 ioctl 1 (2): a refused request for the next device ends the device walk there
    refused ORVCTL_SENDFIB fib 500 vm 3/9 ioctl 11 (1): a controller that refuses the long device information is asked for the short one, which has no rate word
    refused ORVCTL_SENDFIB fib 500 vm 3/9 ioctl 6 (1): a disk whose capacity request is refused is listed offline, without blocks
  known faults, reported over a third machine or a short listing, by command, kind and request:
    adapter 'open ubo0 : container create volume (0,10485760)' eio ORVCTL_QUERY_DISK (1): a create cut short after the firmware made the container leaves it, with the host's disk part set up
    adapter 'open ubo0 : container create volume (0,10485760)' eio ORVCTL_SENDFIB fib 500 vm 2/131 (1): a create cut short after the firmware made the container leaves it, with the host's disk part set up
    adapter 'open ubo0 : container create volume (0,10485760)' eio ORVCTL_SENDFIB fib 500 vm 2/34 (1): a create cut short after the firmware made the container leaves it, with the host's disk part set up
    adapter 'open ubo0 : container create volume (0,10485760)' eio ORVCTL_SENDFIB fib 500 vm 2/59 (1): a create cut short after the firmware made the container leaves it, with the host's disk part set up
    adapter 'open ubo0 : container create volume (0,10485760)' refused ORVCTL_SENDFIB fib 500 vm 2/131 (1): a create cut short after the firmware made the container leaves it, with the host's disk part set up
    adapter 'open ubo0 : container create volume (0,10485760)' refused ORVCTL_SENDFIB fib 500 vm 2/179 (1): a create cut short after the firmware made the container leaves it, with the host's disk part set up
    adapter 'open ubo0 : container create volume (0,10485760)' refused ORVCTL_SENDFIB fib 500 vm 2/34 (1): a create cut short after the firmware made the container leaves it, with the host's disk part set up
    adapter 'open ubo0 : container create volume (0,10485760)' refused ORVCTL_SENDFIB fib 500 vm 2/59 (1): a create cut short after the firmware made the container leaves it, with the host's disk part set up
    adapter 'open ubo0 : container delete 1 : container list' eio ORVCTL_DELETE_DISK (1): the container is changed before the host's disk is taken away or made again: a failure of the host's step leaves the host's view behind
    adapter 'open ubo0 : container delete 1 : container list' eio ORVCTL_QUERY_DISK (1): the container is changed before the host's disk is taken away or made again: a failure of the host's step leaves the host's view behind
    adapter 'open ubo0 : container delete 1 : container list' refused ORVCTL_SENDFIB fib 500 vm 2/17 (1): the container is changed before the host's disk is taken away or made again: a failure of the host's step leaves the host's view behind
    adapter 'open ubo0 : container move 0 5 : container list' eio ORVCTL_DELETE_DISK (1): the container is changed before the host's disk is taken away or made again: a failure of the host's step leaves the host's view behind
    adapter 'open ubo0 : container move 0 5 : container list' eio ORVCTL_QUERY_DISK (2): the container is changed before the host's disk is taken away or made again: a failure of the host's step leaves the host's view behind
    adapter 'open ubo0 : container move 0 5 : container list' refused ORVCTL_SENDFIB fib 500 vm 2/21 (1): the container is changed before the host's disk is taken away or made again: a failure of the host's step leaves the host's view behind


A Drovan adapter with a mirror under a running verify and a single-drive
volume; the same with the mirror idle, whose container 0 can be deleted; the
idle mirror alone; a mirror beside two free drives large enough for a 10 GB
volume or a stripe over both; one with an idle mirror and its dedicated
spare, which a new label is written to (the label of a single-drive volume
is not the adapter's, and a running task refuses it). The driver fails the
request (EIO, reported as "The driver cannot execute the requested IOCTL."),
or the device answers CHECK CONDITION with HARDWARE ERROR sense (a status
the library reads as the request's failure, "General failure: The requested
function failed.", never as "not supported", except on a read of a detail,
below); both kinds reach every request. A create or a delete that pauses the
adapter's I/O may end in its own failure to pause. A change leaves the
adapter's event queue as the event thread took it, which varies with when a
run interrupted it, so the machines are compared without it.

A drive's detail reads are answers, not failures of the tree: TEST UNIT
READY (0x00) and the READ of block 0 (0x28) decide only whether the drive
holds an operating system's partitions, and the get-disk-info request
(0xEE) only the device name the host gives an array or a single drive. Such
a read answered with a failure status leaves the tree as it is, with
OSPartition false and an empty name, which is what these drives answer
anyway: the run must list the same arrays with the same numbers as the
fault-free run, so it is judged unchanged or faulty, never reported.

Each machine is opened and closed once first, so that every run starts
from the machine as a plain open leaves it (the adapter's device node): a
change that failed is compared with that machine, and with the one the
fault-free run left; a run that reports its failure with a third machine
is faulty.

The listings are one session (`container list /full`, `disk list`, `task
list`): the open's failures end it alike whichever listing follows, and
each failure the open survives is judged by all three at once.

The answers that say nothing is there: ILLEGAL REQUEST (asc 0x24, an
invalid field; 0x25, no such unit) and NOT READY, the target not
responding to selection (asc 0x05). The program tells them apart from a
failure by what the request is about, so they are failed over the rows
that decide which arrays there are: the listings, the deletes and the
creates. Such an answer about what the adapter itself has just listed is a
failed read, reported as any failure status is (the machine as the
fault-free run left it or unchanged), never another set of containers; a
read of a drive's detail (0x28, 0xEE) answered so leaves the tree as it is.
The three are one sort of answer: they take each row's requests in turn,
so each request meets one of them.

  $ absent="General failure: The requested function failed|pause the controller's I/O activity failed"
  $ absent+="|The specified device was not found"

A drive's own answer that it is not there is the drive's: INQUIRY leaves it
out (its array shows the member missing, a create over it finds no such
device), and its TEST UNIT READY shows it not ready. The exception excuses
the drive's absence, never a container's number: in every run each
container the fault-free run lists keeps its number and each of its own
cells the run prints, its type, its size and its label (the listing's rows,
--object-line; a member's cells go with its drive), a run that reports no
failure lists every one of them, one that reports a failure lists the first
of them as far as it got (so does a session's listing after a change, whose
containers are those a fresh process lists), and no other container is
deleted or renamed (the machine). A
single-drive volume whose drive is not there is still listed, without its
drive (and so without the label its drive holds), as an array whose members
are all absent is: two single-drive volumes, the same with a CD-ROM drive
where the first one's drive should be (a volume the configuration lists
keeps its number whatever stands at its device), and one before a mirror,
have their listings and a delete of container 0 swept with these answers.
A delete that went through although a member's wipe failed says so on a
line of its own before the failure it answers ("Deleted; metadata not wiped
on:" and the members): that line is part of the report. A member whose
drive answered that it is not there is gone: the delete passes it over.

A label, a delete and a create are each followed by a listing in the same
session: a change that failed after it acted must not leave the session
listing what the drives no longer hold. A delete of container 0 is followed
by `container list` where no container comes after it (a session keeps the
numbers it gave, while a fresh process numbers what is left from 0).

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
  $ "${PYTHON:-python3}" -c 'import json; d = json.load(open("drovan.json")); a = d["drovan"]["adapters"][0]["arrays"]; del a[0]["task"]; json.dump(d, open("pair.json", "w")); del a[1]; json.dump(d, open("mirror.json", "w"))'
  $ cat > singles.json <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "drovan": {"adapters": [{"driver": "moskev", "host": 3,
  >   "channels": [{"type": "sata", "ports": 4, "devices": [
  >     {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000},
  >     {"id": 2, "capacity": 1000000}, {"id": 3, "capacity": 1000000}]}],
  >   "arrays": [{"raid": "single", "unique_id": 77, "name": "one",
  >     "members": [{"channel": 0, "id": 0, "blocks": 500000}]},
  >    {"raid": "single", "unique_id": 78, "name": "two",
  >     "members": [{"channel": 0, "id": 1, "blocks": 500000}]}]}]}}
  > JSON
  $ sed 's/{"id": 0, "capacity": 1000000}/{"id": 0, "type": "cdrom", "capacity": 1000000}/' singles.json > cdrom.json
  $ cat > first.json <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "drovan": {"adapters": [{"driver": "moskev", "host": 3,
  >   "channels": [{"type": "sata", "ports": 4, "devices": [
  >     {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000},
  >     {"id": 2, "capacity": 1000000}, {"id": 3, "capacity": 1000000}]}],
  >   "arrays": [{"raid": "single", "unique_id": 77, "name": "one",
  >     "members": [{"channel": 0, "id": 0, "blocks": 500000}]},
  >    {"raid": "raid1", "unique_id": 78, "name": "mirror",
  >     "members": [{"channel": 0, "id": 1, "blocks": 500000}, {"channel": 0, "id": 2, "blocks": 500000}]}]}]}}
  > JSON
  $ cat > free.json <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "drovan": {"adapters": [{"driver": "moskev", "host": 3,
  >   "channels": [{"type": "sata", "ports": 4, "devices": [
  >     {"id": 0, "capacity": 30000000}, {"id": 1, "capacity": 30000000},
  >     {"id": 2, "capacity": 30000000}, {"id": 3, "capacity": 30000000}]}],
  >   "arrays": [{"raid": "raid1", "unique_id": 77, "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 500000}, {"channel": 0, "id": 1, "blocks": 500000}]}]}]}}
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
  > except illegal24,illegal25,notready05 opcode 0x12 to 00 01 10 00 :: a drive that answers its INQUIRY that it is not there is left out
  > except illegal24,illegal25,notready05 opcode 0x12 to 00 01 10 01 :: a drive that answers its INQUIRY that it is not there is left out
  > except illegal24,illegal25,notready05 opcode 0x12 to 00 01 10 02 :: a drive that answers its INQUIRY that it is not there is left out
  > except illegal24,illegal25,notready05 opcode 0x12 to 00 01 10 03 :: a drive that answers its INQUIRY that it is not there is left out
  > except illegal25,notready05 opcode 0x00 to 00 01 10 00 :: a drive whose TEST UNIT READY answers not ready or not there is shown not ready
  > except illegal25,notready05 opcode 0x00 to 00 01 10 01 :: a drive whose TEST UNIT READY answers not ready or not there is shown not ready
  > except notready05 opcode 0x00 to 00 01 10 02 :: a drive whose TEST UNIT READY answers not ready or not there is shown not ready
  > machine drovan drovan.json
  > read 'open DVN0 : container list /full : disk list : task list'
  > sequence 'open DVN0 : container delete 1 : container list'
  > known eio,status,illegal25 opcode 0x99 to 00 01 10 02 :: drovan.adapters.*.channels.*.devices.*.metadata :: a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
  > known eio,status,notready05 opcode 0x2A to 00 01 10 02 :: drovan.adapters.*.channels.*.devices.*.metadata :: a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
  > known eio,status,illegal24 opcode 0x4A to 00 01 10 02 :: drovan.adapters.*.channels.*.devices.*.metadata :: the members' metadata is cleared before the adapter deletes the array: a failure between leaves the array over cleared members
  > kinds eio status
  > change 'open DVN0 : task stop /all'
  > change 'open DVN0 : container create volume ((0,3))'
  > known eio,status opcode 0x4A to 00 01 10 03 :: drovan.adapters.*.channels.*.devices.*.metadata :: a failed write after the first leaves metadata for an array that was not made
  > machine pair pair.json
  > change-first 'open DVN0 : container delete 0'
  > sequence 'open DVN0 : container delete 0 : controller list'
  > known eio,status,illegal25 opcode 0x99 to 00 01 10 00 :: drovan.adapters.*.channels.*.devices.*.metadata :: a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
  > known eio,status,notready05 opcode 0x2A to 00 01 10 00 :: drovan.adapters.*.channels.*.devices.*.metadata :: a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
  > known eio,status,illegal24 opcode 0x99 to 00 01 10 01 :: drovan.adapters.*.channels.*.devices.*.metadata :: a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
  > known eio,status,illegal25 opcode 0x2A to 00 01 10 01 :: drovan.adapters.*.channels.*.devices.*.metadata :: a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
  > known eio,status,notready05 opcode 0xBB to 00 01 20 :: drovan.adapters.*.channels.*.devices.*.metadata :: the members' metadata is cleared before the adapter deletes the array: a failure between leaves the array over cleared members
  > machine mirror mirror.json
  > sequence 'open DVN0 : container delete 0 : container list'
  > known eio,status,illegal25 opcode 0x99 to 00 01 10 00 :: drovan.adapters.*.channels.*.devices.*.metadata :: a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
  > known eio,status,notready05 opcode 0x2A to 00 01 10 00 :: drovan.adapters.*.channels.*.devices.*.metadata :: a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
  > known eio,status,illegal24 opcode 0x99 to 00 01 10 01 :: drovan.adapters.*.channels.*.devices.*.metadata :: a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
  > known eio,status,illegal25 opcode 0x2A to 00 01 10 01 :: drovan.adapters.*.channels.*.devices.*.metadata :: a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
  > known eio,status,notready05 opcode 0xBB to 00 01 20 :: drovan.adapters.*.channels.*.devices.*.metadata :: the members' metadata is cleared before the adapter deletes the array: a failure between leaves the array over cleared members
  > machine free free.json
  > sequence 'open DVN0 : container create volume ((0,2,0),10G) : container list'
  > known eio,status,illegal24 opcode 0x4A to 00 01 10 02 :: drovan.adapters.*.channels.*.devices.*.metadata :: a failed write after the first leaves metadata for an array that was not made
  > sequence 'open DVN0 : container create stripe ((0,2,0),10G) (0,3,0) : container list'
  > known eio,status,notready05 opcode 0x99 to 00 01 10 03 :: drovan.adapters.*.channels.*.devices.*.metadata :: a failed write after the first leaves metadata for an array that was not made
  > known eio,status,illegal24 opcode 0x55 to 00 01 10 02 :: drovan.adapters.*.channels.*.devices.*.metadata :: a failed write after the first leaves metadata for an array that was not made
  > known eio,status,illegal25 opcode 0xBC to 00 01 21 :: drovan.adapters.*.channels.*.devices.*.metadata :: a failed write after the first leaves metadata for an array that was not made
  > known eio,status,notready05 opcode 0x4C to 00 01 21 :: drovan.adapters.*.channels.*.devices.*.metadata :: a failed write after the first leaves metadata for an array that was not made
  > machine singles singles.json
  > kinds illegal24 illegal25 notready05
  > read 'open DVN0 : container list /full : disk list : task list'
  > change-first 'open DVN0 : container delete 0'
  > machine cdrom cdrom.json
  > kinds illegal24 illegal25 notready05
  > read 'open DVN0 : container list /full : disk list : task list'
  > change-first 'open DVN0 : container delete 0'
  > machine first first.json
  > kinds illegal24 illegal25 notready05
  > read 'open DVN0 : container list /full : disk list : task list'
  > change-first 'open DVN0 : container delete 0'
  > machine label label.json
  > kinds eio status
  > change-first 'open DVN0 : container set label 0 Other'
  > sequence 'open DVN0 : container set label 0 Other : container list'
  > known eio,status opcode 0x98 to 00 01 10 00 :: drovan.adapters.*.arrays.*.metadata drovan.adapters.*.arrays.*.blocked :: the first member is written before the next is read: a failure of a later read leaves the first relabelled
  > known eio,status opcode 0x99 to 00 01 10 00 :: drovan.adapters.*.arrays.*.metadata drovan.adapters.*.arrays.*.blocked :: the first member is written before the next is read: a failure of a later read leaves the first relabelled
  > known eio,status opcode 0x98 to 00 01 10 01 :: drovan.adapters.*.arrays.*.metadata drovan.adapters.*.arrays.*.blocked :: the first member is written before the next is read: a failure of a later read leaves the first relabelled
  > known eio,status opcode 0x99 to 00 01 10 01 :: drovan.adapters.*.arrays.*.metadata drovan.adapters.*.arrays.*.blocked :: the first member is written before the next is read: a failure of a later read leaves the first relabelled
  > known eio,status opcode 0xA0 to 00 01 20 :: drovan.adapters.*.arrays.*.metadata drovan.adapters.*.arrays.*.blocked :: the first member is written before the next is read: a failure of a later read leaves the first relabelled
  > EOF
  $ sweep --trace-line '^ubo-emu: drovan host 3 (?P<name>opcode 0x[0-9A-F]{2} to [0-9A-F ]+?) main -> ' \
  >   --prepare 'open DVN0 : close' \
  >   --faults-at drovan.adapters.0.faults --state-ignore drovan.adapters.0.events \
  >   --fault 'eio={"type": "ioctl", "errno": "EIO", "thread": "main"}' \
  >   --fault 'status={"type": "status", "status": 2, "key": 4, "asc": 68, "thread": "main"}' \
  >   --reported "eio=cannot execute the requested IOCTL|pause the controller's I/O activity failed" \
  >   --reported "status=General failure: The requested function failed|pause the controller's I/O activity failed" \
  >   --unchanged 'status= opcode 0x(00|28|EE) ' \
  >   --fault 'illegal24={"type": "status", "status": 2, "key": 5, "asc": 36, "thread": "main"}' \
  >   --fault 'illegal25={"type": "status", "status": 2, "key": 5, "asc": 37, "thread": "main"}' \
  >   --fault 'notready05={"type": "status", "status": 2, "key": 2, "asc": 5, "thread": "main"}' \
  >   --in-turn illegal24,illegal25,notready05 \
  >   --reported "illegal24=$absent" --reported "illegal25=$absent" --reported "notready05=$absent" \
  >   --unchanged 'illegal24= opcode 0x(28|EE) ' --unchanged 'illegal25= opcode 0x(28|EE) ' \
  >   --unchanged 'notready05= opcode 0x(28|EE) ' \
  >   --object-line '^ (?P<number>[0-9]+) +(?P<type>[A-Z][a-z]+)(?: +(?P<size>[0-9]\S*)?.*(?:\n (?![0-9]+ )(?P<name>\S*))?|$)' \
  >   --error-text '^Deleted; metadata not wiped on:' \
  >   drovan.table
  machine drovan
    command                                                    kind       requests reported unchanged excepted known faulty
    'open DVN0 : container list /full : disk list : task list' eio              33       28         5        0     0      0
                                                               status           33       17        16        0     0      0
                                                               illegal24        11        3         8        0     0      0
                                                               illegal25        11        5         6        0     0      0
                                                               notready05       11        4         2        5     0      0
    'open DVN0 : container delete 1 : container list'          eio              25        1        21        0     3      0
                                                               status           25        1        21        0     3      0
                                                               illegal24         9        1         5        2     1      0
                                                               illegal25         8        0         7        0     1      0
                                                               notready05        8        0         7        0     1      0
    'open DVN0 : task stop /all'                               eio              32       28         4        0     0      0
                                                               status           32       17        15        0     0      0
    'open DVN0 : container create volume ((0,3))'              eio              60       27        32        0     1      0
                                                               status           60       16        43        0     1      0
  machine pair
    command                                            kind       requests reported unchanged excepted known faulty
    'open DVN0 : container delete 0'                   eio              27       25         2        0     0      0
                                                       status           27       14        13        0     0      0
                                                       illegal24         9        2         7        0     0      0
                                                       illegal25         9        4         5        0     0      0
                                                       notready05        9        3         4        2     0      0
    'open DVN0 : container delete 0 : controller list' eio              36        4        27        0     5      0
                                                       status           36        4        27        0     5      0
                                                       illegal24        12        2         9        0     1      0
                                                       illegal25        12        1         9        0     2      0
                                                       notready05       12        1         9        0     2      0
  machine mirror
    command                                           kind       requests reported unchanged excepted known faulty
    'open DVN0 : container delete 0 : container list' eio              32        4        23        0     5      0
                                                      status           32        4        23        0     5      0
                                                      illegal24        11        2         8        0     1      0
                                                      illegal25        11        1         8        0     2      0
                                                      notready05       10        1         7        0     2      0
  machine free
    command                                                                      kind       requests reported unchanged excepted known faulty
    'open DVN0 : container create volume ((0,2,0),10G) : container list'         eio              29        2        26        0     1      0
                                                                                 status           29        2        26        0     1      0
                                                                                 illegal24        10        0         6        3     1      0
                                                                                 illegal25        10        1         9        0     0      0
                                                                                 notready05        9        1         8        0     0      0
    'open DVN0 : container create stripe ((0,2,0),10G) (0,3,0) : container list' eio              36        4        28        0     4      0
                                                                                 status           36        4        28        0     4      0
                                                                                 illegal24        12        1        10        0     1      0
                                                                                 illegal25        12        3         8        0     1      0
                                                                                 notready05       12        1         5        4     2      0
  machine singles
    command                                                    kind       requests reported unchanged excepted known faulty
    'open DVN0 : container list /full : disk list : task list' illegal24         9        3         6        0     0      0
                                                               illegal25         8        3         4        1     0      0
                                                               notready05        8        1         2        5     0      0
    'open DVN0 : container delete 0'                           illegal24         9        3         6        0     0      0
                                                               illegal25         8        3         5        0     0      0
                                                               notready05        8        1         6        1     0      0
  machine cdrom
    command                                                    kind       requests reported unchanged excepted known faulty
    'open DVN0 : container list /full : disk list : task list' illegal24         7        3         1        3     0      0
                                                               illegal25         7        2         4        1     0      0
                                                               notready05        7        1         6        0     0      0
    'open DVN0 : container delete 0'                           illegal24         7        3         4        0     0      0
                                                               illegal25         7        2         5        0     0      0
                                                               notready05        7        1         6        0     0      0
  machine first
    command                                                    kind       requests reported unchanged excepted known faulty
    'open DVN0 : container list /full : disk list : task list' illegal24        11        3         8        0     0      0
                                                               illegal25        10        4         6        0     0      0
                                                               notready05       10        4         1        5     0      0
    'open DVN0 : container delete 0'                           illegal24         9        2         7        0     0      0
                                                               illegal25         9        4         5        0     0      0
                                                               notready05        9        3         4        2     0      0
  machine label
    command                                                    kind       requests reported unchanged excepted known faulty
    'open DVN0 : container set label 0 Other'                  eio              21       19         2        0     0      0
                                                               status           21       12         9        0     0      0
    'open DVN0 : container set label 0 Other : container list' eio              14        4         5        0     5      0
                                                               status           14        4         5        0     5      0
  excepted runs, by kind and request:
    illegal24 opcode 0x12 to 00 01 10 00 (2): a drive that answers its INQUIRY that it is not there is left out
    illegal24 opcode 0x12 to 00 01 10 01 (3): a drive that answers its INQUIRY that it is not there is left out
    illegal24 opcode 0x12 to 00 01 10 02 (2): a drive that answers its INQUIRY that it is not there is left out
    illegal24 opcode 0x12 to 00 01 10 03 (1): a drive that answers its INQUIRY that it is not there is left out
    illegal25 opcode 0x00 to 00 01 10 00 (1): a drive whose TEST UNIT READY answers not ready or not there is shown not ready
    illegal25 opcode 0x00 to 00 01 10 01 (1): a drive whose TEST UNIT READY answers not ready or not there is shown not ready
    notready05 opcode 0x00 to 00 01 10 00 (1): a drive whose TEST UNIT READY answers not ready or not there is shown not ready
    notready05 opcode 0x00 to 00 01 10 01 (1): a drive whose TEST UNIT READY answers not ready or not there is shown not ready
    notready05 opcode 0x00 to 00 01 10 02 (1): a drive whose TEST UNIT READY answers not ready or not there is shown not ready
    notready05 opcode 0x12 to 00 01 10 00 (6): a drive that answers its INQUIRY that it is not there is left out
    notready05 opcode 0x12 to 00 01 10 01 (6): a drive that answers its INQUIRY that it is not there is left out
    notready05 opcode 0x12 to 00 01 10 02 (5): a drive that answers its INQUIRY that it is not there is left out
    notready05 opcode 0x12 to 00 01 10 03 (4): a drive that answers its INQUIRY that it is not there is left out
  known faults, reported over a third machine or a short listing, by command, kind and request:
    drovan 'open DVN0 : container create volume ((0,3))' eio opcode 0x4A to 00 01 10 03 (1): a failed write after the first leaves metadata for an array that was not made
    drovan 'open DVN0 : container create volume ((0,3))' status opcode 0x4A to 00 01 10 03 (1): a failed write after the first leaves metadata for an array that was not made
    drovan 'open DVN0 : container delete 1 : container list' eio opcode 0x2A to 00 01 10 02 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    drovan 'open DVN0 : container delete 1 : container list' eio opcode 0x4A to 00 01 10 02 (1): the members' metadata is cleared before the adapter deletes the array: a failure between leaves the array over cleared members
    drovan 'open DVN0 : container delete 1 : container list' eio opcode 0x99 to 00 01 10 02 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    drovan 'open DVN0 : container delete 1 : container list' illegal24 opcode 0x4A to 00 01 10 02 (1): the members' metadata is cleared before the adapter deletes the array: a failure between leaves the array over cleared members
    drovan 'open DVN0 : container delete 1 : container list' illegal25 opcode 0x99 to 00 01 10 02 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    drovan 'open DVN0 : container delete 1 : container list' notready05 opcode 0x2A to 00 01 10 02 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    drovan 'open DVN0 : container delete 1 : container list' status opcode 0x2A to 00 01 10 02 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    drovan 'open DVN0 : container delete 1 : container list' status opcode 0x4A to 00 01 10 02 (1): the members' metadata is cleared before the adapter deletes the array: a failure between leaves the array over cleared members
    drovan 'open DVN0 : container delete 1 : container list' status opcode 0x99 to 00 01 10 02 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    free 'open DVN0 : container create stripe ((0,2,0),10G) (0,3,0) : container list' eio opcode 0x4C to 00 01 21 (1): a failed write after the first leaves metadata for an array that was not made
    free 'open DVN0 : container create stripe ((0,2,0),10G) (0,3,0) : container list' eio opcode 0x55 to 00 01 10 02 (1): a failed write after the first leaves metadata for an array that was not made
    free 'open DVN0 : container create stripe ((0,2,0),10G) (0,3,0) : container list' eio opcode 0x99 to 00 01 10 03 (1): a failed write after the first leaves metadata for an array that was not made
    free 'open DVN0 : container create stripe ((0,2,0),10G) (0,3,0) : container list' eio opcode 0xBC to 00 01 21 (1): a failed write after the first leaves metadata for an array that was not made
    free 'open DVN0 : container create stripe ((0,2,0),10G) (0,3,0) : container list' illegal24 opcode 0x55 to 00 01 10 02 (1): a failed write after the first leaves metadata for an array that was not made
    free 'open DVN0 : container create stripe ((0,2,0),10G) (0,3,0) : container list' illegal25 opcode 0xBC to 00 01 21 (1): a failed write after the first leaves metadata for an array that was not made
    free 'open DVN0 : container create stripe ((0,2,0),10G) (0,3,0) : container list' notready05 opcode 0x4C to 00 01 21 (1): a failed write after the first leaves metadata for an array that was not made
    free 'open DVN0 : container create stripe ((0,2,0),10G) (0,3,0) : container list' notready05 opcode 0x99 to 00 01 10 03 (1): a failed write after the first leaves metadata for an array that was not made
    free 'open DVN0 : container create stripe ((0,2,0),10G) (0,3,0) : container list' status opcode 0x4C to 00 01 21 (1): a failed write after the first leaves metadata for an array that was not made
    free 'open DVN0 : container create stripe ((0,2,0),10G) (0,3,0) : container list' status opcode 0x55 to 00 01 10 02 (1): a failed write after the first leaves metadata for an array that was not made
    free 'open DVN0 : container create stripe ((0,2,0),10G) (0,3,0) : container list' status opcode 0x99 to 00 01 10 03 (1): a failed write after the first leaves metadata for an array that was not made
    free 'open DVN0 : container create stripe ((0,2,0),10G) (0,3,0) : container list' status opcode 0xBC to 00 01 21 (1): a failed write after the first leaves metadata for an array that was not made
    free 'open DVN0 : container create volume ((0,2,0),10G) : container list' eio opcode 0x4A to 00 01 10 02 (1): a failed write after the first leaves metadata for an array that was not made
    free 'open DVN0 : container create volume ((0,2,0),10G) : container list' illegal24 opcode 0x4A to 00 01 10 02 (1): a failed write after the first leaves metadata for an array that was not made
    free 'open DVN0 : container create volume ((0,2,0),10G) : container list' status opcode 0x4A to 00 01 10 02 (1): a failed write after the first leaves metadata for an array that was not made
    label 'open DVN0 : container set label 0 Other : container list' eio opcode 0x98 to 00 01 10 00 (1): the first member is written before the next is read: a failure of a later read leaves the first relabelled
    label 'open DVN0 : container set label 0 Other : container list' eio opcode 0x98 to 00 01 10 01 (1): the first member is written before the next is read: a failure of a later read leaves the first relabelled
    label 'open DVN0 : container set label 0 Other : container list' eio opcode 0x99 to 00 01 10 00 (1): the first member is written before the next is read: a failure of a later read leaves the first relabelled
    label 'open DVN0 : container set label 0 Other : container list' eio opcode 0x99 to 00 01 10 01 (1): the first member is written before the next is read: a failure of a later read leaves the first relabelled
    label 'open DVN0 : container set label 0 Other : container list' eio opcode 0xA0 to 00 01 20 (1): the first member is written before the next is read: a failure of a later read leaves the first relabelled
    label 'open DVN0 : container set label 0 Other : container list' status opcode 0x98 to 00 01 10 00 (1): the first member is written before the next is read: a failure of a later read leaves the first relabelled
    label 'open DVN0 : container set label 0 Other : container list' status opcode 0x98 to 00 01 10 01 (1): the first member is written before the next is read: a failure of a later read leaves the first relabelled
    label 'open DVN0 : container set label 0 Other : container list' status opcode 0x99 to 00 01 10 00 (1): the first member is written before the next is read: a failure of a later read leaves the first relabelled
    label 'open DVN0 : container set label 0 Other : container list' status opcode 0x99 to 00 01 10 01 (1): the first member is written before the next is read: a failure of a later read leaves the first relabelled
    label 'open DVN0 : container set label 0 Other : container list' status opcode 0xA0 to 00 01 20 (1): the first member is written before the next is read: a failure of a later read leaves the first relabelled
    mirror 'open DVN0 : container delete 0 : container list' eio opcode 0x2A to 00 01 10 00 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    mirror 'open DVN0 : container delete 0 : container list' eio opcode 0x2A to 00 01 10 01 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    mirror 'open DVN0 : container delete 0 : container list' eio opcode 0x99 to 00 01 10 00 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    mirror 'open DVN0 : container delete 0 : container list' eio opcode 0x99 to 00 01 10 01 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    mirror 'open DVN0 : container delete 0 : container list' eio opcode 0xBB to 00 01 20 (1): the members' metadata is cleared before the adapter deletes the array: a failure between leaves the array over cleared members
    mirror 'open DVN0 : container delete 0 : container list' illegal24 opcode 0x99 to 00 01 10 01 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    mirror 'open DVN0 : container delete 0 : container list' illegal25 opcode 0x2A to 00 01 10 01 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    mirror 'open DVN0 : container delete 0 : container list' illegal25 opcode 0x99 to 00 01 10 00 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    mirror 'open DVN0 : container delete 0 : container list' notready05 opcode 0x2A to 00 01 10 00 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    mirror 'open DVN0 : container delete 0 : container list' notready05 opcode 0xBB to 00 01 20 (1): the members' metadata is cleared before the adapter deletes the array: a failure between leaves the array over cleared members
    mirror 'open DVN0 : container delete 0 : container list' status opcode 0x2A to 00 01 10 00 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    mirror 'open DVN0 : container delete 0 : container list' status opcode 0x2A to 00 01 10 01 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    mirror 'open DVN0 : container delete 0 : container list' status opcode 0x99 to 00 01 10 00 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    mirror 'open DVN0 : container delete 0 : container list' status opcode 0x99 to 00 01 10 01 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    mirror 'open DVN0 : container delete 0 : container list' status opcode 0xBB to 00 01 20 (1): the members' metadata is cleared before the adapter deletes the array: a failure between leaves the array over cleared members
    pair 'open DVN0 : container delete 0 : controller list' eio opcode 0x2A to 00 01 10 00 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    pair 'open DVN0 : container delete 0 : controller list' eio opcode 0x2A to 00 01 10 01 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    pair 'open DVN0 : container delete 0 : controller list' eio opcode 0x99 to 00 01 10 00 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    pair 'open DVN0 : container delete 0 : controller list' eio opcode 0x99 to 00 01 10 01 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    pair 'open DVN0 : container delete 0 : controller list' eio opcode 0xBB to 00 01 20 (1): the members' metadata is cleared before the adapter deletes the array: a failure between leaves the array over cleared members
    pair 'open DVN0 : container delete 0 : controller list' illegal24 opcode 0x99 to 00 01 10 01 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    pair 'open DVN0 : container delete 0 : controller list' illegal25 opcode 0x2A to 00 01 10 01 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    pair 'open DVN0 : container delete 0 : controller list' illegal25 opcode 0x99 to 00 01 10 00 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    pair 'open DVN0 : container delete 0 : controller list' notready05 opcode 0x2A to 00 01 10 00 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    pair 'open DVN0 : container delete 0 : controller list' notready05 opcode 0xBB to 00 01 20 (1): the members' metadata is cleared before the adapter deletes the array: a failure between leaves the array over cleared members
    pair 'open DVN0 : container delete 0 : controller list' status opcode 0x2A to 00 01 10 00 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    pair 'open DVN0 : container delete 0 : controller list' status opcode 0x2A to 00 01 10 01 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    pair 'open DVN0 : container delete 0 : controller list' status opcode 0x99 to 00 01 10 00 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    pair 'open DVN0 : container delete 0 : controller list' status opcode 0x99 to 00 01 10 01 (1): a member whose wipe (its metadata, its first sector) fails keeps what it held: the adapter deletes the array all the same, and the delete names that member beside the wipe's failure
    pair 'open DVN0 : container delete 0 : controller list' status opcode 0xBB to 00 01 20 (1): the members' metadata is cleared before the adapter deletes the array: a failure between leaves the array over cleared members

Two Drovan adapters, DVN0 with a mirror and a single-drive volume, DVN1
with a single-drive volume of its own. Every request to DVN1 is failed
while the rows act on DVN0 alone: an adapter's tree is whole or not of its
own, so each faulted run must print what the fault-free run prints and
leave DVN0 as it leaves it, never an error.

  $ cat > two.json <<'JSON'
  > {"host": {"time": 1000000000, "clock": "held"},
  >  "drovan": {"adapters": [
  >   {"driver": "moskev", "host": 2,
  >    "channels": [{"type": "sata", "ports": 4, "devices": [
  >      {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000}, {"id": 2, "capacity": 1000000}]}],
  >    "arrays": [{"raid": "raid1", "unique_id": 77, "name": "mirror",
  >      "members": [{"channel": 0, "id": 0, "blocks": 500000}, {"channel": 0, "id": 1, "blocks": 500000}]},
  >     {"raid": "single", "unique_id": 78, "name": "single",
  >      "members": [{"channel": 0, "id": 2, "blocks": 500000}]}]},
  >   {"driver": "moskev", "host": 3,
  >    "channels": [{"type": "sata", "ports": 2, "devices": [{"id": 0, "capacity": 1000000}]}],
  >    "arrays": [{"raid": "single", "unique_id": 79, "name": "other",
  >      "members": [{"channel": 0, "id": 0, "blocks": 500000}]}]}]}}
  > JSON
  $ cat > two.table <<'EOF'
  > machine two two.json
  > read 'open DVN0 : container list /full'
  > sequence 'open DVN0 : container delete 1 : container list'
  > EOF
  $ sweep --trace-line '^ubo-emu: drovan host 3 (?P<name>opcode 0x[0-9A-F]{2} to [0-9A-F ]+?) main -> ' \
  >   --prepare 'open DVN0 : close' --faults-at drovan.adapters.1.faults \
  >   --state-ignore drovan.adapters.0.events --state-ignore drovan.adapters.1.events \
  >   --fault 'eio={"type": "ioctl", "errno": "EIO", "thread": "main"}' \
  >   --fault 'status={"type": "status", "status": 2, "key": 4, "asc": 68, "thread": "main"}' \
  >   --unchanged 'eio=.' --unchanged 'status=.' \
  >   two.table
  machine two
    command                                           kind   requests reported unchanged excepted known faulty
    'open DVN0 : container list /full'                eio          12        0        12        0     0      0
                                                      status       12        0        12        0     0      0
    'open DVN0 : container delete 1 : container list' eio          12        0        12        0     0      0
                                                      status       12        0        12        0     0      0
