An enclosure that is there may answer an INQUIRY once with a word that asks
for the command again: a unit attention after a reset or a hot-plug, an
aborted command, a SAS open reject to retry. The probe of a position sends
its INQUIRY again while such a word comes back, three times in all, so a
top-level name (/eK, numbered across the controllers) stays where it was
and a change reaches the enclosure the user named. Three such words running
still mean nothing there, as does any other word of a command the firmware
ran; a word of a command it never ran fails the list.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ words="0x0296 0x0297 0x0298 0x029A 0x02B9 0x02BB 0x02BC"

c0 and c1 are family-7 controllers (SES). c0 has a LUN mode at every
position, so that its empty ones are probed too, and enclosures at
positions 0 and 5; c1 has one at position 0. Without a fault they are e0,
e1 and e2. c0's pass-throughs of a command start with the INQUIRY and the
configuration page of position 0, the INQUIRYs of positions 1 to 5, then
the page of position 5 and the INQUIRYs of positions 6 to 15:

  $ cat > ses.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}],
  >    "params": {"8": {"4": [2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2]}},
  >    "enclosures": [{"position": 0, "vendor": "FIRST", "slots": [{"port": 0}, {}]},
  >                   {"position": 5, "vendor": "SECOND", "slots": [{"port": 1}, {}]}]},
  >   {"host": 1, "family": 7, "drives": [{"port": 0}],
  >    "enclosures": [{"position": 0, "vendor": "THIRD", "slots": [{"port": 0}, {}]}]}]}
  > JSON

`fault M F` puts the fault F on c0 of machine M; `row` runs a command and
prints its status, its first line and its first error, and then which
slots are lit (`lit`, read once the fault is spent); `each W M F C` runs
the command C once for each word of W, the word given where F says:

  $ fault() { sed "s/\"host\": 0,/\"host\": 0, \"faults\": [$2],/" "$1" > root/scenario.json; }
  $ word() { echo "{\"type\": \"firmware_error\", \"opcode\": 16, \"error\": \"$1\", $2}"; }
  $ lit() { for e in e0 e1 e2; do vk_cli-emu /$e/slot0 show identify; done | grep ' = On' | cut -d' ' -f1; }
  $ row() {
  >   vk_cli-emu "$@" > out 2> err; s=$?
  >   echo "$s $(grep -m1 . out)$(grep -m1 . err) | lit: $(lit)"
  > }
  $ listed() { vk_cli-emu show | grep '^e[0-9]' | cut -d' ' -f1 | tr '\n' ' '; echo; }
  $ vendor() { vk_cli-emu /$1 show vendor | grep -m1 .; }
  $ each() {
  >   ws=$1 m=$2 where=$3; shift 3
  >   for w in $ws; do fault "$m" "$(word $w "$where")"; echo "$w $("$@")"; done
  > }

Without a fault:

  $ cp ses.json root/scenario.json
  $ listed
  e0 e1 e2 
  $ row /e1/slot0 set identify=on
  0 Setting Slot Identify on /c0/e1/slot0 to [on] ... Done. | lit: /c0/e1/slot0

Each word once at the INQUIRY of position 0 (e0) and of position 5 (e1):
every enclosure keeps its number, and the slot the user named is lit:

  $ for w in $words; do
  >   fault ses.json "$(word $w '"count": 1')"; echo "$w e0: $(listed)"
  >   fault ses.json "$(word $w '"skip": 6, "count": 1')"; echo "$w e1: $(row /e1/slot0 set identify=on)"
  > done
  0x0296 e0: e0 e1 e2 
  0x0296 e1: 0 Setting Slot Identify on /c0/e1/slot0 to [on] ... Done. | lit: /c0/e1/slot0
  0x0297 e0: e0 e1 e2 
  0x0297 e1: 0 Setting Slot Identify on /c0/e1/slot0 to [on] ... Done. | lit: /c0/e1/slot0
  0x0298 e0: e0 e1 e2 
  0x0298 e1: 0 Setting Slot Identify on /c0/e1/slot0 to [on] ... Done. | lit: /c0/e1/slot0
  0x029A e0: e0 e1 e2 
  0x029A e1: 0 Setting Slot Identify on /c0/e1/slot0 to [on] ... Done. | lit: /c0/e1/slot0
  0x02B9 e0: e0 e1 e2 
  0x02B9 e1: 0 Setting Slot Identify on /c0/e1/slot0 to [on] ... Done. | lit: /c0/e1/slot0
  0x02BB e0: e0 e1 e2 
  0x02BB e1: 0 Setting Slot Identify on /c0/e1/slot0 to [on] ... Done. | lit: /c0/e1/slot0
  0x02BC e0: e0 e1 e2 
  0x02BC e1: 0 Setting Slot Identify on /c0/e1/slot0 to [on] ... Done. | lit: /c0/e1/slot0

