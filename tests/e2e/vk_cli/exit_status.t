The exit status says whether a request failed: 0 when none did, 1 when one
did, also where the command reported the failure and went on.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root

A controller of a kind this program does not manage (an architecture no
family has) is reported on every command line and left out; nothing failed
for it:

  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}]},
  >                  {"host": 1, "architecture": 11, "prefix": "vka", "drives": [{"port": 0}]}]}
  > JSON
  $ vk_cli-emu show; echo "status $?"
  (0x0B:0x0001): No controller
  (0x0B:0x0001): No controller
  
  
  Ctl   Model        (V)Ports  Drives   Units   NotOpt  RRate   VRate  BBU
  ------------------------------------------------------------------------
  c0    VK-F7        4         1        0       0       5       5      -        
  
  status 0
  $ vk_cli-emu /c0 show; echo "status $?"
  (0x0B:0x0001): No controller
  (0x0B:0x0001): No controller
  
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  
  VPort Status         Unit Size      Type  Phy Encl-Slot    Model
  ------------------------------------------------------------------------------
  p0    OK             -    931.51 GB SATA  0   -            VKD-1000
  
  status 0

A reply the driver spoiled is no answer naming an architecture: the
controller of family 4 whose first reply comes back short (the id as it was
sent) or garbled (every byte 0xFF, the parameter header too) could not be
read, and the command fails:

  $ for fault in '{"type": "reply", "count": 1}' '{"type": "reply", "fill": 255, "count": 1}'; do
  > cat > root/scenario.json <<JSON
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}]},
  >                  {"host": 1, "family": 4, "drives": [{"port": 0}], "faults": [$fault]}]}
  > JSON
  > vk_cli-emu show; echo "status $?"
  > done
  (0x09:0x004A): Bad message
  
  
  Ctl   Model        (V)Ports  Drives   Units   NotOpt  RRate   VRate  BBU
  ------------------------------------------------------------------------
  c0    VK-F7        4         1        0       0       5       5      -        
  
  status 1
  (0x09:0x004A): Bad message
  
  
  Ctl   Model        (V)Ports  Drives   Units   NotOpt  RRate   VRate  BBU
  ------------------------------------------------------------------------
  c0    VK-F7        4         1        0       0       5       5      -        
  
  status 1

The family of each controller is read once before the first command line.
One whose family could not be read is reported with its own read's error:

  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 7, "drives": [{"port": 0}],
  >    "faults": [{"type": "param", "table": 1026, "id": 14, "op": "get", "error": "0x0103"}]},
  >   {"host": 1, "family": 7, "drives": [{"port": 0}],
  >    "faults": [{"type": "param", "table": 1026, "id": 14, "op": "get", "error": "0x010C"}]}]}
  > JSON
  $ vk_cli-emu show; echo "status $?"
   SGL size does not match command
  
   Parameter index does not exist
  
  
  status 1

and read again by each later line of the shell, which reports it for as
long as the read fails: a controller that answers again is there from the
next line on, without a new process.

  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}],
  >   "faults": [{"type": "errno", "errno": "EIO", "count": 1}]}]}
  > JSON
  $ printf 'show\n/c0/u0 show\nshow\n' | vk_cli-emu; echo "status $?"
  //vkhost> (0x09:0x0005): Input/output error
  
  
  //vkhost> 
  Unit     UnitType  Status         %RCmpl  %V/I/M  Port  Stripe  Size(GB)
  ------------------------------------------------------------------------
  u0       RAID-1    OK             -       -       -     -       931.513   
  u0-0     DISK      OK             -       -       p0    -       931.513   
  u0-1     DISK      OK             -       -       p1    -       931.513   
  u0/v0    Volume    -              -       -       -     -       931.513   
  
  //vkhost> 
  Ctl   Model        (V)Ports  Drives   Units   NotOpt  RRate   VRate  BBU
  ------------------------------------------------------------------------
  c0    VK-F7        4         2        1       0       5       5      -        
  
  //vkhost> status 1

