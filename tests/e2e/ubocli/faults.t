Every fault the emulator can inject on a family-B adapter and on a Drovan
adapter, met by the commands that reach it. Each row is one fresh run of
the program in one-shot mode on the same machine with one fault added: the
exit status (1 after one-shot commands, whatever they did: a crash would
show, and a run that takes more than a minute is stopped with 124), the
first error line the run printed (else, after "|", the first line the last
command printed), and CHANGED when the machine differs afterwards (fault
counters aside).

  $ export UBO_EMU_ROOT="$PWD/root"
  $ table() { "${PYTHON:-python3}" "$TESTDIR/fault_table.py" ubo "$@"; }

The machine: a mirror on two disks with a scrub running.

  $ cat > machine.json <<'JSON'
  > {"ubo": {"adapters": [{"host": 0,
  >   "disks": [{"bus": 0, "target": 0, "capacity": 204928},
  >             {"bus": 0, "target": 1, "capacity": 204928}],
  >   "containers": [{"number": 1, "type": "mirror",
  >                   "members": [{"disk": 0, "size": 1000}, {"disk": 1, "size": 1000}]}],
  >   "tasks": [{"id": 7, "job": "mirror_scrub", "container": 1, "done": 30, "step": 0}]}]}}
  > JSON

The adapter's answer to the container command a command sends: a bad
status word, the echo of another command, and a reply that does not say it
comes in pieces although the result is longer than one reply. The
container record has an older form that the library asks for when the
adapter refuses the newer one, so the list and the disk number survive a
refused record; a list whose partition table cannot be read fails with
the reason rather than looking empty. The cache statistics are printed from whatever came back
(their status is not examined), the test bench's list reports nothing,
and setdead and taskcount do not examine the adapter's reply code. A fault
that spoils the answer of a command the adapter carried out leaves its
change (CHANGED); the program still reports the failure where it reads
the answer.

  $ cat > reply-faults <<'EOF'
  > status    {"type": "reply", "status": 5}
  > echo      {"type": "reply", "echo": 999}
  > onephase  {"type": "reply", "reply": 1}
  > EOF
  $ cat > reply-commands <<'EOF'
  > {"code":178} open ubo0 : container list
  > {"code":178} open ubo0 : container list 1
  > {"code":2}   open ubo0 : container list
  > {"code":178} open ubo0 : config diskadmin 1
  > {"code":72}  open ubo0 : config setdead 1 0
  > {"code":70}  open ubo0 : config taskcount
  > {"code":112} open ubo0 : config showcache
  > {"code":112} open ubo0 : controller details
  > {"code":153} open ubo0 : clitest list
  > EOF
  $ table machine.json reply-faults reply-commands
  status    open ubo0 : container list         1 | Num          Total  Oth Chunk          S
  status    open ubo0 : container list 1       1 | Num          Total  Oth Chunk          S
  status    open ubo0 : container list         1 Command Error: <The container-specific packet that was sent to the controller has a bad status.>
  status    open ubo0 : config diskadmin 1     1 | No Disk Administrator number
  status    open ubo0 : config setdead 1 0     1 Command Error: <The container-specific packet that was sent to the controller has a bad status.> CHANGED
  status    open ubo0 : config taskcount       1 Command Error: <The container-specific packet that was sent to the controller has a bad status.>
  status    open ubo0 : config showcache       1 | Global
  status    open ubo0 : controller details     1 | Controller Information
  status    open ubo0 : clitest list           1 | Containers Found : 
  echo      open ubo0 : container list         1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : container list 1       1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : container list         1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : config diskadmin 1     1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : config setdead 1 0     1 Command Error: <The container-specific packet had an invalid response from the controller.> CHANGED
  echo      open ubo0 : config taskcount       1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : config showcache       1 | Received wrong response, aborting comman
  echo      open ubo0 : controller details     1 | Controller Information
  echo      open ubo0 : clitest list           1 | Containers Found : 
  onephase  open ubo0 : container list         1 Command Error: <The multipacket container command came back with a length that was too big.>
  onephase  open ubo0 : container list 1       1 Command Error: <The multipacket container command came back with a length that was too big.>
  onephase  open ubo0 : container list         1 | Num          Total  Oth Chunk          S
  onephase  open ubo0 : config diskadmin 1     1 Command Error: <The multipacket container command came back with a length that was too big.>
  onephase  open ubo0 : config setdead 1 0     1 CHANGED
  onephase  open ubo0 : config taskcount       1 | CT_CREATE_ONE         0
  onephase  open ubo0 : config showcache       1 Error: count larger then packet size fcount:0 tcount:6060
  onephase  open ubo0 : controller details     1 | Controller Information
  onephase  open ubo0 : clitest list           1 | Containers Found : 

A transfer in pieces whose stop does not end with the stop code: the
caller gets the stop's reply as the command's answer. For the container
record that answer (code 0, an empty record) is the adapter's answer for a
container that does not exist; the list then looks for what the drives
still hold of such a container, and the partition table, which comes in
pieces too, cannot be read:

  $ cat > stop-faults <<'EOF'
  > stop      {"type": "reply", "code": 84, "reply": 0}
  > EOF
  $ cat > stop-commands <<'EOF'
  > {} open ubo0 : container list
  > {} open ubo0 : config showcache
  > {} open ubo0 : controller details
  > EOF
  $ table machine.json stop-faults stop-commands
  stop      open ubo0 : container list         1 Command Error: <The container command to get a partition table entry failed.>
  stop      open ubo0 : config showcache       1 | Global
  stop      open ubo0 : controller details     1 | Controller Information