Twice running is still a transient answer; three times running, the
position has nothing there, as the firmware keeps saying: e1 is then c1's
enclosure, and the change goes to it. That is the price of taking what the
firmware answers at face value:

  $ fault ses.json "$(word 0x0297 '"skip": 6, "count": 2')"; vendor e1
  /c0/e1 Vendor = SECOND  
  $ fault ses.json "$(word 0x0297 '"skip": 6, "count": 3')"; vendor e1
  /c1/e1 Vendor = THIRD   
  $ each "$words" ses.json '"skip": 6, "count": 3' row /e1/slot0 set identify=on
  0x0296 0 Setting Slot Identify on /c1/e1/slot0 to [on] ... Done. | lit: /c1/e2/slot0
  0x0297 0 Setting Slot Identify on /c1/e1/slot0 to [on] ... Done. | lit: /c1/e2/slot0
  0x0298 0 Setting Slot Identify on /c1/e1/slot0 to [on] ... Done. | lit: /c1/e2/slot0
  0x029A 0 Setting Slot Identify on /c1/e1/slot0 to [on] ... Done. | lit: /c1/e2/slot0
  0x02B9 0 Setting Slot Identify on /c1/e1/slot0 to [on] ... Done. | lit: /c1/e2/slot0
  0x02BB 0 Setting Slot Identify on /c1/e1/slot0 to [on] ... Done. | lit: /c1/e2/slot0
  0x02BC 0 Setting Slot Identify on /c1/e1/slot0 to [on] ... Done. | lit: /c1/e2/slot0

So it is, already at the first answer, for every other word of a command
the firmware ran (the target's sense data, an unknown sense key, an open
failure with no destination, an illegal request): none is sent again. A
word of a command the firmware never ran fails the list, and no name
moves:

  $ each "0x02C2 0x0299 0x02BA 0x0295" ses.json '"skip": 6, "count": 1' row /e1/slot0 set identify=on
  0x02C2 0 Setting Slot Identify on /c1/e1/slot0 to [on] ... Done. | lit: /c1/e2/slot0
  0x0299 0 Setting Slot Identify on /c1/e1/slot0 to [on] ... Done. | lit: /c1/e2/slot0
  0x02BA 0 Setting Slot Identify on /c1/e1/slot0 to [on] ... Done. | lit: /c1/e2/slot0
  0x0295 0 Setting Slot Identify on /c1/e1/slot0 to [on] ... Done. | lit: /c1/e2/slot0
  $ fault ses.json "$(word 0x0103 '"skip": 6, "count": 1')"; row /e1/slot0 set identify=on
  1  SGL size does not match command | lit: 

