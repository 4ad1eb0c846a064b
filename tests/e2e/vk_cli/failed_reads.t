Reads that fail on the way to a change or a report: the command fails with
the read's error, never as if the read had answered "nothing there". Each
row is one fresh run of the program with one fault added (fault_table.py
beside this file): its exit status, the first line it wrote to standard
error, DONE when it printed "Done." and CHANGED when the machine differs
afterwards. The fault "none" (a write to the parameter the command only
reads) never fires: its rows show the command as it runs without a fault.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ table() { "${PYTHON:-python3}" "$TESTDIR/fault_table.py" "$@"; }
  $ cat > refused <<'EOF'
  > none      {"type": "param", "op": "set"}
  > param     {"type": "param", "op": "get", "count": 1}
  > EOF

A drive of a unit being migrated stays where it is (p2); a drive in no unit
(p3) is taken out. When the unit of the drive cannot be read, the removal
is refused with that read's error rather than let through:

  $ cat > migrating.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 8,
  >   "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
  >   "units": [{"unit": 0, "type": "raid5", "ports": [0, 1, 2],
  >              "source": {"type": "raid1", "ports": [0, 1]}}]}]}
  > JSON
  $ cat > removals <<'EOF'
  > {"table":"0x202","id":11} /c0/p2 remove quiet
  > {"table":"0x203","id":11} /c0/p3 remove quiet
  > EOF
  $ table migrating.json 0 refused removals
  none      /c0/p2 remove quiet  1 Error: (CLI:088) Failed to export a drive which belongs to a migrating unit.
  none      /c0/p3 remove quiet  0 DONE CHANGED
  param     /c0/p2 remove quiet  1  Parameter index does not exist
  param     /c0/p3 remove quiet  1  Parameter index does not exist

An import (a rescan that finds a foreign configuration on new drives) and a
split make new units. When the type of a new unit cannot be read, the units
the controller made stay (CHANGED), and the command fails with that read's
error instead of ending "Done." without the unit:

  $ cat > imports.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 8,
  >   "drives": [{"port": 0}, {"port": 1},
  >              {"port": 2, "detected": false, "foreign": {"type": "raid1", "ports": [2, 3]}},
  >              {"port": 3, "detected": false}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]}
  > JSON
  $ cat > new-units <<'EOF'
  > {"table":"0x301","id":9} /c0 rescan noscan
  > {"table":"0x301","id":9} /c0/u0 migrate type=single
  > EOF
  $ table imports.json 0 refused new-units
  none      /c0 rescan noscan    0 DONE CHANGED
  none      /c0/u0 migrate type=single 0 DONE CHANGED
  param     /c0 rescan noscan    1  Parameter index does not exist CHANGED
  param     /c0/u0 migrate type=single 1  Parameter index does not exist CHANGED

A create leaves the unit made when the read right after the create command
fails (the new unit's flags byte, table 0x301 parameter 3): the new unit is
named, and the command fails with that read's error before the settings of
a new unit, as when a later step fails:

  $ cat > create.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7,
  >   "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]}
  > JSON
  $ echo '{"table":"0x301","id":3} /c0 add type=raid1 disk=2:3' > create
  $ table create.json 0 refused create
  none      /c0 add type=raid1 disk=2:3 0 DONE CHANGED
  param     /c0 add type=raid1 disk=2:3 1  Parameter index does not exist DONE CHANGED
  $ sed 's/"host": 0,/"host": 0, "faults": [{"type": "param", "table": "0x301", "id": 3, "op": "get", "count": 1}],/' \
  >   create.json > root/scenario.json
  $ vk_cli-emu /c0 add type=raid1 disk=2:3
  Creating new unit on controller /c0 ... Done. The new unit is /c0/u1.
  Failed.
   Parameter index does not exist
  
  
  [1]
  $ vk_cli-emu /c0/u1 show status
  /c0/u1 status = OK
  

An older controller (family 3) imports each drive a rescan finds on its own;
ports 2 and 3 carry a mirror from another controller. When the unit of a
drive cannot be read, or the controller refuses an import, the rescan goes
on with the other drives and then fails with that error instead of ending
"Done." with the drives shown as free:

  $ cat > tarsis-imports.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 3,
  >   "drives": [{"port": 0}, {"port": 1},
  >     {"port": 2, "status": 0,
  >      "carries": {"unit": 3, "type": "raid1", "ports": [2, 3], "status": 255}},
  >     {"port": 3, "status": 0,
  >      "carries": {"unit": 3, "type": "raid1", "ports": [2, 3], "status": 255}}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]}
  > JSON
  $ cat > tarsis-import-faults <<'EOF'
  > none      {"type": "param", "table": "0x202", "id": 11, "op": "set"}
  > param     {"type": "param", "table": "0x202", "id": 11, "op": "get", "count": 1}
  > import    {"type": "firmware_error", "opcode": 7, "error": "0x00C4", "count": 1}
  > EOF
  $ echo '{} /c0 rescan' > tarsis-rescan
  $ table tarsis-imports.json 0 tarsis-import-faults tarsis-rescan
  none      /c0 rescan           0 DONE CHANGED
  param     /c0 rescan           1 (0x0E:0x16C1): Parameter index does not exist CHANGED
  import    /c0 rescan           1 (0x0E:0x00C4): Invalid port map CHANGED