The driver: every request to the adapter fails with an errno (the adapter
list and the open end with that error: the adapter is there), or the
adapter's node cannot be opened (it is not there); the pass-through of SCSI
commands to a drive fails; the driver refuses every read of the adapter's
event queue (EIO, ENODEV): the thread that waits for the adapter's events
polls on while the program goes on without them, and clitest event reports
the refusal, where an empty queue (EAGAIN) has no events:

  $ cat > driver-faults <<'EOF'
  > eio       {"type": "errno", "errno": "EIO", "code": 270344}
  > enodev    {"type": "errno", "errno": "ENODEV", "code": 270344}
  > node      {"type": "open"}
  > EOF
  $ cat > driver-commands <<'EOF'
  > {} controller list
  > {} open ubo0
  > EOF
  $ table machine.json driver-faults driver-commands
  eio       controller list                    1 Command Error: <The driver could not execute the requested IOCTL SENDFIB,   5=Input/output error.>
  eio       open ubo0                          1 Command Error: <The driver could not execute the requested IOCTL SENDFIB,   5=Input/output error.>
  enodev    controller list                    1 Command Error: <The driver could not execute the requested IOCTL SENDFIB,  19=No such device.>
  enodev    open ubo0                          1 Command Error: <The driver could not execute the requested IOCTL SENDFIB,  19=No such device.>
  node      controller list                    1 Command Error: <The requested controller does not exist.>
  node      open ubo0                          1 Command Error: <The requested controller does not exist.>
  $ cat > srb-faults <<'EOF'
  > srb       {"type": "errno", "errno": "EIO", "code": 270412}
  > EOF
  $ cat > srb-commands <<'EOF'
  > {} open ubo0 : clitest diskselftestshort 0
  > {} open ubo0 : clitest passthru
  > EOF
  $ table machine.json srb-faults srb-commands
  srb       open ubo0 : clitest diskselftestshort 0 1 Command Error: <The driver could not execute the requested IOCTL ORVCTL_SEND_RAW_SRB,   5=Input/output error.>
  srb       open ubo0 : clitest passthru       1 Command Error: <The driver could not execute the requested IOCTL ORVCTL_SEND_RAW_SRB,   5=Input/output error.>
  $ cat > event-faults <<'EOF'
  > events    {"type": "errno", "errno": "EIO", "code": 270548}
  > gone      {"type": "errno", "errno": "ENODEV", "code": 270548}
  > empty     {"type": "errno", "errno": "EAGAIN", "code": 270548}
  > EOF
  $ cat > event-commands <<'EOF'
  > {} open ubo0 : task list
  > {} open ubo0 : container list
  > {} open ubo0 : clitest event
  > EOF
  $ table machine.json event-faults event-commands
  events    open ubo0 : task list              1 | Controller Tasks
  events    open ubo0 : container list         1 | Num          Total  Oth Chunk          S
  events    open ubo0 : clitest event          1 Command Error: <The driver could not execute the requested IOCTL GET_NEXT_ADAPTER_FIB,   5=Input/output error.>
  gone      open ubo0 : task list              1 | Controller Tasks
  gone      open ubo0 : container list         1 | Num          Total  Oth Chunk          S
  gone      open ubo0 : clitest event          1 Command Error: <The driver could not execute the requested IOCTL GET_NEXT_ADAPTER_FIB,  19=No such device.>
  empty     open ubo0 : task list              1 | Controller Tasks
  empty     open ubo0 : container list         1 | Num          Total  Oth Chunk          S
  empty     open ubo0 : clitest event          1 | No Events

Waits that run out: an adapter that goes on reporting its pause after the
release, longer than the two minutes a resume waits for it (a rescan
pauses and resumes), and a verification that goes on after its stop,
longer than the fifty seconds the stop waits. Neither is done, and the
command says so; a verification that stops is stopped (CHANGED):

  $ cat > wait.json <<'JSON'
  > {"ubo": {"adapters": [{"host": 0, "info": {"type": 10, "board_oem": 3, "features": "0x905"},
  >   "disks": [{"bus": 0, "target": 0}, {"bus": 0, "target": 1}],
  >   "containers": [{"number": 1, "type": "mirror",
  >                   "members": [{"disk": 0, "size": 1000}, {"disk": 1, "size": 1000}]}]}]}}
  > JSON
  $ cat > wait-faults <<'EOF'
  > verify    {"tasks": [{"id": 8, "job": "container_verify"}]}
  > release   {"info": {"release_delay_ms": 200000}}
  > stubborn  {"tasks": [{"id": 8, "job": "container_verify", "stubborn": true}]}
  > EOF
  $ cat > wait-commands <<'EOF'
  > {} open ubo0 : controller resume_io : container list
  > {} open ubo0 : controller rescan
  > {} open ubo0 : controller set container_verify /verify_enabled=FALSE
  > EOF
  $ table wait.json wait-faults wait-commands
  verify    open ubo0 : controller resume_io : container list 1 | Num          Total  Oth Stripe           CHANGED
  verify    open ubo0 : controller rescan      1 CHANGED
  verify    open ubo0 : controller set container_verify /verify_enabled=FALSE 1 CHANGED
  release   open ubo0 : controller resume_io : container list 1 Command Error: <The call to release the controller I/O pause failed.> CHANGED
  release   open ubo0 : controller rescan      1 Command Error: <The call to release the controller I/O pause failed.> CHANGED
  release   open ubo0 : controller set container_verify /verify_enabled=FALSE 1 Command Error: <The container verify task failed to stop because it was not running.>
  stubborn  open ubo0 : controller resume_io : container list 1 | Num          Total  Oth Stripe           CHANGED
  stubborn  open ubo0 : controller rescan      1 CHANGED
  stubborn  open ubo0 : controller set container_verify /verify_enabled=FALSE 1 Command Error: <General failure: The requested function failed.> CHANGED

The adapter's state: paused (its I/O held), which refuses the open, or in
maintenance mode, which every command announces before it goes on:

  $ cat > state-faults <<'EOF'
  > paused    {"info": {"paused": true}}
  > maint     {"info": {"cluster_flag": 1}}
  > EOF
  $ cat > state-commands <<'EOF'
  > {} open ubo0 : container list
  > {} open ubo0 : task list
  > {} open ubo0 : config setdead 1 0
  > EOF
  $ table machine.json state-faults state-commands
  paused    open ubo0 : container list         1 Command Error: <The controller cannot be opened because it is paused.  Please wait until the controller resumes operation.>
  paused    open ubo0 : task list              1 Command Error: <The controller cannot be opened because it is paused.  Please wait until the controller resumes operation.>
  paused    open ubo0 : config setdead 1 0     1 Command Error: <The controller cannot be opened because it is paused.  Please wait until the controller resumes operation.>
  maint     open ubo0 : container list         1 | ************* Adapter In Maintenance Mod
  maint     open ubo0 : task list              1 | ************* Adapter In Maintenance Mod
  maint     open ubo0 : config setdead 1 0     1 | ************* Adapter In Maintenance Mod CHANGED

