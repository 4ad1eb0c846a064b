Every fault the emulator can inject, met by every command family of the
program. Each row is one fresh run of the program on the same machine with
one fault added, aimed at the request the command itself sends (after
discovery and the controller's set-up went through): its exit status, the
first line it wrote to standard error, and two flags that must never show:
DONE when it printed "Done." although the fault stopped the change, CHANGED
when the machine differs afterwards (fault counters aside).

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root

The cases of a table run in one interpreter (fault_table.py beside this
file): the machine as discovery left it (with its nodes made), the fault
added with the command's filter (an open fault takes none: it lets
discovery's open through and fails the next), the command run, the machine
compared without its faults.

  $ table() { "${PYTHON:-python3}" "$TESTDIR/fault_table.py" "$@"; }

An older controller (family 3) with units, drives and events. Its faults:
the driver busy for ever, an errno, a firmware error, a parameter the
firmware refuses, and the node gone after discovery:

  $ cat > tarsis.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 3, "model": "TR-3008", "ports": 8,
  >    "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}, {"port": 4}],
  >    "units": [{"unit": 0, "type": "raid5", "ports": [0, 1, 2]},
  >              {"unit": 1, "type": "raid1", "ports": [3, 4]}],
  >    "aens": ["0x0305", "0x0001"]}]}
  > JSON
  $ cat > tarsis-faults <<'EOF'
  > busy      {"type": "busy"}
  > eio       {"type": "errno", "errno": "EIO"}
  > enodev    {"type": "errno", "errno": "ENODEV"}
  > firmware  {"type": "firmware_error", "error": "0x10C1"}
  > param     {"type": "param", "op": "get"}
  > vanished  {"type": "open", "skip": 1}
  > EOF

The command families that reach it, each with the request it alone sends.
A cell that could not be read is never shown as a value: the drive table of
`/c0 show` ends with the error of an unreadable drive size, and `/c0 show
all` shows the error where an unreadable version would stand (on standard
output, as its rows are meant to) and goes on, ending with status 1. `show`
lists the controllers it could set up; one it could not is reported on
standard error and the list goes on, ending with status 1.

  $ cat > tarsis-commands <<'EOF'
  > {"table":"0x405","id":3} show
  > {"table":"0x200","id":2} /c0 show
  > {"table":"0x402","id":2} /c0 show all
  > {"code":"0x1C"}          /c0 show alarms
  > {"opcode":"0x59"}        /c0 show diag
  > {"opcode":"0x18"}        /c0 start mediascan
  > {"opcode":"0x18"}        /c0 stop mediascan
  > EOF
  $ table tarsis.json 0 tarsis-faults tarsis-commands
  busy      show                 1 (0x09:0x0010): Device or resource busy
  busy      /c0 show             1 (0x09:0x0010): Device or resource busy
  busy      /c0 show all         1
  busy      /c0 show alarms      1 (0x09:0x0010): Device or resource busy
  busy      /c0 show diag        1 (0x09:0x0010): Device or resource busy
  busy      /c0 start mediascan  1 (0x09:0x0010): Device or resource busy
  busy      /c0 stop mediascan   1 (0x09:0x0010): Device or resource busy
  eio       show                 1 (0x09:0x0005): Input/output error
  eio       /c0 show             1 (0x09:0x0005): Input/output error
  eio       /c0 show all         1
  eio       /c0 show alarms      1 (0x09:0x0005): Input/output error
  eio       /c0 show diag        1 (0x09:0x0005): Input/output error
  eio       /c0 start mediascan  1 (0x09:0x0005): Input/output error
  eio       /c0 stop mediascan   1 (0x09:0x0005): Input/output error
  enodev    show                 1 (0x09:0x0013): No such device
  enodev    /c0 show             1 (0x09:0x0013): No such device
  enodev    /c0 show all         1
  enodev    /c0 show alarms      1 (0x09:0x0013): No such device
  enodev    /c0 show diag        1 (0x09:0x0013): No such device
  enodev    /c0 start mediascan  1 (0x09:0x0013): No such device
  enodev    /c0 stop mediascan   1 (0x09:0x0013): No such device
  firmware  show                 1 (0x0E:0x10C1): SGL size does not match command
  firmware  /c0 show             1 (0x0E:0x10C1): SGL size does not match command
  firmware  /c0 show all         1
  firmware  /c0 show alarms      1 (0x0E:0x10C1): SGL size does not match command
  firmware  /c0 show diag        1 (0x0E:0x10C1): SGL size does not match command
  firmware  /c0 start mediascan  1 (0x0E:0x10C1): SGL size does not match command
  firmware  /c0 stop mediascan   1 (0x0E:0x10C1): SGL size does not match command
  param     show                 1 (0x0E:0x16C1): Parameter index does not exist
  param     /c0 show             1 (0x0E:0x16C1): Parameter index does not exist
  param     /c0 show all         1
  vanished  show                 1 (0x09:0x0006): No such device or address
  vanished  /c0 show             1 (0x09:0x0006): No such device or address
  vanished  /c0 show all         1 (0x09:0x0006): No such device or address
  vanished  /c0 show alarms      1 (0x09:0x0006): No such device or address
  vanished  /c0 show diag        1 (0x09:0x0006): No such device or address
  vanished  /c0 start mediascan  1 (0x09:0x0006): No such device or address
  vanished  /c0 stop mediascan   1 (0x09:0x0006): No such device or address