A firmware update of every controller reports each controller's failure and
goes on with the next; the command then ends as failed:

  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}]},
  >                  {"host": 1, "family": 8, "drives": [{"port": 0}]}]}
  > JSON
  $ vk_cli-emu update fw=/nonexistent.img; echo "status $?"
  
  Warning: Updating the firmware can render the device driver and/or
  management tools incompatible. Before you update the firmware,
  it is recommended that you:
  
  1) Back up your data.
  
  2) Make sure you have a copy of the current firmware image so that
  you can roll back, if necessary.
  
  3) Close all applications.
  
  Examining compatibility data from firmware image and /c0 ... Failed.
  (0x09:0x0002): No such file or directory
  
  
  
  Examining compatibility data from firmware image and /c1 ... Failed.
  (0x09:0x0002): No such file or directory
  
  
  
  status 1

From family 8 on a controller counts the connections of its drives. A drive
whose count cannot be read ends the count with that read's error, and no
count stands under it:

  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 8,
  >   "drives": [{"port": 0, "connections": 2}, {"port": 1}],
  >   "faults": [{"type": "param", "table": "0x201", "id": 26, "op": "get"}]}]}
  > JSON
  $ vk_cli-emu /c0 show connectioncnt numports drvcnt; echo "status $?"
   Parameter index does not exist
  
   Parameter index does not exist
  
  /c0 Drives = 2 of 4
  
  status 1

An output whose reader went away ends the output, never a change that
started: the change is made whole and the command ends as failed. Here the
reader is gone before the program starts:

  $ closed() {
  >   rm -f gate && mkfifo gate
  >   { read -r _ < gate; "$@"; echo "status $?" >&2; } | { exec 0<&-; echo > gate; }
  > }
  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7,
  >   "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
  >   "units": [{"unit": 1, "type": "raid1", "ports": [0, 1]}]}]}
  > JSON
  $ closed vk_cli-emu /c0 add type=single disk=3 name=pp
  status 1
  $ vk_cli-emu /c0/u0 show name autoverify
  /c0/u0 name = pp                   
  /c0/u0 Auto Verify Policy = on        
  

The shell runs every command it reads, whatever became of its output:

  $ printf '/c0/u1 set name=i1\n/c0 show all\n/c0/u1 set name=i2\n' > commands
  $ closed vk_cli-emu < commands
  status 1
  $ vk_cli-emu /c0/u1 show name
  /c0/u1 name = i2                   
  