Enclosures. A LUN-mode table that cannot be read, and an INQUIRY that fails
in the operating system or that the firmware never ran (it refused the
command, as with "refused" and "page" here), fail the enclosure list with
their error: `show` fails with it after the controllers, and the enclosure
answers it rather than "does not exist". An enclosure whose configuration
page cannot be read is listed and answers that page's error. An INQUIRY
that the firmware ran and failed, whatever its word, finds nothing at that
address (the target's sense data, as at every empty one here; more below).
The machine: an SES enclosure e0 on c0, and c1 with none:

  $ cat > enclosures.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}],
  >    "enclosures": [{"position": 0, "slots": [{"port": 0}, {"port": 1}], "fans": [{}]}]},
  >   {"host": 1, "family": 8, "drives": [{"port": 0}]}]}
  > JSON
  $ cat > enclosure-faults <<'EOF'
  > none      {"type": "param", "table": 8, "id": 4, "op": "set"}
  > lunmode   {"type": "param", "table": 8, "id": 4, "op": "get"}
  > inquiry   {"type": "errno", "errno": "EIO", "opcode": 16, "count": 1}
  > refused   {"type": "firmware_error", "opcode": 16, "count": 1}
  > page      {"type": "firmware_error", "opcode": 16, "error": "0x0101", "skip": 1, "count": 1}
  > EOF
  $ cat > enclosure-commands <<'EOF'
  > {} show
  > {} /e0 show
  > {} /e0 show controllers
  > EOF
  $ table enclosures.json 0 enclosure-faults enclosure-commands
  none      show                 0
  none      /e0 show             0
  none      /e0 show controllers 0
  lunmode   show                 1  Parameter index does not exist
  lunmode   /e0 show             1  Parameter index does not exist
  lunmode   /e0 show controllers 1  Parameter index does not exist
  inquiry   show                 1 (0x09:0x0005): Input/output error
  inquiry   /e0 show             1 (0x09:0x0005): Input/output error
  inquiry   /e0 show controllers 1 (0x09:0x0005): Input/output error
  refused   show                 1  SGL size does not match command
  refused   /e0 show             1  SGL size does not match command
  refused   /e0 show controllers 1  SGL size does not match command
  page      show                 1  Invalid command opcode
  page      /e0 show             1  Invalid command opcode
  page      /e0 show controllers 1  Invalid command opcode

The same faults at c1, which reports the SAF-TE protocol: its probe does
not use the LUN modes, so "lunmode" fails nothing. The first INQUIRY
(position 0) fails in the OS or is refused by the firmware, and with "page"
the second one (position 1) is refused: what is at that position is not
known, and c1's list fails; e0, c0's, is served:

  $ table enclosures.json 1 enclosure-faults enclosure-commands
  none      show                 0
  none      /e0 show             0
  none      /e0 show controllers 0
  lunmode   show                 0
  lunmode   /e0 show             0
  lunmode   /e0 show controllers 0
  inquiry   show                 1 (0x09:0x0005): Input/output error
  inquiry   /e0 show             0
  inquiry   /e0 show controllers 0
  refused   show                 1  SGL size does not match command
  refused   /e0 show             0
  refused   /e0 show controllers 0
  page      show                 1  Invalid command opcode
  page      /e0 show             0
  page      /e0 show controllers 0

A top-level enclosure's number counts the enclosures of the controllers
before its own. When a list cannot be read, how many enclosures that
controller holds is not known, nor any number from the first it would
hold on: those names answer the list's error, and no enclosure of a later
controller answers for them (a change never reaches an enclosure the user
did not name); the names before it are served. Two family-7 controllers
with one enclosure each, the list of c0 and then of c1 failing; the rows
name the enclosure whose lines were printed:

  $ cat > two-shelves.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 7, "drives": [{"port": 0}],
  >    "enclosures": [{"position": 0, "vendor": "FIRST", "slots": [{"port": 0}, {}]}]},
  >   {"host": 1, "family": 7, "drives": [{"port": 0}],
  >    "enclosures": [{"position": 0, "vendor": "SECOND", "slots": [{"port": 0}, {}]}]}]}
  > JSON
  $ head -4 enclosure-faults > list-faults
  $ cat > shelf-commands <<'EOF'
  > {} /e0 show vendor
  > {} /e0/slot1 set identify=on
  > {} /e1 show vendor
  > {} /e1/slot1 set identify=on
  > {} show
  > EOF
  $ table two-shelves.json 0 list-faults shelf-commands '^(/c[0-9]/e[0-9] Vendor|e[0-9] )'
  none      /e0 show vendor      0 [/c0/e0]
  none      /e0/slot1 set identify=on 0 DONE CHANGED []
  none      /e1 show vendor      0 [/c1/e1]
  none      /e1/slot1 set identify=on 0 DONE CHANGED []
  none      show                 0 [e0 e1]
  lunmode   /e0 show vendor      1  Parameter index does not exist []
  lunmode   /e0/slot1 set identify=on 1  Parameter index does not exist []
  lunmode   /e1 show vendor      1  Parameter index does not exist []
  lunmode   /e1/slot1 set identify=on 1  Parameter index does not exist []
  lunmode   show                 1  Parameter index does not exist []
  inquiry   /e0 show vendor      1 (0x09:0x0005): Input/output error []
  inquiry   /e0/slot1 set identify=on 1 (0x09:0x0005): Input/output error []
  inquiry   /e1 show vendor      1 (0x09:0x0005): Input/output error []
  inquiry   /e1/slot1 set identify=on 1 (0x09:0x0005): Input/output error []
  inquiry   show                 1 (0x09:0x0005): Input/output error []
  refused   /e0 show vendor      1  SGL size does not match command []
  refused   /e0/slot1 set identify=on 1  SGL size does not match command []
  refused   /e1 show vendor      1  SGL size does not match command []
  refused   /e1/slot1 set identify=on 1  SGL size does not match command []
  refused   show                 1  SGL size does not match command []
  $ table two-shelves.json 1 list-faults shelf-commands '^(/c[0-9]/e[0-9] Vendor|e[0-9] )'
  none      /e0 show vendor      0 [/c0/e0]
  none      /e0/slot1 set identify=on 0 DONE CHANGED []
  none      /e1 show vendor      0 [/c1/e1]
  none      /e1/slot1 set identify=on 0 DONE CHANGED []
  none      show                 0 [e0 e1]
  lunmode   /e0 show vendor      0 [/c0/e0]
  lunmode   /e0/slot1 set identify=on 0 DONE CHANGED []
  lunmode   /e1 show vendor      1  Parameter index does not exist []
  lunmode   /e1/slot1 set identify=on 1  Parameter index does not exist []
  lunmode   show                 1  Parameter index does not exist [e0]
  inquiry   /e0 show vendor      0 [/c0/e0]
  inquiry   /e0/slot1 set identify=on 0 DONE CHANGED []
  inquiry   /e1 show vendor      1 (0x09:0x0005): Input/output error []
  inquiry   /e1/slot1 set identify=on 1 (0x09:0x0005): Input/output error []
  inquiry   show                 1 (0x09:0x0005): Input/output error [e0]
  refused   /e0 show vendor      0 [/c0/e0]
  refused   /e0/slot1 set identify=on 0 DONE CHANGED []
  refused   /e1 show vendor      1  SGL size does not match command []
  refused   /e1/slot1 set identify=on 1  SGL size does not match command []
  refused   show                 1  SGL size does not match command [e0]