The unit and port commands of the same controller, each aimed at the one
request that makes its change: nothing is reported done and nothing changes
when that request fails. (The operating system is left out with noscan: this
machine's kernel does not know its units. A removal exports the unit
first and then takes out its drives; the fault is aimed at the export.)

  $ cat > tarsis-unit-commands <<'EOF'
  > {"opcode":"0x0E"}                   /c0/u0 flush
  > {"opcode":"0x05"}                   /c0/u1 start verify
  > {"opcode":"0x15"}                   /c0 deleteunit u1 noscan
  > {"opcode":"0x15"}                   /c0 remove u1 noscan
  > {"table":"0x300","id":7,"op":"set"} /c0/u0 set cache=off
  > EOF
  $ table tarsis.json 0 tarsis-faults tarsis-unit-commands
  busy      /c0/u0 flush         1 (0x09:0x0010): Device or resource busy
  busy      /c0/u1 start verify  1 (0x09:0x0010): Device or resource busy
  busy      /c0 deleteunit u1 noscan 1 (0x09:0x0010): Device or resource busy
  busy      /c0 remove u1 noscan 1 (0x09:0x0010): Device or resource busy
  busy      /c0/u0 set cache=off 1 (0x09:0x0010): Device or resource busy
  eio       /c0/u0 flush         1 (0x09:0x0005): Input/output error
  eio       /c0/u1 start verify  1 (0x09:0x0005): Input/output error
  eio       /c0 deleteunit u1 noscan 1 (0x09:0x0005): Input/output error
  eio       /c0 remove u1 noscan 1 (0x09:0x0005): Input/output error
  eio       /c0/u0 set cache=off 1 (0x09:0x0005): Input/output error
  enodev    /c0/u0 flush         1 (0x09:0x0013): No such device
  enodev    /c0/u1 start verify  1 (0x09:0x0013): No such device
  enodev    /c0 deleteunit u1 noscan 1 (0x09:0x0013): No such device
  enodev    /c0 remove u1 noscan 1 (0x09:0x0013): No such device
  enodev    /c0/u0 set cache=off 1 (0x09:0x0013): No such device
  firmware  /c0/u0 flush         1 (0x0E:0x10C1): SGL size does not match command
  firmware  /c0/u1 start verify  1 (0x0E:0x10C1): SGL size does not match command
  firmware  /c0 deleteunit u1 noscan 1 (0x0E:0x10C1): SGL size does not match command
  firmware  /c0 remove u1 noscan 1 (0x0E:0x10C1): SGL size does not match command
  firmware  /c0/u0 set cache=off 1 (0x0E:0x10C1): SGL size does not match command
  param     /c0/u0 set cache=off 1 (0x0E:0x16C1): Parameter index does not exist
  vanished  /c0/u0 flush         1 (0x09:0x0006): No such device or address
  vanished  /c0/u1 start verify  1 (0x09:0x0006): No such device or address
  vanished  /c0 deleteunit u1 noscan 1 (0x09:0x0006): No such device or address
  vanished  /c0 remove u1 noscan 1 (0x09:0x0006): No such device or address
  vanished  /c0/u0 set cache=off 1 (0x09:0x0006): No such device or address