A drive the adapter cannot reach any more, under a member of the mirror:

  $ cat > missing.json <<'JSON'
  > {"ubo": {"adapters": [{"host": 0,
  >   "disks": [{"bus": 0, "target": 0, "capacity": 204928}],
  >   "missing_disks": [{"target": 1}],
  >   "containers": [{"number": 1, "type": "mirror",
  >                   "members": [{"disk": 0, "size": 1000}, {"missing_disk": 0, "size": 1000}]}]}]}}
  > JSON
  $ cat > missing-faults <<'EOF'
  > missing   {"info": {}}
  > EOF
  $ cat > missing-commands <<'EOF'
  > {} open ubo0 : container list
  > {} open ubo0 : clitest partitionList 1
  > {} open ubo0 : config diskadmin 1
  > EOF
  $ table missing.json missing-faults missing-commands
  missing   open ubo0 : container list         1 | Num          Total  Oth Chunk          S
  missing   open ubo0 : clitest partitionList 1 1 | Bus : 0 ID : 0 LUN : 0
  missing   open ubo0 : config diskadmin 1     1 | No Disk Administrator number

The commands that change containers, on a machine with a mirror (1), a
volume (2), a free disk (target 3) and a spare of the mirror (target 4). Each
command meets a fault twice: on the container record every command reads
first, before it changes anything, and on the container command that makes
the change. A refused record is read again in its older form, so a bad
status there goes unnoticed and the command does its work; a free space
whose disk's partition table cannot be read is not reported as missing room.
A spoilt answer to the change itself is a failure the program reports,
although the adapter made the change:

  $ cat > containers.json <<'JSON'
  > {"ubo": {"adapters": [{"host": 0,
  >   "disks": [{"bus": 0, "target": 0, "capacity": 204928},
  >             {"bus": 0, "target": 1, "capacity": 204928},
  >             {"bus": 0, "target": 2, "capacity": 204928},
  >             {"bus": 0, "target": 3, "capacity": 204928},
  >             {"bus": 0, "target": 4, "capacity": 204928, "failover": 1}],
  >   "containers": [{"number": 1, "type": "mirror",
  >                   "members": [{"disk": 0, "start": 128, "size": 1000},
  >                               {"disk": 1, "start": 128, "size": 1000}]},
  >                  {"number": 2, "type": "volume",
  >                   "members": [{"disk": 2, "start": 128, "size": 1000}]}]}]}}
  > JSON
  $ cat > change-commands <<'EOF'
  > {"code":198} open ubo0 : container create volume (3,52428800)
  > {"code":179} open ubo0 : container create volume (3,52428800)
  > {"code":178} open ubo0 : container delete 2
  > {"code":17}  open ubo0 : container delete 2
  > {"code":178} open ubo0 : container set label 2 Foo
  > {"code":131} open ubo0 : container set label 2 Foo
  > {"code":178} open ubo0 : container set cache 2
  > {"code":111} open ubo0 : container set cache 2
  > {"code":178} open ubo0 : container scrub 1
  > {"code":61}  open ubo0 : container scrub 1
  > {"code":178} open ubo0 : container clear 2
  > {"code":59}  open ubo0 : container clear 2
  > {"code":178} open ubo0 : container move 2 5
  > {"code":21}  open ubo0 : container move 2 5
  > {"code":178} open ubo0 : container reconfigure 2 3
  > {"code":109} open ubo0 : container reconfigure 2 3
  > {"code":178} open ubo0 : container set failover 1 3
  > {"code":41}  open ubo0 : container set failover 1 3
  > {"code":178} open ubo0 : container remove failover 1 4
  > {"code":42}  open ubo0 : container remove failover 1 4
  > EOF
  $ table containers.json reply-faults change-commands
  status    open ubo0 : container create volume (3,52428800) 1 Command Error: <The container-specific packet that was sent to the controller has a bad status.>
  status    open ubo0 : container create volume (3,52428800) 1 Command Error: <The controller was unable to create the requested container.> CHANGED
  status    open ubo0 : container delete 2     1 CHANGED
  status    open ubo0 : container delete 2     1 Command Error: <The container-specific packet that was sent to the controller has a bad status.> CHANGED
  status    open ubo0 : container set label 2 Foo 1 CHANGED
  status    open ubo0 : container set label 2 Foo 1 Command Error: <The container-specific packet that was sent to the controller has a bad status.> CHANGED
  status    open ubo0 : container set cache 2  1 CHANGED
  status    open ubo0 : container set cache 2  1 Command Error: <The container-specific packet that was sent to the controller has a bad status.> CHANGED
  status    open ubo0 : container scrub 1      1 CHANGED
  status    open ubo0 : container scrub 1      1 Command Error: <The container-specific packet that was sent to the controller has a bad status.> CHANGED
  status    open ubo0 : container clear 2      1 CHANGED
  status    open ubo0 : container clear 2      1 Command Error: <The container-specific packet that was sent to the controller has a bad status.>
  status    open ubo0 : container move 2 5     1 CHANGED
  status    open ubo0 : container move 2 5     1 Command Error: <The container-specific packet that was sent to the controller has a bad status.> CHANGED
  status    open ubo0 : container reconfigure 2 3 1 CHANGED
  status    open ubo0 : container reconfigure 2 3 1 Command Error: <The container-specific packet that was sent to the controller has a bad status.> CHANGED
  status    open ubo0 : container set failover 1 3 1 CHANGED
  status    open ubo0 : container set failover 1 3 1 Command Error: <The container-specific packet that was sent to the controller has a bad status.>
  status    open ubo0 : container remove failover 1 4 1 CHANGED
  status    open ubo0 : container remove failover 1 4 1 Command Error: <The container-specific packet that was sent to the controller has a bad status.> CHANGED
  echo      open ubo0 : container create volume (3,52428800) 1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : container create volume (3,52428800) 1 Command Error: <The controller was unable to create the requested container.> CHANGED
  echo      open ubo0 : container delete 2     1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : container delete 2     1 Command Error: <The container-specific packet had an invalid response from the controller.> CHANGED
  echo      open ubo0 : container set label 2 Foo 1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : container set label 2 Foo 1 Command Error: <The container-specific packet had an invalid response from the controller.> CHANGED
  echo      open ubo0 : container set cache 2  1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : container set cache 2  1 Command Error: <The container-specific packet had an invalid response from the controller.> CHANGED
  echo      open ubo0 : container scrub 1      1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : container scrub 1      1 Command Error: <The container-specific packet had an invalid response from the controller.> CHANGED
  echo      open ubo0 : container clear 2      1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : container clear 2      1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : container move 2 5     1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : container move 2 5     1 Command Error: <The container-specific packet had an invalid response from the controller.> CHANGED
  echo      open ubo0 : container reconfigure 2 3 1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : container reconfigure 2 3 1 Command Error: <The container-specific packet had an invalid response from the controller.> CHANGED
  echo      open ubo0 : container set failover 1 3 1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : container set failover 1 3 1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : container remove failover 1 4 1 Command Error: <The container-specific packet had an invalid response from the controller.>
  echo      open ubo0 : container remove failover 1 4 1 Command Error: <The container-specific packet had an invalid response from the controller.> CHANGED
  onephase  open ubo0 : container create volume (3,52428800) 1 Command Error: <The multipacket container command came back with a length that was too big.>
  onephase  open ubo0 : container create volume (3,52428800) 1 Command Error: <The controller was unable to create the requested container.> CHANGED
  onephase  open ubo0 : container delete 2     1 Command Error: <The multipacket container command came back with a length that was too big.>
  onephase  open ubo0 : container delete 2     1 Command Error: <The controller was not successful in destroying the container.> CHANGED
  onephase  open ubo0 : container set label 2 Foo 1 Command Error: <The multipacket container command came back with a length that was too big.>
  onephase  open ubo0 : container set label 2 Foo 1 Command Error: <The call to set the container label on the controller failed.> CHANGED
  onephase  open ubo0 : container set cache 2  1 Command Error: <The multipacket container command came back with a length that was too big.>
  onephase  open ubo0 : container set cache 2  1 Command Error: <The container set cache operation failed.> CHANGED
  onephase  open ubo0 : container scrub 1      1 Command Error: <The multipacket container command came back with a length that was too big.>
  onephase  open ubo0 : container scrub 1      1 Command Error: <The redundant container's scrub (consistency check) could not be started.> CHANGED
  onephase  open ubo0 : container clear 2      1 Command Error: <The multipacket container command came back with a length that was too big.>
  onephase  open ubo0 : container clear 2      1 Command Error: <The operation to clear the container failed.>
  onephase  open ubo0 : container move 2 5     1 Command Error: <The multipacket container command came back with a length that was too big.>
  onephase  open ubo0 : container move 2 5     1 Command Error: <The controller was not successful in renaming the container.> CHANGED
  onephase  open ubo0 : container reconfigure 2 3 1 Command Error: <The multipacket container command came back with a length that was too big.>
  onephase  open ubo0 : container reconfigure 2 3 1 Command Error: <The reconfigure operation failed.> CHANGED
  onephase  open ubo0 : container set failover 1 3 1 Command Error: <The multipacket container command came back with a length that was too big.>
  onephase  open ubo0 : container set failover 1 3 1 Command Error: <The controller was not able to assign the requested spare (failover space).>
  onephase  open ubo0 : container remove failover 1 4 1 Command Error: <The multipacket container command came back with a length that was too big.>
  onephase  open ubo0 : container remove failover 1 4 1 Command Error: <The controller was not able to assign the requested spare (failover space).> CHANGED