A unit whose configuration the program does not know (a unit another
process is making may show so for a moment) is reported by every command,
and left out of the controller's units. A listing of that controller's
units ends as failed, and so does a flush of all its units, which could
not reach that one; every other command ends by its own result, a change
that was made as made. c0 holds such a unit, c1 a mirror:

  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}, {"port": 2}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}, {"unit": 1, "type": 14, "ports": [2]}]},
  >  {"host": 1, "family": 7, "drives": [{"port": 0}, {"port": 1}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]}
  > JSON
  $ for c in "show" "/c0 show" "/c0 show all" "/c0 show unitstatus" "/c0 show allunitstatus" \
  >     "/c0 show numunits" "info c0" "flush" "/c0 flush" "maint flush c0" "/c1/u0 set cache=off" \
  >     "/c1 show" "/c1 flush" "/c0 flush u0" "/c0/u0 set cache=off" "/c0/u0 show" \
  >     "/c0 show drivestatus" "/c0 show model"; do
  >   vk_cli-emu $c > out 2> err
  >   echo "$c: status $?, $(grep -c 'CLI:018' err) CLI:018 $(grep -c '^\[/c0/u1\]$' err), $(grep -c 'Done\.' out) done"
  > done
  show: status 1, 1 CLI:018 1, 0 done
  /c0 show: status 1, 1 CLI:018 1, 0 done
  /c0 show all: status 1, 1 CLI:018 1, 0 done
  /c0 show unitstatus: status 1, 1 CLI:018 1, 0 done
  /c0 show allunitstatus: status 1, 1 CLI:018 1, 0 done
  /c0 show numunits: status 1, 1 CLI:018 1, 0 done
  info c0: status 1, 1 CLI:018 1, 0 done
  flush: status 1, 1 CLI:018 1, 2 done
  /c0 flush: status 1, 1 CLI:018 1, 1 done
  maint flush c0: status 1, 1 CLI:018 1, 1 done
  /c1/u0 set cache=off: status 0, 1 CLI:018 1, 1 done
  /c1 show: status 0, 1 CLI:018 1, 0 done
  /c1 flush: status 0, 1 CLI:018 1, 1 done
  /c0 flush u0: status 0, 1 CLI:018 1, 1 done
  /c0/u0 set cache=off: status 0, 1 CLI:018 1, 1 done
  /c0/u0 show: status 0, 1 CLI:018 1, 0 done
  /c0 show drivestatus: status 0, 1 CLI:018 1, 0 done
  /c0 show model: status 0, 1 CLI:018 1, 0 done
  $ vk_cli-emu /c1/u0 show cache
  Error: (CLI:018) Invalid unit configuration detected.
  [/c0/u1]
  
  /c1/u0 Write Cache = off
  
  $ vk_cli-emu /c0 show unitstatus; echo "status $?"
  Error: (CLI:018) Invalid unit configuration detected.
  [/c0/u1]
  
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-1    OK             -       -       -       931.513   OFF    OFF    
  
  status 1

A command file goes on past the report: a change that was made is made,
and the file ends as its commands did, as failed only when one of them is
a listing of c0's units:

  $ printf '/c1/u0 set name=kept\n/c1/u0 show name\n' > changes
  $ vk_cli-emu -f changes > out 2> err; echo "status $?"
  status 0
  $ grep -e 'Done\.' -e 'name =' out; grep -c 'CLI:018' err
  Naming unit /c1/u0 to [kept] ... Done.
  /c1/u0 name = kept                 
  2
  $ printf '/c1/u0 set name=again\n/c0 show unitstatus\n/c1/u0 show name\n' > listing
  $ vk_cli-emu -f listing > out 2> err; echo "status $?"
  status 1
  $ grep -e 'Done\.' -e 'name =' out
  Naming unit /c1/u0 to [again] ... Done.
  /c1/u0 name = again                