A reply that comes back short (the buffer as the program sent it) or
malformed (every byte 0xFF) to the request each report alone reads. Such a
reply is no failure the program can see: what it must not do is crash, hang
or go on with values it cannot use.

  $ cat > reply-faults <<'EOF'
  > short     {"type": "reply"}
  > garbled   {"type": "reply", "fill": 255}
  > EOF
  $ cat > tarsis-reads <<'EOF'
  > {"table":"0x405","id":3} show
  > {"table":"0x200","id":2} /c0 show
  > {"table":"0x402","id":2} /c0 show all
  > {"table":"0x3","id":3}   /c0/u0 show
  > {"opcode":"0x59"}        /c0 show diag
  > EOF
  $ table tarsis.json 0 reply-faults tarsis-reads
  short     show                 0
  short     /c0 show             0
  short     /c0 show all         0
  short     /c0/u0 show          1 Error: (CLI:006) Specified unit does not exist.
  short     /c0 show diag        0
  garbled   show                 0
  garbled   /c0 show             0
  garbled   /c0 show all         0
  garbled   /c0/u0 show          1 (0x0B:0x000D): Retrieving unit descriptor
  garbled   /c0 show diag        0

A newer controller (family 4): the driver's status word, the driver lock
never granted, and firmware errors with and without a text. Its reports
read without the driver lock, so a lock never granted leaves them be; the
commands that take the lock belong in this table with their filters:

  $ cat > corvane.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 4, "drives": [{"port": 0}, {"port": 1}]}]}
  > JSON
  $ cat > corvane-faults <<'EOF'
  > status    {"type": "driver_status", "status": "0x1004"}
  > lock      {"type": "lock_refused"}
  > firmware  {"type": "firmware_error", "error": "0x0101"}
  > text      {"type": "firmware_error", "error": "0x0101", "description": "Broken", "text": "at the back"}
  > busy      {"type": "busy"}
  > EOF
  $ cat > corvane-commands <<'EOF'
  > {} show
  > {} /c0 show
  > EOF
  $ table corvane.json 0 corvane-faults corvane-commands
  status    show                 1 (0x06:0x1004): AEN clobber occurred
  status    /c0 show             1 (0x06:0x1004): AEN clobber occurred
  lock      show                 0
  lock      /c0 show             0
  firmware  show                 1  Invalid command opcode
  firmware  /c0 show             1  Invalid command opcode
  text      show                 1 at the back Broken
  text      /c0 show             1 at the back Broken
  busy      show                 1 (0x09:0x0010): Device or resource busy
  busy      /c0 show             1 (0x09:0x0010): Device or resource busy

The same replies from the newer controller. Its first read, the
architecture id every such controller names, can tell: a short reply leaves
the id as it was sent (0), a garbled one the parameter header the firmware
leaves as sent. The controller could not be read, and the command fails:

  $ table corvane.json 0 reply-faults corvane-commands
  short     show                 1 (0x09:0x004A): Bad message
  short     /c0 show             1 (0x09:0x004A): Bad message
  garbled   show                 1 (0x09:0x004A): Bad message
  garbled   /c0 show             1 (0x09:0x004A): Bad message