The same commands under the faults that strike before they change
anything: a transfer in pieces that ends without the stop code (the first
one a command reads), another process holding the adapter for read-write
access, a paused adapter, a clustered adapter (refused unless the program
is started with clusterforall) and an adapter in maintenance mode. Without
a fault every command changes the machine:

  $ cat > before-faults <<'EOF'
  > none      {"info": {}}
  > stop      {"type": "reply", "code": 84, "reply": 0}
  > held      {"held": "fcntl", "file": ".ubo0lock"}
  > paused    {"info": {"paused": true}}
  > clustered {"info": {"cluster_mode": 1}}
  > cluster   {"info": {"cluster_mode": 1}, "options": ["clusterforall"]}
  > maint     {"info": {"cluster_flag": 1}}
  > EOF
  $ grep '^{"code":1[79]8}' change-commands | sed 's/^{[^}]*} */{} /' > commands
  $ table containers.json before-faults commands
  none      open ubo0 : container create volume (3,52428800) 1 | Container 0 created at /dev/sda CHANGED
  none      open ubo0 : container delete 2     1 CHANGED
  none      open ubo0 : container set label 2 Foo 1 CHANGED
  none      open ubo0 : container set cache 2  1 CHANGED
  none      open ubo0 : container scrub 1      1 CHANGED
  none      open ubo0 : container clear 2      1 CHANGED
  none      open ubo0 : container move 2 5     1 CHANGED
  none      open ubo0 : container reconfigure 2 3 1 CHANGED
  none      open ubo0 : container set failover 1 3 1 CHANGED
  none      open ubo0 : container remove failover 1 4 1 CHANGED
  stop      open ubo0 : container create volume (3,52428800) 1 Command Error: <The container command to get a partition table entry failed.>
  stop      open ubo0 : container delete 2     1 Command Error: <The container command to get a partition table entry failed.>
  stop      open ubo0 : container set label 2 Foo 1 Command Error: <The specified container was not found.>
  stop      open ubo0 : container set cache 2  1 Command Error: <The specified container was not found.>
  stop      open ubo0 : container scrub 1      1 Command Error: <The specified container was not found.>
  stop      open ubo0 : container clear 2      1 Command Error: <The specified container was not found.>
  stop      open ubo0 : container move 2 5     1 Command Error: <The specified container was not found.>
  stop      open ubo0 : container reconfigure 2 3 1 Command Error: <The container command to get a partition table entry failed.>
  stop      open ubo0 : container set failover 1 3 1 Command Error: <The specified container was not found.>
  stop      open ubo0 : container remove failover 1 4 1 Command Error: <The specified container was not found.>
  held      open ubo0 : container create volume (3,52428800) 1 Command Error: <Another application has opened this controller for read-write access.>
  held      open ubo0 : container delete 2     1 Command Error: <Another application has opened this controller for read-write access.>
  held      open ubo0 : container set label 2 Foo 1 Command Error: <Another application has opened this controller for read-write access.>
  held      open ubo0 : container set cache 2  1 Command Error: <Another application has opened this controller for read-write access.>
  held      open ubo0 : container scrub 1      1 Command Error: <Another application has opened this controller for read-write access.>
  held      open ubo0 : container clear 2      1 Command Error: <Another application has opened this controller for read-write access.>
  held      open ubo0 : container move 2 5     1 Command Error: <Another application has opened this controller for read-write access.>
  held      open ubo0 : container reconfigure 2 3 1 Command Error: <Another application has opened this controller for read-write access.>
  held      open ubo0 : container set failover 1 3 1 Command Error: <Another application has opened this controller for read-write access.>
  held      open ubo0 : container remove failover 1 4 1 Command Error: <Another application has opened this controller for read-write access.>
  paused    open ubo0 : container create volume (3,52428800) 1 Command Error: <The controller cannot be opened because it is paused.  Please wait until the controller resumes operation.>
  paused    open ubo0 : container delete 2     1 Command Error: <The controller cannot be opened because it is paused.  Please wait until the controller resumes operation.>
  paused    open ubo0 : container set label 2 Foo 1 Command Error: <The controller cannot be opened because it is paused.  Please wait until the controller resumes operation.>
  paused    open ubo0 : container set cache 2  1 Command Error: <The controller cannot be opened because it is paused.  Please wait until the controller resumes operation.>
  paused    open ubo0 : container scrub 1      1 Command Error: <The controller cannot be opened because it is paused.  Please wait until the controller resumes operation.>
  paused    open ubo0 : container clear 2      1 Command Error: <The controller cannot be opened because it is paused.  Please wait until the controller resumes operation.>
  paused    open ubo0 : container move 2 5     1 Command Error: <The controller cannot be opened because it is paused.  Please wait until the controller resumes operation.>
  paused    open ubo0 : container reconfigure 2 3 1 Command Error: <The controller cannot be opened because it is paused.  Please wait until the controller resumes operation.>
  paused    open ubo0 : container set failover 1 3 1 Command Error: <The controller cannot be opened because it is paused.  Please wait until the controller resumes operation.>
  paused    open ubo0 : container remove failover 1 4 1 Command Error: <The controller cannot be opened because it is paused.  Please wait until the controller resumes operation.>
  clustered open ubo0 : container create volume (3,52428800) 1 Command Error: <Clustering is not supported, please shutdown the system and disable clustering channels via BIOS.>
  clustered open ubo0 : container delete 2     1 Command Error: <Clustering is not supported, please shutdown the system and disable clustering channels via BIOS.>
  clustered open ubo0 : container set label 2 Foo 1 Command Error: <Clustering is not supported, please shutdown the system and disable clustering channels via BIOS.>
  clustered open ubo0 : container set cache 2  1 Command Error: <Clustering is not supported, please shutdown the system and disable clustering channels via BIOS.>
  clustered open ubo0 : container scrub 1      1 Command Error: <Clustering is not supported, please shutdown the system and disable clustering channels via BIOS.>
  clustered open ubo0 : container clear 2      1 Command Error: <Clustering is not supported, please shutdown the system and disable clustering channels via BIOS.>
  clustered open ubo0 : container move 2 5     1 Command Error: <Clustering is not supported, please shutdown the system and disable clustering channels via BIOS.>
  clustered open ubo0 : container reconfigure 2 3 1 Command Error: <Clustering is not supported, please shutdown the system and disable clustering channels via BIOS.>
  clustered open ubo0 : container set failover 1 3 1 Command Error: <Clustering is not supported, please shutdown the system and disable clustering channels via BIOS.>
  clustered open ubo0 : container remove failover 1 4 1 Command Error: <Clustering is not supported, please shutdown the system and disable clustering channels via BIOS.>
  cluster   open ubo0 : container create volume (3,52428800) 1 | Container 0 created at /dev/sda CHANGED
  cluster   open ubo0 : container delete 2     1 CHANGED
  cluster   open ubo0 : container set label 2 Foo 1 CHANGED
  cluster   open ubo0 : container set cache 2  1 CHANGED
  cluster   open ubo0 : container scrub 1      1 CHANGED
  cluster   open ubo0 : container clear 2      1 CHANGED
  cluster   open ubo0 : container move 2 5     1 CHANGED
  cluster   open ubo0 : container reconfigure 2 3 1 CHANGED
  cluster   open ubo0 : container set failover 1 3 1 CHANGED
  cluster   open ubo0 : container remove failover 1 4 1 CHANGED
  maint     open ubo0 : container create volume (3,52428800) 1 | ************* Adapter In Maintenance Mod CHANGED
  maint     open ubo0 : container delete 2     1 | ************* Adapter In Maintenance Mod CHANGED
  maint     open ubo0 : container set label 2 Foo 1 | ************* Adapter In Maintenance Mod CHANGED
  maint     open ubo0 : container set cache 2  1 | ************* Adapter In Maintenance Mod CHANGED
  maint     open ubo0 : container scrub 1      1 | ************* Adapter In Maintenance Mod CHANGED
  maint     open ubo0 : container clear 2      1 | ************* Adapter In Maintenance Mod CHANGED
  maint     open ubo0 : container move 2 5     1 | ************* Adapter In Maintenance Mod CHANGED
  maint     open ubo0 : container reconfigure 2 3 1 | ************* Adapter In Maintenance Mod CHANGED
  maint     open ubo0 : container set failover 1 3 1 | ************* Adapter In Maintenance Mod CHANGED
  maint     open ubo0 : container remove failover 1 4 1 | ************* Adapter In Maintenance Mod CHANGED