After a word asking again, the next answer decides as it would alone: a
word of a command never run, a failure in the operating system and a reply
that came back spoiled fail the list; another word of a command that ran
finds nothing there. (An errno fault meets the request before the firmware
does, so its skip counts the first try.)

  $ errno() { echo "{\"type\": \"errno\", \"opcode\": 16, \"errno\": \"EIO\", $1}"; }
  $ spoiled() { echo "{\"type\": \"reply\", \"opcode\": 16, \"fill\": 255, $1}"; }
  $ fault ses.json "$(word 0x0297 '"skip": 6, "count": 1'), $(word 0x0103 '"skip": 6, "count": 1')"
  $ row /e1/slot0 set identify=on
  1  SGL size does not match command | lit: 
  $ fault ses.json "$(word 0x0297 '"skip": 6, "count": 1'), $(errno '"skip": 7, "count": 1')"
  $ row /e1/slot0 set identify=on
  1 (0x09:0x0005): Input/output error | lit: 
  $ fault ses.json "$(word 0x0297 '"skip": 6, "count": 1'), $(spoiled '"skip": 7, "count": 1')"
  $ row /e1/slot0 set identify=on
  1 (0x09:0x004A): Bad message | lit: 
  $ fault ses.json "$(word 0x0297 '"skip": 6, "count": 1'), $(word 0x02C2 '"skip": 6, "count": 1')"
  $ row /e1/slot0 set identify=on
  0 Setting Slot Identify on /c1/e1/slot0 to [on] ... Done. | lit: /c1/e2/slot0

An empty position that gives such a word every time (here positions 6 to
15, ten of them) has nothing there after three INQUIRYs, and every
enclosure is listed as without the fault. Without a fault c0 receives
sixteen INQUIRYs; with it, twenty more, which spend the fault's thirty
firings; with any other word, no more than without it:

  $ inquiries() { VK_EMU_TRACE=1 vk_cli-emu show 2>&1 >/dev/null | grep -c '^vk-emu: c0 .* cdb 0x12 '; }
  $ cp ses.json root/scenario.json; inquiries
  16
  $ for w in $words 0x02C2 0x02BA; do
  >   n=30; case " $words " in *" $w "*) ;; *) n=10 ;; esac
  >   fault ses.json "$(word $w "\"skip\": 8, \"count\": $n")"
  >   echo "$w $(inquiries) INQUIRYs, faults left: $(grep -c '"faults"' root/scenario.json), $(listed)"
  > done
  0x0296 36 INQUIRYs, faults left: 0, e0 e1 e2 
  0x0297 36 INQUIRYs, faults left: 0, e0 e1 e2 
  0x0298 36 INQUIRYs, faults left: 0, e0 e1 e2 
  0x029A 36 INQUIRYs, faults left: 0, e0 e1 e2 
  0x02B9 36 INQUIRYs, faults left: 0, e0 e1 e2 
  0x02BB 36 INQUIRYs, faults left: 0, e0 e1 e2 
  0x02BC 36 INQUIRYs, faults left: 0, e0 e1 e2 
  0x02C2 16 INQUIRYs, faults left: 0, e0 e1 e2 
  0x02BA 16 INQUIRYs, faults left: 0, e0 e1 e2 

The identify of a port finds the drive's slot from the drive's own
enclosure and slot numbers. When the enclosure list of the command did not
find that enclosure, it probes the position itself, and asks again the
same way. Three words at e1's INQUIRY in the list (the first fault), then
two at the port's own probe, after the INQUIRYs of positions 6 to 15 (the
second), and the port's slot is still found; a third one there, and it
has none:

  $ cp ses.json root/scenario.json; vk_cli-emu /c0/p1 show identify
  /c0/p1 Identify Status = off
  
  $ for w in $words; do
  >   fault ses.json "$(word $w '"skip": 6, "count": 3'), $(word $w '"skip": 16, "count": 2')"
  >   echo "$w $(vk_cli-emu /c0/p1 show identify | grep -m1 .)"
  > done
  0x0296 /c0/p1 Identify Status = off
  0x0297 /c0/p1 Identify Status = off
  0x0298 /c0/p1 Identify Status = off
  0x029A /c0/p1 Identify Status = off
  0x02B9 /c0/p1 Identify Status = off
  0x02BB /c0/p1 Identify Status = off
  0x02BC /c0/p1 Identify Status = off
  $ fault ses.json "$(word 0x0297 '"skip": 6, "count": 3'), $(word 0x0297 '"skip": 16, "count": 3')"
  $ vk_cli-emu /c0/p1 show identify
  /c0/p1 Identify Status = N/A
  