A controller that cannot be built (here its family cannot be read) is
reported on every command line and left out. The commands that cover it end
as failed: a listing or a change of every controller, and one that names
it; every other command ends by its own result, a change that was made as
made. The interactive shell (the column "shell", the command typed at its
prompt) prints the error a line ends in and goes on: that error alone
leaves the run's status as it was, so a line that names c1, and so ends
in its error, ends with status 0; a failure the line reported and covers
ends the run as failed, as when the line goes on to its end. c1 cannot be
built:

  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]},
  >  {"host": 1, "family": 7, "drives": [{"port": 0}, {"port": 1}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}],
  >   "faults": [{"type": "param", "table": 1026, "id": 14, "op": "get", "error": "0x0103"}]}]}
  > JSON
  $ for c in "show" "info" "show alarms" "show diag" "show rebuild" "flush" "commit" "rescan" \
  >     "/c1 show" "info c1" "/c1/u0 set cache=off" "maint flush c1" "maint rescan c1" \
  >     "/c0/u0 set cache=off" "/c0 show" "/c0 show all" "info c0" "/c0 flush" "maint commit c0" \
  >     "maint rescan c0" "set cache c0 u0 on" "/c0/u0 show" "/c0/p0 show" "show ver"; do
  >   vk_cli-emu $c > out 2> err; status=$?
  >   echo "$c" | vk_cli-emu > /dev/null 2>&1; shell=$?
  >   echo "$c: status $status, shell $shell, $(grep -c 'SGL size does not match command' err) reported, $(grep -c 'Done\.' out) done"
  > done
  show: status 1, shell 1, 1 reported, 0 done
  info: status 1, shell 1, 1 reported, 0 done
  show alarms: status 1, shell 1, 1 reported, 0 done
  show diag: status 1, shell 1, 1 reported, 0 done
  show rebuild: status 1, shell 1, 1 reported, 0 done
  flush: status 1, shell 1, 1 reported, 1 done
  commit: status 1, shell 1, 1 reported, 1 done
  rescan: status 1, shell 1, 1 reported, 1 done
  /c1 show: status 1, shell 0, 1 reported, 0 done
  info c1: status 1, shell 0, 1 reported, 0 done
  /c1/u0 set cache=off: status 1, shell 0, 1 reported, 0 done
  maint flush c1: status 1, shell 0, 1 reported, 0 done
  maint rescan c1: status 1, shell 0, 1 reported, 0 done
  /c0/u0 set cache=off: status 0, shell 0, 1 reported, 1 done
  /c0 show: status 0, shell 0, 1 reported, 0 done
  /c0 show all: status 0, shell 0, 1 reported, 0 done
  info c0: status 0, shell 0, 1 reported, 0 done
  /c0 flush: status 0, shell 0, 1 reported, 1 done
  maint commit c0: status 0, shell 0, 1 reported, 1 done
  maint rescan c0: status 0, shell 0, 1 reported, 1 done
  set cache c0 u0 on: status 0, shell 0, 1 reported, 1 done
  /c0/u0 show: status 0, shell 0, 1 reported, 0 done
  /c0/p0 show: status 0, shell 0, 1 reported, 0 done
  show ver: status 0, shell 0, 1 reported, 0 done
  $ vk_cli-emu /c0/u0 show cache
   SGL size does not match command
  
  /c0/u0 Write Cache = on
  

A command file ends as its lines did: failed only when a line covers c1;
the shell, failed only when such a line reported it before its end.

  $ printf '/c0/u0 set cache=off\n/c0 show unitstatus\n' > changes
  $ vk_cli-emu -f changes > out 2> err; echo "status $?"
  status 0
  $ grep -e 'Done\.' -e '^u0 ' out
  Setting Write Cache Policy on /c0/u0 to [off] ... Done.
  u0    RAID-1    OK             -       -       -       931.513   OFF    OFF    
  $ printf '/c0/u0 set name=kept\nshow\n' | vk_cli-emu > out 2> err; echo "status $?"
  status 1
  $ printf '/c0/u0 set name=kept\n/c0 show model\n' | vk_cli-emu > out 2> err; echo "status $?"
  status 0
  $ grep -c 'Done\.' out
  1