The container commands when a drive is missing under a member of the
mirror: the commands that name the missing drive do not find it, a scrub
of the mirror is refused, and the others do their work:

  $ "${PYTHON:-python3}" - <<'PY'
  > import json
  > d = json.load(open("containers.json"))
  > a = d["ubo"]["adapters"][0]
  > del a["disks"][1]
  > a["missing_disks"] = [{"target": 1}]
  > a["containers"][0]["members"][1] = {"missing_disk": 0, "size": 1000}
  > a["containers"][1]["members"][0]["disk"] = 1
  > json.dump(d, open("missing-containers.json", "w"))
  > PY
  $ cat > missing-commands <<'EOF'
  > {} open ubo0 : container create mirror 2 1
  > {} open ubo0 : container create volume (1,52428800)
  > {} open ubo0 : container delete 1
  > {} open ubo0 : container set label 1 Foo
  > {} open ubo0 : container set cache 1
  > {} open ubo0 : container scrub 1
  > {} open ubo0 : container clear 1
  > {} open ubo0 : container move 1 5
  > {} open ubo0 : container reconfigure 2 1
  > {} open ubo0 : container set failover 1 1
  > {} open ubo0 : container set failover 1 3
  > {} open ubo0 : container remove failover 1 4
  > EOF
  $ table missing-containers.json missing-faults missing-commands
  missing   open ubo0 : container create mirror 2 1 1 Command Error: <512,000  bytes cannot be found on device (BUS=0,ID=1,LUN=0)>
  missing   open ubo0 : container create volume (1,52428800) 1 Command Error: <52,428,800  bytes cannot be found on device (BUS=0,ID=1,LUN=0)>
  missing   open ubo0 : container delete 1     1 CHANGED
  missing   open ubo0 : container set label 1 Foo 1 CHANGED
  missing   open ubo0 : container set cache 1  1 CHANGED
  missing   open ubo0 : container scrub 1      1 Command Error: <The controller was unable to perform a scrub (consistency check) operation on the container because one or more of the container's partitions failed.  >
  missing   open ubo0 : container clear 1      1 CHANGED
  missing   open ubo0 : container move 1 5     1 CHANGED
  missing   open ubo0 : container reconfigure 2 1 1 Command Error: <The specified device was not found.>
  missing   open ubo0 : container set failover 1 1 1 Command Error: <The specified device was not found.>
  missing   open ubo0 : container set failover 1 3 1 CHANGED
  missing   open ubo0 : container remove failover 1 4 1 CHANGED