The same machine with the first pass-through of c0 failed once by its
firmware, the INQUIRY of position 0: nothing is known of that position,
so /e0 answers the list's error, and the change never reaches the slot
of c1, which reads back as it was. In a command file the line fails and
ends the file:

  $ sed 's/"host": 0,/"host": 0, "faults": [{"type": "firmware_error", "opcode": 16, "count": 1}],/' two-shelves.json > root/scenario.json
  $ vk_cli-emu /e0 show vendor
   SGL size does not match command
  
  
  [1]
  $ sed 's/"host": 0,/"host": 0, "faults": [{"type": "firmware_error", "opcode": 16, "count": 1}],/' two-shelves.json > root/scenario.json
  $ vk_cli-emu /e0/slot1 set identify=on
   SGL size does not match command
  
  
  [1]
  $ vk_cli-emu /e1/slot1 show identify
  /c1/e1/slot1 Identify status = Off
  
  $ sed 's/"host": 0,/"host": 0, "faults": [{"type": "firmware_error", "opcode": 16, "count": 1}],/' two-shelves.json > root/scenario.json
  $ printf '/e0 show vendor\n/c1 show model\n' > shelf-lines
  $ vk_cli-emu -f shelf-lines
  //vkhost> /e0 show vendor
   SGL size does not match command
  
  
  [1]

A controller whose family cannot be read may hold top-level enclosures
too: its numbers and every later one, however long, are undecided and
answer that read's error, reported with the controller. c1 of three (c0 of
family 6 with a SAF-TE enclosure, whose empty positions answer before c1
is asked, c1 of family 7 with two, c2 of family 7 with one) cannot read its
family; /e1 is never c2's enclosure:

  $ cat > three-shelves.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 6, "drives": [{"port": 0}],
  >    "enclosures": [{"position": 0, "protocol": "saf-te", "vendor": "FIRST", "slots": [{}, {}]}]},
  >   {"host": 1, "family": 7, "drives": [{"port": 0}],
  >    "faults": [{"type": "param", "table": 1026, "id": 14, "op": "get"}],
  >    "enclosures": [{"position": 0, "vendor": "SECOND", "slots": [{}]},
  >                   {"position": 1, "vendor": "THIRD", "slots": [{}]}]},
  >   {"host": 2, "family": 7, "drives": [{"port": 0}],
  >    "enclosures": [{"position": 0, "vendor": "FOURTH", "slots": [{"port": 0}, {}]}]}]}
  > JSON
  $ cp three-shelves.json root/scenario.json
  $ for c in "/e0/slot1 show identify" "/e1 show vendor" "/e3 show vendor" "/e1000 show vendor" \
  >     "/e1/slot0 set identify=on"; do
  >   vk_cli-emu $c > out 2> err; echo "$c: status $?, $(grep -c 'Parameter index does not exist' err) reported"; cat out
  > done
  /e0/slot1 show identify: status 0, 1 reported
  /c0/e0/slot1 Identify status = Off
  
  /e1 show vendor: status 1, 2 reported
  /e3 show vendor: status 1, 2 reported
  /e1000 show vendor: status 1, 2 reported
  /e1/slot0 set identify=on: status 1, 2 reported
  $ echo "slots identifying: $(grep -c '"ident"' root/scenario.json)"
  slots identifying: 0

A controller of a kind this program does not manage (an architecture no
family has) holds no top-level enclosure and leaves no number undecided:

  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "architecture": 11, "prefix": "vka", "drives": [{"port": 0}]},
  >   {"host": 1, "family": 7, "drives": [{"port": 0}],
  >    "enclosures": [{"position": 0, "vendor": "SECOND", "slots": [{}]}]}]}
  > JSON
  $ vk_cli-emu /e0 show vendor 2> err; echo "status $?"
  /c1/e0 Vendor = SECOND  
  
  status 0