An enclosure that cannot be built (its configuration page comes back under
another code) is reported on every command line too, but it is a failure
about the enclosure, not about its controller: the commands that show it
end as failed (the enclosure summary of a bare show, the enclosure's own
commands), and every other command of its controller ends by its own
result. In the shell a command that names one of them ends in its error,
which the shell prints before it goes on: the run ends with status 0, as
for a controller that cannot be built. A bare show reports both and ends
in the first one's error: the other one, reported and covered, fails the
run. A name with a '*' names no enclosure: its line ends in that error
alone. e0 of the family 7 c0 and /c2/e0 of the family 8 c2 cannot be
built; e1 of c1 can:

  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}],
  >    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}],
  >    "enclosures": [{"position": 0, "page_code": {"1": 9}, "slots": [{}]}]},
  >   {"host": 1, "family": 6, "drives": [{"port": 0}, {"port": 1}],
  >    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}],
  >    "enclosures": [{"position": 0, "protocol": "saf-te", "slots": [{}]}]},
  >   {"host": 2, "family": 8, "drives": [{"port": 0}, {"port": 1}],
  >    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}],
  >    "enclosures": [{"position": 0, "page_code": {"1": 9}, "slots": [{}]}]}]}
  > JSON
  $ for c in "show" "/e0 show" "/e0/slot0 show" "/c2/e0 show" "/e1 show" "/c0 show" \
  >     "/c0 show all" "info c0" "/c0 show model" "/c0/u0 set cache=off" "/c0/u0 show cache" \
  >     "/c0/p0 show status" "maint rescan c0" "/c1/u0 set cache=off" "/c2 show" "/c2 show all" \
  >     "/c2/u0 set cache=off" "/c2/p0 show status" "show ver" "/e* show" "/c2/e* show"; do
  >   vk_cli-emu $c > out 2> err; status=$?
  >   echo "$c" | vk_cli-emu > /dev/null 2>&1; shell=$?
  >   echo "$c: status $status, shell $shell, $(grep -c 'not a requested page code' err) reported, $(grep -c 'Done\.' out) done"
  > done
  show: status 1, shell 1, 3 reported, 0 done
  /e0 show: status 1, shell 0, 3 reported, 0 done
  /e0/slot0 show: status 1, shell 0, 3 reported, 0 done
  /c2/e0 show: status 1, shell 0, 3 reported, 0 done
  /e1 show: status 0, shell 0, 2 reported, 0 done
  /c0 show: status 0, shell 0, 2 reported, 0 done
  /c0 show all: status 0, shell 0, 2 reported, 0 done
  info c0: status 0, shell 0, 2 reported, 0 done
  /c0 show model: status 0, shell 0, 2 reported, 0 done
  /c0/u0 set cache=off: status 0, shell 0, 2 reported, 1 done
  /c0/u0 show cache: status 0, shell 0, 2 reported, 0 done
  /c0/p0 show status: status 0, shell 0, 2 reported, 0 done
  maint rescan c0: status 0, shell 0, 2 reported, 1 done
  /c1/u0 set cache=off: status 0, shell 0, 2 reported, 1 done
  /c2 show: status 0, shell 0, 2 reported, 0 done
  /c2 show all: status 0, shell 0, 2 reported, 0 done
  /c2/u0 set cache=off: status 0, shell 0, 2 reported, 1 done
  /c2/p0 show status: status 0, shell 0, 2 reported, 0 done
  show ver: status 0, shell 0, 2 reported, 0 done
  /e* show: status 1, shell 0, 2 reported, 0 done
  /c2/e* show: status 1, shell 0, 2 reported, 0 done
  $ vk_cli-emu /c0/u0 show cache 2> /dev/null | grep 'Write Cache'
  /c0/u0 Write Cache = off

A command file ends the same way: failed only when a line shows a broken
enclosure. In the shell a line that names one ends in its error, printed
as the shell goes on; a bare show reports the other one too:

  $ printf '/c0/u0 set name=one\n/c2/u0 set name=two\n/c0 show unitstatus\n' > changes
  $ vk_cli-emu -f changes > out 2> err; echo "status $?"
  status 0
  $ grep -c 'Done\.' out
  2
  $ printf '/c0/u0 set name=kept\n/e0 show\n/c0 show model\n' > changes
  $ vk_cli-emu -f changes > out 2> err; echo "status $?"
  status 1
  $ grep -c 'Done\.' out
  1
  $ printf '/c0/u0 set name=again\n/c2 show model\n' | vk_cli-emu > out 2> err; echo "status $?"
  status 0
  $ printf '/c2/u0 set name=kept\nshow\n' | vk_cli-emu > out 2> err; echo "status $?"
  status 1
  $ for broken in /e0 /c2/e0; do
  >   printf "/c1/u0 set name=again\n$broken show\n" | vk_cli-emu > out 2> err; echo "status $?"
  > done
  status 0
  status 0

