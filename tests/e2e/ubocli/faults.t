Every fault the emulator can inject on a family-B adapter, met by the
commands that reach it. Each row is one fresh run of the program in
one-shot mode on the same machine with one fault added: the exit status
(1 after one-shot commands, whatever they did: a crash or a hang would
show), the first error line the run printed (else, after "|", the first
line the last command printed), and CHANGED when the machine differs
afterwards (fault counters aside).

  $ export UBO_EMU_ROOT="$PWD/root"
  $ table() { python3 "$TESTDIR/fault_table.py" ubo "$@"; }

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

The driver: every request to the adapter fails with an errno, or the
adapter's node cannot be opened; the pass-through of SCSI commands to a
drive fails; the adapter's event channel fails, which ends the thread that
waits for the adapter's events while the program goes on without it:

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
  eio       controller list                    1 Command Error: <The requested controller does not exist.>
  eio       open ubo0                          1 Command Error: <The driver could not execute the requested IOCTL SENDFIB,   5=Input/output error.>
  enodev    controller list                    1 Command Error: <The requested controller does not exist.>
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
  > EOF
  $ cat > event-commands <<'EOF'
  > {} open ubo0 : task list
  > {} open ubo0 : container list
  > {} open ubo0 : clitest event
  > EOF
  $ table machine.json event-faults event-commands
  events    open ubo0 : task list              1 | Controller Tasks
  events    open ubo0 : container list         1 | Num          Total  Oth Chunk          S
  events    open ubo0 : clitest event          1 | No Events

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

A read-write open refused because another process holds the adapter is
shown in session.t.