The newest controller (family 8) with two units and two free drives: its
unit, port and policy commands, each aimed at the request that makes its
change. (A driver that answers a command with an event-queue status has not
run it.)

  $ cat > rindle.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 8, "ports": 8,
  >   "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}, {"port": 4},
  >              {"port": 5}, {"port": 6}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]},
  >             {"unit": 1, "type": "raid5", "ports": [2, 3, 4]}]}]}
  > JSON
  $ cat > rindle-faults <<'EOF'
  > status    {"type": "driver_status", "status": "0x1004"}
  > firmware  {"type": "firmware_error", "error": "0x0101"}
  > busy      {"type": "busy"}
  > EOF
  $ cat > rindle-commands <<'EOF'
  > {"opcode":"0x74"} /c0 add type=raid1 disk=5-6 noscan
  > {"opcode":"0x6F"} /c0/u1 migrate type=raid5 disk=5
  > {"opcode":"0x15"} /c0/u0 del noscan quiet
  > {"opcode":"0x15"} /c0/u0 remove noscan quiet
  > {"opcode":"0x05"} /c0/u1 start verify
  > {"opcode":"0x0E"} /c0/u0 flush
  > {"opcode":"0x53"} /c0/u0 set cache=off
  > {"opcode":"0x53"} /c0 set autocarve=on
  > {"opcode":"0x0A"} /c0/p5 remove quiet
  > EOF
  $ table rindle.json 0 rindle-faults rindle-commands
  status    /c0 add type=raid1 disk=5-6 noscan 1 (0x06:0x1004): AEN clobber occurred
  status    /c0/u1 migrate type=raid5 disk=5 1 (0x06:0x1004): AEN clobber occurred
  status    /c0/u0 del noscan quiet 1 (0x06:0x1004): AEN clobber occurred
  status    /c0/u0 remove noscan quiet 1 (0x06:0x1004): AEN clobber occurred
  status    /c0/u1 start verify  1 (0x06:0x1004): AEN clobber occurred
  status    /c0/u0 flush         1 (0x06:0x1004): AEN clobber occurred
  status    /c0/u0 set cache=off 1 (0x06:0x1004): AEN clobber occurred
  status    /c0 set autocarve=on 1 (0x06:0x1004): AEN clobber occurred
  status    /c0/p5 remove quiet  1 (0x06:0x1004): AEN clobber occurred
  firmware  /c0 add type=raid1 disk=5-6 noscan 1  Invalid command opcode
  firmware  /c0/u1 migrate type=raid5 disk=5 1  Invalid command opcode
  firmware  /c0/u0 del noscan quiet 1  Invalid command opcode
  firmware  /c0/u0 remove noscan quiet 1  Invalid command opcode
  firmware  /c0/u1 start verify  1  Invalid command opcode
  firmware  /c0/u0 flush         1  Invalid command opcode
  firmware  /c0/u0 set cache=off 1  Invalid command opcode
  firmware  /c0 set autocarve=on 1  Invalid command opcode
  firmware  /c0/p5 remove quiet  1  Invalid command opcode
  busy      /c0 add type=raid1 disk=5-6 noscan 1 (0x09:0x0010): Device or resource busy
  busy      /c0/u1 migrate type=raid5 disk=5 1 (0x09:0x0010): Device or resource busy
  busy      /c0/u0 del noscan quiet 1 (0x09:0x0010): Device or resource busy
  busy      /c0/u0 remove noscan quiet 1 (0x09:0x0010): Device or resource busy
  busy      /c0/u1 start verify  1 (0x09:0x0010): Device or resource busy
  busy      /c0/u0 flush         1 (0x09:0x0010): Device or resource busy
  busy      /c0/u0 set cache=off 1 (0x09:0x0010): Device or resource busy
  busy      /c0 set autocarve=on 1 (0x09:0x0010): Device or resource busy
  busy      /c0/p5 remove quiet  1 (0x09:0x0010): Device or resource busy