The disk-set commands (offered with clusterforall) on a machine whose bus
1 is cabled to a shared channel, under the adapter's refusal of the
disk-set change each one sends: a refused change is reported with its
reason and leaves the disk sets as they were. A member the adapter refused
to take is reported too, though the library counts it only as a warning
of a call that goes on; delete, add and remove reread the configuration
whatever the answer, which raises its age (CHANGED). The adapter's own
refusal codes have no text of their own.

  $ cat > sets.json <<'JSON'
  > {"ubo": {"adapters": [
  >   {"host": 0, "info": {"serial": 4369, "serial_signature": 4210749441, "shared_channels": [255, 2]},
  >    "disks": [{"bus": 0, "target": 0},
  >              {"bus": 1, "target": 0, "disk_set": 0}, {"bus": 1, "target": 1, "disk_set": 0},
  >              {"bus": 1, "target": 2, "disk_set": 1},
  >              {"bus": 1, "target": 4}, {"bus": 1, "target": 5}],
  >    "disk_sets": [
  >      {"label": "data", "stamp": 546106480739266314, "owner": "self", "attached": false,
  >       "created": 546106480739266314},
  >      {"label": "free", "stamp": 564120879248748298, "owner": "none", "attached": false,
  >       "created": 564120879248748298}]}]}}
  > JSON
  $ cat > set-faults <<'EOF'
  > none      {"info": {}, "options": ["clusterforall"]}
  > refused   {"type": "cluster", "status": 9, "options": ["clusterforall"]}
  > notowner  {"type": "cluster", "status": 12, "options": ["clusterforall"]}
  > EOF
  $ data='0x079428f36a00af0a 0xfafaf00100001111'
  $ free='0x07d428f36a00af0a 0xfafaf00100001111'
  $ cat > set-commands <<EOF
  > {"code":3}  open ubo0 : disk_set create (1,4)
  > {"code":4}  open ubo0 : disk_set delete $data
  > {"code":5}  open ubo0 : disk_set add $data (1,5)
  > {"code":6}  open ubo0 : disk_set remove $data (1,1)
  > {"code":16} open ubo0 : disk_set changelabel $data new
  > {"code":17} open ubo0 : disk_set attach $data
  > {"code":8}  open ubo0 : disk_set takeownership $free
  > {"code":9}  open ubo0 : disk_set releaseownership $data
  > EOF
  $ table sets.json set-faults set-commands
  none      open ubo0 : disk_set create (1,4)  1 | Diskset ID CHANGED
  none      open ubo0 : disk_set delete 0x079428f36a00af0a 0xfafaf00100001111 1 CHANGED
  none      open ubo0 : disk_set add 0x079428f36a00af0a 0xfafaf00100001111 (1,5) 1 CHANGED
  none      open ubo0 : disk_set remove 0x079428f36a00af0a 0xfafaf00100001111 (1,1) 1 CHANGED
  none      open ubo0 : disk_set changelabel 0x079428f36a00af0a 0xfafaf00100001111 new 1 CHANGED
  none      open ubo0 : disk_set attach 0x079428f36a00af0a 0xfafaf00100001111 1 CHANGED
  none      open ubo0 : disk_set takeownership 0x07d428f36a00af0a 0xfafaf00100001111 1 CHANGED
  none      open ubo0 : disk_set releaseownership 0x079428f36a00af0a 0xfafaf00100001111 1 CHANGED
  refused   open ubo0 : disk_set create (1,4)  1 Command Error: <ERROR TEXT: Could not translate message to its text description. >
  refused   open ubo0 : disk_set delete 0x079428f36a00af0a 0xfafaf00100001111 1 Command Error: <ERROR TEXT: Could not translate message to its text description. > CHANGED
  refused   open ubo0 : disk_set add 0x079428f36a00af0a 0xfafaf00100001111 (1,5) 1 Command Error: <Adding disks to a disk set failed.> CHANGED
  refused   open ubo0 : disk_set remove 0x079428f36a00af0a 0xfafaf00100001111 (1,1) 1 Command Error: <Remove disks from a disk set failed.> CHANGED
  refused   open ubo0 : disk_set changelabel 0x079428f36a00af0a 0xfafaf00100001111 new 1 Command Error: <ERROR TEXT: Could not translate message to its text description. >
  refused   open ubo0 : disk_set attach 0x079428f36a00af0a 0xfafaf00100001111 1 Command Error: <Can't attach the disk set.>
  refused   open ubo0 : disk_set takeownership 0x07d428f36a00af0a 0xfafaf00100001111 1 Command Error: <ERROR TEXT: Could not translate message to its text description. >
  refused   open ubo0 : disk_set releaseownership 0x079428f36a00af0a 0xfafaf00100001111 1 Command Error: <ERROR TEXT: Could not translate message to its text description. >
  notowner  open ubo0 : disk_set create (1,4)  1 Command Error: <The node does not own the disk.>
  notowner  open ubo0 : disk_set delete 0x079428f36a00af0a 0xfafaf00100001111 1 Command Error: <The node does not own the disk.> CHANGED
  notowner  open ubo0 : disk_set add 0x079428f36a00af0a 0xfafaf00100001111 (1,5) 1 Command Error: <Adding disks to a disk set failed.> CHANGED
  notowner  open ubo0 : disk_set remove 0x079428f36a00af0a 0xfafaf00100001111 (1,1) 1 Command Error: <Remove disks from a disk set failed.> CHANGED
  notowner  open ubo0 : disk_set changelabel 0x079428f36a00af0a 0xfafaf00100001111 new 1 Command Error: <The node does not own the disk.>
  notowner  open ubo0 : disk_set attach 0x079428f36a00af0a 0xfafaf00100001111 1 Command Error: <Can't attach the disk set.>
  notowner  open ubo0 : disk_set takeownership 0x07d428f36a00af0a 0xfafaf00100001111 1 Command Error: <The node does not own the disk.>
  notowner  open ubo0 : disk_set releaseownership 0x079428f36a00af0a 0xfafaf00100001111 1 Command Error: <The node does not own the disk.>