A controller answers the INQUIRY of an address where nothing is (an empty
position, a LUN past an enclosure's last) with a word of its own, the same
every time, and the word is not known here: a target's sense data, a SAS
open failure (0x02BA), 0x0400, an illegal request (0x0295), ... Every word
of a command the firmware ran finds nothing there. Only the words of a
command it never ran (it refused the command packet or its scatter-gather
list, found no memory for it, or found either too long) and a failure in
the operating system say nothing of the address: the list fails with that
error, every enclosure number from that controller's first on answers it
(no name moves), and no change is sent. c0 of family 7 reports a LUN mode
for every position; its e0 answers on LUNs 0 and 1, e1 to e3 on one; c1 of
family 6 holds e4. "positions" gives c0's empty positions 4 to 15 the word,
"lun" e0's LUN 2; the rows name the enclosures listed, the enclosure whose
vendor was printed and the fans of e0:

  $ cat > empties.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 7, "drives": [{"port": 0}],
  >    "params": {"8": {"4": [1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2]}},
  >    "enclosures": [
  >      {"position": 0, "vendor": "FIRST", "subenclosures": [{"fans": [{}]}, {"fans": [{}]}]},
  >      {"position": 1, "vendor": "SECOND", "slots": [{}]},
  >      {"position": 2, "vendor": "THIRD", "slots": [{}]},
  >      {"position": 3, "vendor": "FOURTH", "slots": [{}]}]},
  >   {"host": 1, "family": 6, "drives": [{"port": 0}],
  >    "enclosures": [{"position": 0, "vendor": "FIFTH", "slots": [{"port": 0}, {}]}]}]}
  > JSON
  $ cat > words <<'EOF'
  > sense     {"type": "firmware_error", "opcode": 16, "error": "0x02C2"}
  > open      {"type": "firmware_error", "opcode": 16, "error": "0x02BA"}
  > 0x0400    {"type": "firmware_error", "opcode": 16, "error": "0x0400"}
  > illegal   {"type": "firmware_error", "opcode": 16, "error": "0x0295"}
  > refused   {"type": "firmware_error", "opcode": 16}
  > memory    {"type": "firmware_error", "opcode": 16, "error": "0x0114", "description": "Out of memory"}
  > toolong   {"type": "firmware_error", "opcode": 16, "error": "0x0160", "description": "Command packet too large"}
  > eio       {"type": "errno", "errno": "EIO", "opcode": 16}
  > EOF
  $ cat > positions <<'EOF'
  > {"skip":11,"count":12} show
  > {"skip":11,"count":12} /e4 show vendor
  > {"skip":11,"count":12} /e4/slot1 set identify=on
  > EOF
  $ cat > lun <<'EOF'
  > {"skip":2,"count":1} show
  > {"skip":2,"count":1} /e0 show fans
  > EOF
  $ table empties.json 0 words positions '^(e[0-9]+ |/c[0-9]/e[0-9] Vendor)'
  sense     show                 0 [e0 e1 e2 e3 e4]
  sense     /e4 show vendor      0 [/c1/e4]
  sense     /e4/slot1 set identify=on 0 DONE CHANGED []
  open      show                 0 [e0 e1 e2 e3 e4]
  open      /e4 show vendor      0 [/c1/e4]
  open      /e4/slot1 set identify=on 0 DONE CHANGED []
  0x0400    show                 0 [e0 e1 e2 e3 e4]
  0x0400    /e4 show vendor      0 [/c1/e4]
  0x0400    /e4/slot1 set identify=on 0 DONE CHANGED []
  illegal   show                 0 [e0 e1 e2 e3 e4]
  illegal   /e4 show vendor      0 [/c1/e4]
  illegal   /e4/slot1 set identify=on 0 DONE CHANGED []
  refused   show                 1  SGL size does not match command []
  refused   /e4 show vendor      1  SGL size does not match command []
  refused   /e4/slot1 set identify=on 1  SGL size does not match command []
  memory    show                 1  Out of memory []
  memory    /e4 show vendor      1  Out of memory []
  memory    /e4/slot1 set identify=on 1  Out of memory []
  toolong   show                 1  Command packet too large []
  toolong   /e4 show vendor      1  Command packet too large []
  toolong   /e4/slot1 set identify=on 1  Command packet too large []
  eio       show                 1 (0x09:0x0005): Input/output error []
  eio       /e4 show vendor      1 (0x09:0x0005): Input/output error []
  eio       /e4/slot1 set identify=on 1 (0x09:0x0005): Input/output error []
  $ table empties.json 0 words lun '^(e[0-9]+ |fan[0-9])'
  sense     show                 0 [e0 e1 e2 e3 e4]
  sense     /e0 show fans        0 [fan0 fan1]
  open      show                 0 [e0 e1 e2 e3 e4]
  open      /e0 show fans        0 [fan0 fan1]
  0x0400    show                 0 [e0 e1 e2 e3 e4]
  0x0400    /e0 show fans        0 [fan0 fan1]
  illegal   show                 0 [e0 e1 e2 e3 e4]
  illegal   /e0 show fans        0 [fan0 fan1]
  refused   show                 1  SGL size does not match command []
  refused   /e0 show fans        1  SGL size does not match command []
  memory    show                 1  Out of memory []
  memory    /e0 show fans        1  Out of memory []
  toolong   show                 1  Command packet too large []
  toolong   /e0 show fans        1  Command packet too large []
  eio       show                 1 (0x09:0x0005): Input/output error []
  eio       /e0 show fans        1 (0x09:0x0005): Input/output error []