The error a line of the shell ends in is the only failure the shell
leaves out: every other one the line reported and covers fails the run,
whether the line then ends in an error or runs to its end. Three
machines: on "one" c1 cannot be built (its family cannot be read), and a
bare show reports it and runs to its end; on "two" c0's e0 cannot be built either, and a bare show reports c1
and ends in e0's error; on "rescan" c0 finds a foreign mirror on new
drives, c1 cannot be built and c2 refuses to scan, and a rescan of every
controller imports c0's unit, covers c1 and ends in c2's refusal. A line
that covers no failure but the one it ends in leaves the run as it was:

  $ cat > one.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 7, "drives": [{"port": 0}]},
  >   {"host": 1, "family": 7, "drives": [{"port": 0}],
  >    "faults": [{"type": "param", "table": 1026, "id": 14, "op": "get"}]}]}
  > JSON
  $ cat > two.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 7, "drives": [{"port": 0}],
  >    "enclosures": [{"position": 0, "page_code": {"1": 9}, "slots": [{}]}]},
  >   {"host": 1, "family": 7, "drives": [{"port": 0}],
  >    "faults": [{"type": "param", "table": 1026, "id": 14, "op": "get"}]}]}
  > JSON
  $ cat > rescan.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 7,
  >    "drives": [{"port": 0}, {"port": 1},
  >               {"port": 2, "detected": false, "foreign": {"type": "raid1", "ports": [2, 3]}},
  >               {"port": 3, "detected": false}],
  >    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]},
  >   {"host": 1, "family": 7, "drives": [{"port": 0}],
  >    "faults": [{"type": "param", "table": 1026, "id": 14, "op": "get"}]},
  >   {"host": 2, "family": 7, "drives": [{"port": 0}],
  >    "faults": [{"type": "firmware_error", "opcode": 6, "error": "0x010E"}]}]}
  > JSON
  $ row() {
  >   cp $1.json root/scenario.json; vk_cli-emu $2 > out 2> err; status=$?
  >   cp $1.json root/scenario.json; echo "$2" | vk_cli-emu > /dev/null 2>&1; shell=$?
  >   echo "$1, $2: status $status, shell $shell, $(grep -c 'Parameter index does not exist' err) reported, $(grep -c 'Done\.' out) done"
  > }
  $ row one show; row two show; row two "/e0 show"; row two "/c0 show"
  one, show: status 1, shell 1, 1 reported, 0 done
  two, show: status 1, shell 1, 1 reported, 0 done
  two, /e0 show: status 1, shell 0, 1 reported, 0 done
  two, /c0 show: status 0, shell 0, 1 reported, 0 done
  $ row rescan rescan; row rescan "maint rescan c0 c2"; row rescan "/c2 rescan"
  rescan, rescan: status 1, shell 1, 1 reported, 1 done
  rescan, maint rescan c0 c2: status 1, shell 0, 1 reported, 1 done
  rescan, /c2 rescan: status 1, shell 0, 1 reported, 0 done
  $ cp two.json root/scenario.json
  $ printf 'show\nflush\n' | vk_cli-emu > out 2> err; echo "status $?"
  status 1

The shell typed at on a terminal ends the same way:

  $ for run in "two show" "two /e0 show" "rescan rescan" "rescan maint rescan c0 c2"; do
  >   cp ${run%% *}.json root/scenario.json
  >   printf '%s\nquit\n' "${run#* }" | script -qec vk_cli-emu /dev/null > /dev/null
  >   echo "${run%% *}, ${run#* }: terminal $?"
  > done
  two, show: terminal 1
  two, /e0 show: terminal 0
  rescan, rescan: terminal 1
  rescan, maint rescan c0 c2: terminal 0

A flush of every unit reports a unit it could not flush and goes on with
the next; the command then ends as failed:

  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7,
  >   "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}, {"unit": 1, "type": "raid1", "ports": [2, 3]}],
  >   "faults": [{"type": "errno", "errno": "EIO", "opcode": "0x0E", "count": 1}]}]}
  > JSON
  $ vk_cli-emu /c0 flush; echo "status $?"
  Flushing write-cache on unit /c0/u0 ...Failed.
  (0x09:0x0005): Input/output error
  
  Flushing write-cache on unit /c0/u1 ...Done.
  
  status 1