The Drovan adapter DVN0 gets every command as one request (a command block
and its data) through its node; the faults name the request by its
operation code. The machine: a mirror over the first two drives (container
0) and a second mirror over the other two, being verified (task 101):

  $ dtable() { "${PYTHON:-python3}" "$TESTDIR/fault_table.py" drovan "$@"; }
  $ cat > drovan.json <<'JSON'
  > {"drovan": {"adapters": [{"host": 3, "channels": [
  >    {"type": "sata", "ports": 4, "devices": [
  >      {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000},
  >      {"id": 2, "capacity": 1000000}, {"id": 3, "capacity": 1000000}]}],
  >   "arrays": [
  >    {"raid": "raid1", "unique_id": 77, "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 500000},
  >                 {"channel": 0, "id": 1, "blocks": 500000}]},
  >    {"raid": "raid1", "unique_id": 78, "name": "checked",
  >     "members": [{"channel": 0, "id": 2, "blocks": 500000},
  >                 {"channel": 0, "id": 3, "blocks": 500000}],
  >     "task": {"kind": "verify", "total": 1000, "done": 400}}]}]}}
  > JSON

The node does not open, or every request is answered that nothing is
there: the library finds no Drovan adapter. The driver fails every
request: the adapter answers that failure.

  $ cat > drovan-driver-faults <<'EOF'
  > eio       {"type": "ioctl", "errno": "EIO"}
  > enodev    {"type": "ioctl", "errno": "ENODEV"}
  > check     {"type": "status", "status": 2, "key": 5, "asc": 36}
  > node      {"type": "open"}
  > EOF
  $ cat > drovan-driver-commands <<'EOF'
  > {} controller list
  > {} open DVN0
  > EOF
  $ dtable drovan.json drovan-driver-faults drovan-driver-commands
  eio       controller list                    1 Command Error: <The driver cannot execute the requested IOCTL.>
  eio       open DVN0                          1 Command Error: <The driver cannot execute the requested IOCTL.>
  enodev    controller list                    1 Command Error: <The driver cannot execute the requested IOCTL.>
  enodev    open DVN0                          1 Command Error: <The driver cannot execute the requested IOCTL.>
  check     controller list                    1 Command Error: <The requested controller does not exist.>
  check     open DVN0                          1 Command Error: <The requested controller does not exist.>
  node      controller list                    1 Command Error: <The requested controller does not exist.>
  node      open DVN0                          1 Command Error: <The requested controller does not exist.>