The price of taking every such word for an empty address: an enclosure
that is there, whose own INQUIRY the firmware ran and failed, is not
found, and the numbers after it move up; a LUN of it so answered ends its
LUNs there. The INQUIRY of e1 (the sixth pass-through) and of e0's LUN 1
(the second) answered with 0x02BA:

  $ cat > own <<'EOF'
  > {"skip":5,"count":1} show
  > {"skip":5,"count":1} /e3 show vendor
  > {"skip":1,"count":1} /e0 show fans
  > EOF
  $ grep '^open ' words > open-word
  $ table empties.json 0 open-word own '^(e[0-9]+ |/c[0-9]/e[0-9] Vendor|fan[0-9])'
  open      show                 0 [e0 e1 e2 e3]
  open      /e3 show vendor      0 [/c1/e3]
  open      /e0 show fans        0 [fan0]

An enclosure of the vendor "AMI" gives its product revision in the INQUIRY
data of each LUN, read after that LUN's configuration page. The fifth
pass-through of a command is the one of LUN 0 (before it: the INQUIRYs of
LUNs 0, 1 and 2, which answers that nothing is there, and the page of LUN
0). When it fails in the operating system, or the firmware never ran it,
the product revision answers that error; the rest of the enclosure was
read and is shown as it is. When the firmware ran it and failed it (the
target's sense data, a SAS open failure), nothing is there: the revision
stays empty and nothing fails:

  $ cat > ami.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}],
  >   "enclosures": [{"position": 0, "vendor": "AMI",
  >     "subenclosures": [{"slots": [{"port": 0}], "fans": [{}], "inquiry_revision": "R2B7"},
  >                       {"slots": [{"port": 1}]}]}]}]}
  > JSON
  $ cat > revision-faults <<'EOF'
  > none      {"type": "param", "table": 8, "id": 4, "op": "set"}
  > inquiry   {"type": "errno", "errno": "EIO", "opcode": 16, "skip": 4, "count": 1}
  > refused   {"type": "firmware_error", "opcode": 16, "error": "0x02C2", "skip": 4, "count": 1}
  > open      {"type": "firmware_error", "opcode": 16, "error": "0x02BA", "skip": 4, "count": 1}
  > neverran  {"type": "firmware_error", "opcode": 16, "skip": 4, "count": 1}
  > EOF
  $ cat > revision-commands <<'EOF'
  > {} show
  > {} /e0 show
  > {} /e0 show prodrev
  > EOF
  $ table ami.json 0 revision-faults revision-commands
  none      show                 0
  none      /e0 show             0
  none      /e0 show prodrev     0
  inquiry   show                 0
  inquiry   /e0 show             0
  inquiry   /e0 show prodrev     1 (0x09:0x0005): Input/output error
  refused   show                 0
  refused   /e0 show             0
  refused   /e0 show prodrev     0
  open      show                 0
  open      /e0 show             0
  open      /e0 show prodrev     0
  neverran  show                 0
  neverran  /e0 show             0
  neverran  /e0 show prodrev     1  SGL size does not match command
  $ cp ami.json root/scenario.json
  $ vk_cli-emu /e0 show prodrev
  /c0/e0 Product Revision = R2B7
  
  $ sed 's/"host": 0,/"host": 0, "faults": [{"type": "firmware_error", "opcode": 16, "error": "0x02C2", "skip": 4, "count": 1}],/' ami.json > root/scenario.json
  $ vk_cli-emu /e0 show prodrev
  /c0/e0 Product Revision = 
  

A read that fails says nothing about what the controller has. The Tavrel
setting of a unit, and the battery's state read when the controller is set
up, fail the command with the read's error; "Feature not supported." and
"not present" stay for a controller that answers so: c1, of family 6, whose
firmware has no Tavrel setting, and which has no battery module. The "eio"
fault fails the GET_PARAM (opcode 0x52) that the command's json counts to:

  $ cat > settings.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}],
  >    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}],
  >    "battery": {"present": true}},
  >   {"host": 1, "family": 6, "drives": [{"port": 0}, {"port": 1}],
  >    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]}
  > JSON
  $ cat > read-eio <<'EOF'
  > eio       {"type": "errno", "errno": "EIO", "opcode": 82, "count": 1}
  > EOF
  $ cat > setting-reads <<'EOF'
  > {"table":"0x300","id":28} /c0/u0 show tavrel
  > {"table":"0x8006","id":64} /c0/bbu show all
  > {"table":"0x8006","id":64} /c0/bbu test quiet
  > EOF
  $ cat > setting-counts <<'EOF'
  > {"skip":14} /c0/u0 show tavrel
  > {"skip":14} /c0/u0 set tavrel=rebuild
  > {"skip":9} /c0/bbu show all
  > {"skip":9} /c0/bbu test quiet
  > EOF
  $ echo 'none      {"type": "param", "table": "0x300", "id": 28, "op": "set"}' > no-fault
  $ cat > absent <<'EOF'
  > {} /c1/u0 show tavrel
  > {} /c1/u0 set tavrel=rebuild
  > {} /c1/bbu show all
  > {} /c1/bbu test quiet
  > EOF
  $ table settings.json 0 refused setting-reads
  none      /c0/u0 show tavrel   0
  none      /c0/bbu show all     0
  none      /c0/bbu test quiet   0 DONE CHANGED
  param     /c0/u0 show tavrel   1  Parameter index does not exist
  param     /c0/bbu show all     1  Parameter index does not exist
  param     /c0/bbu test quiet   1  Parameter index does not exist
  $ table settings.json 0 read-eio setting-counts
  eio       /c0/u0 show tavrel   1 (0x09:0x0005): Input/output error
  eio       /c0/u0 set tavrel=rebuild 1 (0x09:0x0005): Input/output error
  eio       /c0/bbu show all     1 (0x09:0x0005): Input/output error
  eio       /c0/bbu test quiet   1 (0x09:0x0005): Input/output error
  $ table settings.json 1 no-fault absent
  none      /c1/u0 show tavrel   1 Error: (CLI:149) Feature not supported.
  none      /c1/u0 set tavrel=rebuild 1 Error: (CLI:149) Feature not supported.
  none      /c1/bbu show all     1 Error: (CLI:059) Battery Backup Unit is not present.
  none      /c1/bbu test quiet   1 Error: (CLI:059) Battery Backup Unit is not present.