An SES enclosure in two parts answers the INQUIRY of each of its LUNs; a
word asking again at LUN 1 leaves it both parts, here a fan in each:

  $ cat > luns.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}],
  >   "enclosures": [{"position": 0, "subenclosures": [{"fans": [{}]}, {"fans": [{}]}]}]}]}
  > JSON
  $ fans() { vk_cli-emu /e0 show fans | grep -c '^fan'; }
  $ each "$words" luns.json '"skip": 1, "count": 2' fans
  0x0296 2
  0x0297 2
  0x0298 2
  0x029A 2
  0x02B9 2
  0x02BB 2
  0x02BC 2
  $ fault luns.json "$(word 0x0296 '"skip": 1, "count": 3')"; fans
  1

An enclosure of the vendor "AMI" gives its product revision in the INQUIRY
data of each LUN, read after that LUN's configuration page; it is asked
again the same way. The fifth pass-through is LUN 0's (before it: the
INQUIRYs of LUNs 0, 1 and 2, and the page of LUN 0):

  $ cat > ami.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}],
  >   "enclosures": [{"position": 0, "vendor": "AMI",
  >     "subenclosures": [{"slots": [{"port": 0}], "inquiry_revision": "R2B7"},
  >                       {"slots": [{"port": 1}]}]}]}]}
  > JSON
  $ for n in 1 2 3; do
  >   fault ami.json "$(word 0x0296 "\"skip\": 4, \"count\": $n")"; echo "$n: $(vk_cli-emu /e0 show prodrev | grep -m1 .)"
  > done
  1: /c0/e0 Product Revision = R2B7
  2: /c0/e0 Product Revision = R2B7
  3: /c0/e0 Product Revision = 

The same on two family-6 controllers whose enclosures speak SAF-TE, where
a position is probed with a single INQUIRY (target 64, the position as
LUN), positions 0 to 15 in turn:

  $ cat > safte.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 6, "drives": [{"port": 0}, {"port": 1}],
  >    "enclosures": [{"position": 0, "protocol": "saf-te", "slots": [{"port": 0}, {}]},
  >                   {"position": 5, "protocol": "saf-te", "slots": [{"port": 1}, {}]}]},
  >   {"host": 1, "family": 6, "drives": [{"port": 0}],
  >    "enclosures": [{"position": 0, "protocol": "saf-te", "slots": [{"port": 0}, {}]}]}]}
  > JSON
  $ each "$words" safte.json '"skip": 5, "count": 2' row /e1/slot0 set identify=on
  0x0296 0 Setting Slot Identify on /c0/e1/slot0 to [on] ... Done. | lit: /c0/e1/slot0
  0x0297 0 Setting Slot Identify on /c0/e1/slot0 to [on] ... Done. | lit: /c0/e1/slot0
  0x0298 0 Setting Slot Identify on /c0/e1/slot0 to [on] ... Done. | lit: /c0/e1/slot0
  0x029A 0 Setting Slot Identify on /c0/e1/slot0 to [on] ... Done. | lit: /c0/e1/slot0
  0x02B9 0 Setting Slot Identify on /c0/e1/slot0 to [on] ... Done. | lit: /c0/e1/slot0
  0x02BB 0 Setting Slot Identify on /c0/e1/slot0 to [on] ... Done. | lit: /c0/e1/slot0
  0x02BC 0 Setting Slot Identify on /c0/e1/slot0 to [on] ... Done. | lit: /c0/e1/slot0
  $ fault safte.json "$(word 0x02BB '"skip": 5, "count": 3')"; row /e1/slot0 set identify=on
  0 Setting Slot Identify on /c1/e1/slot0 to [on] ... Done. | lit: /c1/e2/slot0
  $ cp safte.json root/scenario.json; inquiries
  16
  $ fault safte.json "$(word 0x02BC '"skip": 6, "count": 30')"; echo "$(inquiries), $(listed)"
  36, e0 e1 e2 