One kind of request fails. The open asks every drive for its identity
(INQUIRY, 18), which it cannot do without. A drive that refuses TEST UNIT
READY (0) or its disk information (238) is still listed; a request of the
open that the driver fails, or that answers that nothing is there about
what the adapter listed (its own INQUIRY, a member's metadata, 152), leaves
the adapter's tree incomplete, so the open fails rather than list what it
could read. The event thread
that reads the adapter's events (77) ends the step that failed and tries
again at its next turn. A delete blocks the array's I/O (160), sets the
drives' cache (76), wipes the members' metadata (153) and deletes the
array (187): a wipe that fails does not stop the delete, but the command
reports it; a failure after the block gives the array its I/O back, and
metadata already wiped stays wiped. A label goes to each member between a
block and an unblock, which follows a failed write too; a clear blocks,
initialises (191) and sets the priority (164), as the io delay of a running
task does; a scrub (187), the stop of
a task (23) and a rescan (162) are one request each:

  $ cat > drovan-request-faults <<'EOF'
  > eio       {"type": "ioctl", "errno": "EIO"}
  > check     {"type": "status", "status": 2, "key": 5, "asc": 36}
  > EOF
  $ cat > drovan-request-commands <<'EOF'
  > {"opcode":18}  open DVN0 : disk list
  > {"opcode":0}   open DVN0 : disk list
  > {"opcode":238} open DVN0 : disk list
  > {"opcode":152} open DVN0 : container list
  > {"opcode":77}  open DVN0 : task list
  > {"opcode":160} open DVN0 : container delete 0
  > {"opcode":76}  open DVN0 : container delete 0
  > {"opcode":153} open DVN0 : container delete 0
  > {"opcode":187} open DVN0 : container delete 0
  > {"opcode":160} open DVN0 : container set label 0 Foo
  > {"opcode":153} open DVN0 : container set label 0 Foo
  > {"opcode":187} open DVN0 : container scrub 0
  > {"opcode":191} open DVN0 : container clear 0
  > {"opcode":164} open DVN0 : container clear 0
  > {"opcode":164} open DVN0 : container set io_delay 1 60
  > {"opcode":23}  open DVN0 : task stop 101
  > {"opcode":162} open DVN0 : controller rescan
  > EOF
  $ dtable drovan.json drovan-request-faults drovan-request-commands
  eio       open DVN0 : disk list              1 Command Error: <The driver cannot execute the requested IOCTL.>
  eio       open DVN0 : disk list              1 Command Error: <The driver cannot execute the requested IOCTL.>
  eio       open DVN0 : disk list              1 Command Error: <The driver cannot execute the requested IOCTL.>
  eio       open DVN0 : container list         1 Command Error: <The driver cannot execute the requested IOCTL.>
  eio       open DVN0 : task list              1 | Controller Tasks
  eio       open DVN0 : container delete 0     1 Command Error: <The driver cannot execute the requested IOCTL.>
  eio       open DVN0 : container delete 0     1 Command Error: <The driver cannot execute the requested IOCTL.>
  eio       open DVN0 : container delete 0     1 Command Error: <The driver cannot execute the requested IOCTL.> CHANGED
  eio       open DVN0 : container delete 0     1 Command Error: <The driver cannot execute the requested IOCTL.> CHANGED
  eio       open DVN0 : container set label 0 Foo 1 Command Error: <The driver cannot execute the requested IOCTL.>
  eio       open DVN0 : container set label 0 Foo 1 Command Error: <The driver cannot execute the requested IOCTL.>
  eio       open DVN0 : container scrub 0      1 Command Error: <The driver cannot execute the requested IOCTL.>
  eio       open DVN0 : container clear 0      1 Command Error: <The driver cannot execute the requested IOCTL.> CHANGED
  eio       open DVN0 : container clear 0      1 Command Error: <The driver cannot execute the requested IOCTL.> CHANGED
  eio       open DVN0 : container set io_delay 1 60 1 Command Error: <The driver cannot execute the requested IOCTL.>
  eio       open DVN0 : task stop 101          1 Command Error: <The driver cannot execute the requested IOCTL.>
  eio       open DVN0 : controller rescan      1 Command Error: <The driver cannot execute the requested IOCTL.>
  check     open DVN0 : disk list              1 Command Error: <General failure: The requested function failed.>
  check     open DVN0 : disk list              1 | B:ID:L  Device Type     Blocks    Bytes/
  check     open DVN0 : disk list              1 | B:ID:L  Device Type     Blocks    Bytes/
  check     open DVN0 : container list         1 Command Error: <General failure: The requested function failed.>
  check     open DVN0 : task list              1 | Controller Tasks
  check     open DVN0 : container delete 0     1 Command Error: <General failure: The requested function failed.>
  check     open DVN0 : container delete 0     1 Command Error: <General failure: The requested function failed.>
  check     open DVN0 : container delete 0     1 Command Error: <General failure: The requested function failed.> CHANGED
  check     open DVN0 : container delete 0     1 Command Error: <General failure: The requested function failed.> CHANGED
  check     open DVN0 : container set label 0 Foo 1 Command Error: <General failure: The requested function failed.>
  check     open DVN0 : container set label 0 Foo 1 Command Error: <General failure: The requested function failed.>
  check     open DVN0 : container scrub 0      1 Command Error: <General failure: The requested function failed.>
  check     open DVN0 : container clear 0      1 Command Error: <General failure: The requested function failed.> CHANGED
  check     open DVN0 : container clear 0      1 Command Error: <General failure: The requested function failed.> CHANGED
  check     open DVN0 : container set io_delay 1 60 1 Command Error: <General failure: The requested function failed.>
  check     open DVN0 : task stop 101          1 Command Error: <General failure: The requested function failed.>
  check     open DVN0 : controller rescan      1 Command Error: <General failure: The requested function failed.>

An adapter that carries a command out but never reports it. A Drovan
adapter has no paused state of its own: the program pauses and resumes it
with a rescan, and waits for the adapter to report the rescan's end; one
that never does is waited for (four minutes of the emulated clock) and then
taken as back. A scrub and the stop of a task whose events never come are
done all the same:

  $ cat > drovan-quiet-faults <<'EOF'
  > quiet     {"type": "quiet"}
  > EOF
  $ cat > drovan-quiet-commands <<'EOF'
  > {"opcode":162} open DVN0 : controller rescan
  > {"opcode":187} open DVN0 : container scrub 0
  > {"opcode":23}  open DVN0 : task stop 101
  > EOF
  $ dtable drovan.json drovan-quiet-faults drovan-quiet-commands
  quiet     open DVN0 : controller rescan      1
  quiet     open DVN0 : container scrub 0      1 CHANGED
  quiet     open DVN0 : task stop 101          1 CHANGED

The library's lock held by another process for a second: every command
waits for it and then does its work. A directory where the library's lock
file belongs: no command goes on without the lock, the open fails with the
reason. And a drive missing under a member of the first mirror, with a
drive that is not ready under the second:

  $ cat > drovan-state-faults <<'EOF'
  > held      {"held": "flock", "file": ".StorLock-512", "release_ms": 1000}
  > planted   {"planted": ".StorLock-512"}
  > EOF
  $ cat > drovan-state-commands <<'EOF'
  > {} controller list
  > {} open DVN0 : container list
  > {} open DVN0 : disk list
  > {} open DVN0 : task list
  > {} open DVN0 : container delete 0
  > {} open DVN0 : container set label 0 Foo
  > {} open DVN0 : container scrub 0
  > {} open DVN0 : container clear 0
  > EOF
  $ dtable drovan.json drovan-state-faults drovan-state-commands
  held      controller list                    1 | Adapter Name       Adapter Type         
  held      open DVN0 : container list         1 | Num          Total  Oth Chunk          S
  held      open DVN0 : disk list              1 | B:ID:L  Device Type     Blocks    Bytes/
  held      open DVN0 : task list              1 | Controller Tasks
  held      open DVN0 : container delete 0     1 CHANGED
  held      open DVN0 : container set label 0 Foo 1 CHANGED
  held      open DVN0 : container scrub 0      1 CHANGED
  held      open DVN0 : container clear 0      1 CHANGED
  planted   controller list                    1 Command Error: <Failed to open adapter lock file,  21=Is a directory.>
  planted   open DVN0 : container list         1 Command Error: <Failed to open adapter lock file,  21=Is a directory.>
  planted   open DVN0 : disk list              1 Command Error: <Failed to open adapter lock file,  21=Is a directory.>
  planted   open DVN0 : task list              1 Command Error: <Failed to open adapter lock file,  21=Is a directory.>
  planted   open DVN0 : container delete 0     1 Command Error: <Failed to open adapter lock file,  21=Is a directory.>
  planted   open DVN0 : container set label 0 Foo 1 Command Error: <Failed to open adapter lock file,  21=Is a directory.>
  planted   open DVN0 : container scrub 0      1 Command Error: <Failed to open adapter lock file,  21=Is a directory.>
  planted   open DVN0 : container clear 0      1 Command Error: <Failed to open adapter lock file,  21=Is a directory.>
  $ "${PYTHON:-python3}" - <<'PY'
  > import json
  > d = json.load(open("drovan.json"))
  > a = d["drovan"]["adapters"][0]
  > a["arrays"][0]["members"][1]["state"] = "missing"
  > a["channels"][0]["devices"][1] = {"id": 4, "capacity": 1000000}
  > a["channels"][0]["devices"][2]["not_ready"] = [2, 4]
  > json.dump(d, open("drovan-missing.json", "w"))
  > PY
  $ cat > drovan-missing-faults <<'EOF'
  > missing   {}
  > EOF
  $ dtable drovan-missing.json drovan-missing-faults drovan-state-commands
  missing   controller list                    1 | Adapter Name       Adapter Type         
  missing   open DVN0 : container list         1 | Num          Total  Oth Chunk          S
  missing   open DVN0 : disk list              1 | B:ID:L  Device Type     Blocks    Bytes/
  missing   open DVN0 : task list              1 | Controller Tasks
  missing   open DVN0 : container delete 0     1 CHANGED
  missing   open DVN0 : container set label 0 Foo 1 CHANGED
  missing   open DVN0 : container scrub 0      1 CHANGED
  missing   open DVN0 : container clear 0      1 CHANGED