The battery's status word (table 0x8006 parameter 2) that cannot be read
says nothing about the module either. When the set-up's read of it fails,
the verbs that need the battery answer that read's error:

  $ cat > status-word <<'EOF'
  > {"table":"0x8006","id":2} /c0/bbu show
  > {"table":"0x8006","id":2} /c0/bbu show all
  > {"table":"0x8006","id":2} /c0/bbu test quiet
  > EOF
  $ table settings.json 0 refused status-word
  none      /c0/bbu show         0
  none      /c0/bbu show all     0
  none      /c0/bbu test quiet   0 DONE CHANGED
  param     /c0/bbu show         1  Parameter index does not exist
  param     /c0/bbu show all     1  Parameter index does not exist
  param     /c0/bbu test quiet   1  Parameter index does not exist

When no read of it succeeds, a listing shows what it could read and ends
as failed: the controller's row of the list ends at its BBU cell, with the
error after it, and the other controllers' rows still follow; the
controller's report ends with the error after its tables:

  $ sed 's/"host": 0,/"host": 0, "faults": [{"type": "param", "table": "0x8006", "id": 2, "op": "get"}],/' \
  >   settings.json > root/scenario.json
  $ vk_cli-emu show > out 2> err; echo "[$?]"; cat out err
  [1]
  
  Ctl   Model        (V)Ports  Drives   Units   NotOpt  RRate   VRate  BBU
  ------------------------------------------------------------------------
  c0    VK-F7        4         2        1       0       5       5      
  c1    VK-F6        4         2        1       0       5       5      -        
  
   Parameter index does not exist
  
  $ vk_cli-emu /c0 show > out 2> err; echo "[$?]"; cat out err
  [1]
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-1    OK             -       -       -       931.513   ON     OFF    
  
  VPort Status         Unit Size      Type  Phy Encl-Slot    Model
  ------------------------------------------------------------------------------
  p0    OK             u0   931.51 GB SATA  0   -            VKD-1000
  p1    OK             u0   931.51 GB SATA  1   -            VKD-1000
   Parameter index does not exist
  
  

The same holds for every cell of the list and of the controller's tables:
a read that fails ends its own row, with its error after it, never the
rows after it. The list with each read of a c0 cell failing (the model,
the drive count, the two task rates, the battery's status word and its
status code), and the controller's report of c0 with each read of a cell of
u0's row, of p0's row and of the battery's row failing; the brackets hold
the rows printed:

  $ cat > tables.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 7,
  >    "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
  >    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]},
  >              {"unit": 1, "type": "raid1", "ports": [2, 3]}],
  >    "battery": {"present": true}},
  >   {"host": 1, "family": 6, "drives": [{"port": 0}, {"port": 1}],
  >    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]}
  > JSON
  $ cat > list-cells <<'EOF'
  > model     {"type": "param", "table": "0x402", "id": 8, "op": "get"}
  > drives    {"type": "param", "table": "0x2", "id": 2, "op": "get"}
  > rrate     {"type": "param", "table": "0x840C", "id": 5, "op": "get"}
  > vrate     {"type": "param", "table": "0x840C", "id": 6, "op": "get"}
  > bbuword   {"type": "param", "table": "0x8006", "id": 2, "op": "get"}
  > bbustatus {"type": "param", "table": "0x8006", "id": 65, "op": "get"}
  > EOF
  $ echo '{} show' > list
  $ table tables.json 0 list-cells list '^c[0-9]+ '
  model     show                 1  Parameter index does not exist [c0 c1]
  drives    show                 1  Parameter index does not exist [c0 c1]
  rrate     show                 1  Parameter index does not exist [c0 c1]
  vrate     show                 1  Parameter index does not exist [c0 c1]
  bbuword   show                 1  Parameter index does not exist [c0 c1]
  bbustatus show                 1  Parameter index does not exist [c0 c1]
  $ cat > report-cells <<'EOF'
  > u0stripe  {"type": "param", "table": "0x300", "id": 12, "op": "get"}
  > u0size    {"type": "param", "table": "0x300", "id": 13, "op": "get"}
  > u0cache   {"type": "param", "table": "0x300", "id": 14, "op": "get"}
  > p0unit    {"type": "param", "table": "0x200", "id": 11, "op": "get"}
  > p0size    {"type": "param", "table": "0x200", "id": 23, "op": "get"}
  > p0model   {"type": "param", "table": "0x200", "id": 3, "op": "get"}
  > p0type    {"type": "param", "table": "0x200", "id": 24, "op": "get"}
  > bbustatus {"type": "param", "table": "0x8006", "id": 65, "op": "get"}
  > bbuhours  {"type": "param", "table": "0x8006", "id": 10, "op": "get"}
  > bbutest   {"type": "param", "table": "0x8006", "id": 9, "op": "get"}
  > EOF
  $ echo '{} /c0 show' > report
  $ table tables.json 0 report-cells report '^(u|p)[0-9]+ |^bbu '
  u0stripe  /c0 show             1  Parameter index does not exist [u0 u1 p0 p1 p2 p3 bbu]
  u0size    /c0 show             1  Parameter index does not exist [u0 u1 p0 p1 p2 p3 bbu]
  u0cache   /c0 show             1  Parameter index does not exist [u0 u1 p0 p1 p2 p3 bbu]
  p0unit    /c0 show             1  Parameter index does not exist [u0 u1 p0 p1 p2 p3 bbu]
  p0size    /c0 show             1  Parameter index does not exist [u0 u1 p0 p1 p2 p3 bbu]
  p0model   /c0 show             1  Parameter index does not exist [u0 u1 p0 p1 p2 p3 bbu]
  p0type    /c0 show             1  Parameter index does not exist [u0 u1 p0 p1 p2 p3 bbu]
  bbustatus /c0 show             1  Parameter index does not exist [u0 u1 p0 p1 p2 p3 bbu]
  bbuhours  /c0 show             1  Parameter index does not exist [u0 u1 p0 p1 p2 p3 bbu]
  bbutest   /c0 show             1  Parameter index does not exist [u0 u1 p0 p1 p2 p3 bbu]

A rescan lays out its port scans and its import by the firmware's release
level (SRL). A controller that refuses to tell it is taken for older
firmware; a read of it that fails in the operating system fails that step
with its own error, and the rescan, which goes on past a failed step, ends
with it. The machine: unit 1, marked as gone (flags 4), is dropped and
imported again from drives 2 and 3; the fault hits the SRL read of the scan
that adds drive 2 back (35), of drive 3 (37) and of the import (42):

  $ cat > rescan.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "ports": 4,
  >   "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]},
  >             {"unit": 1, "type": "raid1", "ports": [2, 3], "flags": 4}]}]}
  > JSON
  $ cat > srl-reads <<'EOF'
  > {"skip":35} /c0 rescan
  > {"skip":37} /c0 rescan
  > {"skip":42} /c0 rescan
  > EOF
  $ table rescan.json 0 read-eio srl-reads
  eio       /c0 rescan           1 (0x09:0x0005): Input/output error CHANGED
  eio       /c0 rescan           1 (0x09:0x0005): Input/output error CHANGED
  eio       /c0 rescan           1 (0x09:0x0005): Input/output error CHANGED

A value of the controller's report (`/c0 show all`) that cannot be read
ends only its own line: its error stands in place of that line, every
other line and table of the report follows, and the report ends as failed.
Each fault with the lines gone from the fault-free report and those added
(family 7, and family 4 for its cache-on-degrade line); the exported-JBOD
line says "Failed." before its error:

  $ cat > report.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}], "battery": {"present": true}}]}
  > JSON
  $ sed 's/"family": 7/"family": 4/' report.json > report4.json
  $ cat > report-faults <<'EOF'
  > report.json  drives    {"type": "param", "table": "0x2", "id": 2, "op": "get"}
  > report.json  jbod      {"type": "param", "table": "0x403", "id": 17, "op": "get"}
  > report.json  spinup    {"type": "param", "table": "0x403", "id": 7, "op": "get"}
  > report.json  stagger   {"type": "param", "table": "0x403", "id": 8, "op": "get"}
  > report.json  rrate     {"type": "param", "table": "0x840C", "id": 5, "op": "get"}
  > report.json  vrate     {"type": "param", "table": "0x840C", "id": 6, "op": "get"}
  > report4.json ondegrade {"type": "param", "table": "0x403", "id": 18, "op": "get"}
  > EOF
  $ while read -r machine name fault; do
  >   cp "$machine" root/scenario.json; vk_cli-emu /c0 show all > clean
  >   sed "s/\"host\": 0,/\"host\": 0, \"faults\": [$fault],/" "$machine" > root/scenario.json
  >   vk_cli-emu /c0 show all > out 2> err
  >   echo "$name: status $?, $(grep -c . err) error: $(grep . err)"
  >   diff clean out | sed -n 's/^< /  gone: /p; s/^> /  added: /p'
  > done < report-faults
  drives: status 1, 1 error:  Parameter index does not exist
    gone: /c0 Number of Drives = 2
  jbod: status 1, 1 error:  Parameter index does not exist
    gone: /c0 JBOD Export Policy = off
    added: Failed.
  spinup: status 1, 1 error:  Parameter index does not exist
    gone: /c0 Disk Spinup Policy = 0
  stagger: status 1, 1 error:  Parameter index does not exist
    gone: /c0 Spinup Stagger Time Policy (sec) = 0
  rrate: status 1, 1 error:  Parameter index does not exist
    gone: /c0 Rebuild Rate = 5
  vrate: status 1, 1 error:  Parameter index does not exist
    gone: /c0 Verify Rate = 5
  ondegrade: status 1, 1 error:  Parameter index does not exist
    gone: /c0 Cache on Degrade Policy = Follow Unit Policy

A row is cut at the cell whose read failed, its name printed: a port whose
drive status cannot be read (the first read of the controller's status
array fails), and a unit of an older controller whose progress cannot be
read (a verify at 40 %):

  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}],
  >   "faults": [{"type": "param", "table": "0x2", "id": 3, "op": "get", "count": 1}]}]}
  > JSON
  $ vk_cli-emu /c0 show 2>&1; echo "status $?"
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-1    OK             -       -       -       931.513   ON     OFF    
  
  VPort Status         Unit Size      Type  Phy Encl-Slot    Model
  ------------------------------------------------------------------------------
  p0    
   Parameter index does not exist
  
  p1    OK             u0   931.51 GB SATA  1   -            VKD-1000
  
  status 1
  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 3, "drives": [{"port": 0}, {"port": 1}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1], "status": "verifying", "progress": 40}]}]}
  > JSON
  $ vk_cli-emu /c0 show unitstatus
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-1    VERIFYING      -       40%     -       931.512   ON     -      
  
  $ sed -i 's/"host": 0,/"host": 0, "faults": [{"type": "param", "table": "0x406", "id": 2, "op": "get"}],/' root/scenario.json
  $ vk_cli-emu /c0 show unitstatus 2>&1; echo "status $?"
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-1    VERIFYING      
  (0x0E:0x16C1): Parameter index does not exist
  
  
  status 1

So does a value of a unit's, a drive's or the battery's report (`show
all`): its error stands in place of its line and every other line follows.
Each fault (the first read of that value fails) with the lines gone from
the fault-free report and those added (family 7):

  $ cat > attributes.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "ports": 4,
  >   "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1], "write_cache": false}],
  >   "battery": {"present": true}}]}
  > JSON
  $ cat > attribute-faults <<'EOF'
  > /c0/u0  0x300  13
  > /c0/u0  0x300  14
  > /c0/u0  0x300  15
  > /c0/u0  0x300  28
  > /c0/p0  0x2    3
  > /c0/p0  0x200  3
  > /c0/p0  0x200  4
  > /c0/p0  0x200  11
  > /c0/p0  0x200  14
  > /c0/p0  0x200  17
  > /c0/p0  0x200  18
  > /c0/p0  0x200  23
  > /c0/p0  0x8    2
  > /c0/bbu 0x8006 3
  > /c0/bbu 0x8006 9
  > /c0/bbu 0x8006 65
  > EOF
  $ while read -r object table id; do
  >   cp attributes.json root/scenario.json; vk_cli-emu $object show all > clean
  >   fault="{\"type\": \"param\", \"table\": \"$table\", \"id\": $id, \"op\": \"get\", \"count\": 1}"
  >   sed "s/\"host\": 0,/\"host\": 0, \"faults\": [$fault],/" attributes.json > root/scenario.json
  >   vk_cli-emu $object show all > out 2> err
  >   echo "$object $table id $id: status $?, $(grep -c . err) error: $(grep . err)"
  >   diff clean out | sed -n 's/^< /  gone: /p; s/^> /  added: /p'
  > done < attribute-faults
  /c0/u0 0x300 id 13: status 1, 1 error:  Parameter index does not exist
    gone: /c0/u0 Write Cache = off
  /c0/u0 0x300 id 14: status 1, 1 error:  Parameter index does not exist
    gone: /c0/u0 Auto Verify Policy = off       
  /c0/u0 0x300 id 15: status 1, 1 error:  Parameter index does not exist
    gone: /c0/u0 Ignore ECC policy = off       
  /c0/u0 0x300 id 28: status 1, 1 error:  Parameter index does not exist
    gone: /c0/u0 Tavrel setting = all
  /c0/p0 0x2 id 3: status 1, 1 error:  Parameter index does not exist
    gone: /c0/p0 Status = OK
  /c0/p0 0x200 id 3: status 1, 1 error:  Parameter index does not exist
    gone: /c0/p0 Model = VKD-1000
  /c0/p0 0x200 id 4: status 1, 1 error:  Parameter index does not exist
    gone: /c0/p0 Serial = D0
  /c0/p0 0x200 id 11: status 1, 1 error:  Parameter index does not exist
    gone: /c0/p0 Belongs to Unit = u0
  /c0/p0 0x200 id 14: status 1, 1 error:  Parameter index does not exist
    gone: /c0/p0 Firmware Version = 1.00
  /c0/p0 0x200 id 17: status 1, 1 error:  Parameter index does not exist
    gone: /c0/p0 Link Speed Supported = 1.5 Gbps and 3.0 Gbps
  /c0/p0 0x200 id 18: status 1, 1 error:  Parameter index does not exist
    gone: /c0/p0 Link Speed = 3.0 Gbps
  /c0/p0 0x200 id 23: status 1, 1 error:  Parameter index does not exist
    gone: /c0/p0 Capacity = 931.51 GB (1953525168 Blocks)
  /c0/p0 0x8 id 2: status 1, 1 error:  Parameter index does not exist
    gone: /c0/p0 Identify Status = N/A
  /c0/bbu 0x8006 id 3: status 1, 1 error:  Parameter index does not exist
    gone: /c0/bbu Serial Number             = 
  /c0/bbu 0x8006 id 9: status 1, 1 error:  Parameter index does not exist
    gone: /c0/bbu Last Capacity Test        = 
  /c0/bbu 0x8006 id 65: status 1, 1 error:  Parameter index does not exist
    gone: /c0/bbu BBU Status                = OK
