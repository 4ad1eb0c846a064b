The disk-set commands: a disk set groups drives on channels that both nodes
of a cluster are cabled to, so that one node owns them and the other can
take them over. disk_set list shows the sets, the other commands make,
change and remove them. Their rows belong to the cluster hosts' families:
`clusterforall` offers them here.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cli() { ubocli-emu clusterforall "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }

Without `clusterforall` the group does not exist on this host:

  $ ubocli-emu 'open ubo0 : disk_set list' | tail -n +10
  Parsing Error: <Unrecognized subcommand>
  >>>  disk_set list 
  >>>      ^

The default machine has no disk sets, and its drives sit on channels no
other node reaches, so a set cannot be made there:

  $ cli 'open ubo0 : disk_set list : disk_set create 1 : disk_set delete 1 2'
  
  Executing: open "ubo0" 
  
  
  Executing: disk_set list 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  
  Command Error: <Have no disk sets.>
  
  
  Executing: disk_set create (ID=1) 
  
  
  Command Error: <The operation could not be accomplished because one or more of the specified disks is not connected to a shared channel (bus).>
  
  
  Executing: disk_set delete 1  2  
  
  Command Error: <Have no disk sets.>
  
  [1]

A machine with bus 1 cabled to shared channel 2. The set labelled data is
this node's and attached, Data is owned by nobody, managed by the host OS
and a spare pool; the third belongs to a host this node does not know and
fills its label's 32 characters:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [
  >   {"host": 0, "info": {"serial": 4369, "serial_signature": 4210749441, "shared_channels": [255, 2]},
  >    "disks": [{"bus": 0, "target": 0},
  >              {"bus": 1, "target": 0, "disk_set": 0}, {"bus": 1, "target": 1, "disk_set": 0},
  >              {"bus": 1, "target": 2, "disk_set": 1}, {"bus": 1, "target": 3, "disk_set": 2},
  >              {"bus": 1, "target": 4}, {"bus": 1, "target": 5}, {"bus": 1, "target": 6}],
  >    "disk_sets": [
  >      {"label": "data", "stamp": 546106480739266314, "owner": "self", "attached": true,
  >       "created": 546106480739266314},
  >      {"label": "Data", "stamp": 564120879248748298, "owner": "none", "attached": false,
  >       "spare": true, "os_managed": true, "created": 564120879248748298},
  >      {"label": "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "stamp": 582135277758230282, "owner": 12345,
  >       "attached": false, "created": 163572233518755594}]}]}}
  > JSON
  $ cp "$UBO_EMU_ROOT/scenario.json" cabled.json
  $ data='0x079428f36a00af0a 0xfafaf00100001111'
  $ Data='0x07d428f36a00af0a 0xfafaf00100001111'
  $ far='0x081428f36a00af0a 0xfafaf00100001111'

The owner column names the host by its name when it is this node; the
open adapter's record carries no host name, so the column stays blank:

  $ cli 'open ubo0 : disk_set list : disk_set list /full /members'
  
  Executing: open "ubo0" 
  
  
  Executing: disk_set list 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  0x079428f36a00af0a 0xfafaf00100001111                         2      YES
  NO                 data                                     YES       NO
  0x07d428f36a00af0a 0xfafaf00100001111 Unowned                 1       NO
  YES                Data                                     YES      YES
  0x081428f36a00af0a 0xfafaf00100001111 Unknown                 1       NO
  NO                 ABCDEFGHIJKLMNOPQRSTUVWXYZ012345         YES       NO
  
  
  
  Executing: disk_set list /full=TRUE /members=TRUE 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached 
  OS Managed         Label                                 Shared Spare    Created
  ------------------ ------------------ ------------------ ------ -------- ---------------
  0x079428f36a00af0a 0xfafaf00100001111                         2      YES
  NO                 data                                     YES       NO 3/15/2006-10:20:30 
  
  
  Members of the Disk Set:
  
      B:ID:L
      ------
      1:00:0
      1:01:0
  0x07d428f36a00af0a 0xfafaf00100001111 Unowned                 1       NO
  YES                Data                                     YES      YES 3/15/2006-10:20:31 
  
  
  Members of the Disk Set:
  
      B:ID:L
      ------
      1:02:0
  0x081428f36a00af0a 0xfafaf00100001111 Unknown                 1       NO
  NO                 ABCDEFGHIJKLMNOPQRSTUVWXYZ012345         YES       NO 4/1/2006-8:5:9 
  
  
  Members of the Disk Set:
  
      B:ID:L
      ------
      1:03:0
  
  
  [1]

A label selects the first set of that label. Only the filter is folded to
lower case, so "Data" finds the set labelled data, never the one labelled
Data; a label no set has shows the header alone:

  $ cli 'open ubo0 : disk_set list Data : disk_set list DATA : disk_set list Nothing'
  
  Executing: open "ubo0" 
  
  
  Executing: disk_set list "Data" 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  0x079428f36a00af0a 0xfafaf00100001111                         2      YES
  NO                 data                                     YES       NO
  
  
  
  
  Executing: disk_set list "DATA" 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  0x079428f36a00af0a 0xfafaf00100001111                         2      YES
  NO                 data                                     YES       NO
  
  
  
  
  Executing: disk_set list "Nothing" 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  
  
  [1]

Ownership. A set the host OS manages is changed only /unconditional; an
attached set is detached before it is released; a set of another host is
taken by force. The partner node is not open in this program, so what
names it fails:

  $ cli "open ubo0 : disk_set takeownership $Data : disk_set takeownership /unconditional $Data : disk_set releaseownership $data : disk_set detach $data : disk_set releaseownership $data : disk_set forceownership $far : disk_set takeownership /partner $far : disk_set list"
  
  Executing: open "ubo0" 
  
  
  Executing: disk_set takeownership 564,120,879,248,748,298  18,085,031,140,745,285,905  
  
  Command Error: <Disk set is managed by the host (wolfpack).>
  
  
  Executing: disk_set takeownership /unconditional=TRUE 564,120,879,248,748,298  18,085,031,140,745,285,905  
  
  
  
  Executing: disk_set releaseownership 546,106,480,739,266,314  18,085,031,140,745,285,905  
  
  Command Error: <The disk set is still attached. Try to detach it.>
  
  
  Executing: disk_set detach 546,106,480,739,266,314  18,085,031,140,745,285,905  
  
  
  
  Executing: disk_set releaseownership 546,106,480,739,266,314  18,085,031,140,745,285,905  
  
  
  
  Executing: disk_set forceownership 582,135,277,758,230,282  18,085,031,140,745,285,905  
  
  
  
  Executing: disk_set takeownership /partner=TRUE 582,135,277,758,230,282  18,085,031,140,745,285,905  
  
  Command Error: <The requested controller does not exist.>
  
  
  Executing: disk_set list 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  0x079428f36a00af0a 0xfafaf00100001111 Unowned                 2       NO
  NO                 data                                     YES       NO
  0x07d428f36a00af0a 0xfafaf00100001111                         1       NO
  YES                Data                                     YES      YES
  0x081428f36a00af0a 0xfafaf00100001111                         1       NO
  NO                 ABCDEFGHIJKLMNOPQRSTUVWXYZ012345         YES       NO
  
  
  [1]

Members. Drives join a set and leave it; each drive after the first takes
its bus from the one before it:

  $ cp cabled.json "$UBO_EMU_ROOT/scenario.json"
  $ cli "open ubo0 : disk_set add $data (1,4) 5 : disk_set remove $data (1,0) : disk_set list /members data"
  
  Executing: open "ubo0" 
  
  
  Executing: disk_set add 546,106,480,739,266,314  18,085,031,140,745,285,905  (BUS=1,ID=4) (ID=5) 
  
  
  
  Executing: disk_set remove 546,106,480,739,266,314  18,085,031,140,745,285,905  (BUS=1,ID=0) 
  
  
  
  Executing: disk_set list /members=TRUE "data" 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  0x079428f36a00af0a 0xfafaf00100001111                         3      YES
  NO                 data                                     YES       NO
  
  
  Members of the Disk Set:
  
      B:ID:L
      ------
      1:01:0
      1:04:0
      1:05:0
  
  
  
  [1]

Attributes: a new label, the spare-pool word (only "spare" or "SPARE" make
a spare pool, so "Spare" makes none) and the OS-managed flag, with which
the host OS takes charge of the set and the others change only
/unconditional. No set is labelled Data any more: the one labelled so is
owned by nobody and keeps its label, but "Data" searches for "data":

  $ cli "open ubo0 : disk_set changelabel $data archive : disk_set changesparepool $data SPARE : disk_set list archive : disk_set OSmanaged $data : disk_set changesparepool $data Spare : disk_set changesparepool /unconditional $data Spare : disk_set list archive : disk_set OSmanaged /false $data : disk_set list Data"
  
  Executing: open "ubo0" 
  
  
  Executing: disk_set changelabel 546,106,480,739,266,314  18,085,031,140,745,285,905  "archive" 
  
  
  
  Executing: disk_set changesparepool 546,106,480,739,266,314  18,085,031,140,745,285,905  "SPARE" 
  
  
  
  Executing: disk_set list "archive" 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  0x079428f36a00af0a 0xfafaf00100001111                         3      YES
  NO                 archive                                  YES      YES
  
  
  
  
  Executing: disk_set OSmanaged 546,106,480,739,266,314  18,085,031,140,745,285,905  
  
  
  
  Executing: disk_set changesparepool 546,106,480,739,266,314  18,085,031,140,745,285,905  "Spare" 
  
  Command Error: <Disk set is managed by the host (wolfpack).>
  
  
  Executing: disk_set changesparepool /unconditional=TRUE 546,106,480,739,266,314  18,085,031,140,745,285,905  "Spare" 
  
  
  
  Executing: disk_set list "archive" 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  0x079428f36a00af0a 0xfafaf00100001111                         3      YES
  YES                archive                                  YES       NO
  
  
  
  
  Executing: disk_set OSmanaged /false=TRUE 546,106,480,739,266,314  18,085,031,140,745,285,905  
  
  
  
  Executing: disk_set list "Data" 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  
  
  [1]

A label keeps at most 32 characters, with no room for a terminating zero,
and a filter of 32 characters finds it:

  $ cli "open ubo0 : disk_set changelabel $data abcdefghijklmnopqrstuvwxyz0123456789 : disk_set list abcdefghijklmnopqrstuvwxyz012345"
  
  Executing: open "ubo0" 
  
  
  Executing: disk_set changelabel 546,106,480,739,266,314  18,085,031,140,745,285,905  "abcdefghijklmnopqrstuvwxyz0123456789" 
  
  
  
  Executing: disk_set list "abcdefghijklmnopqrstuvwxyz012345" 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  0x079428f36a00af0a 0xfafaf00100001111                         3      YES
  NO                 abcdefghijklmnopqrstuvwxyz012345         YES       NO
  
  
  
  [1]

Creating a set: /spare counts as soon as it is given, even as FALSE, and
/attach attaches the new set. The new set's id and creator id print in
lower-case hex without leading zeros; delete takes them back:

  $ cp cabled.json "$UBO_EMU_ROOT/scenario.json"
  $ cli 'open ubo0 : disk_set create /label=new /spare=FALSE /attach (1,4) 5 6'
  
  Executing: open "ubo0" 
  
  
  Executing: disk_set create /label="new" /spare=FALSE /attach=TRUE (BUS=1,ID=4) (ID=5) (ID=6) 
  
  
  Diskset ID
  ------------------------------------  
  0x[1-9a-f][0-9a-f]* 0xfafaf00100001111 (re)
  
  [1]
  $ new=$(grep -A1 '^-----' out | grep '^0x')
  $ cli "open ubo0 : disk_set list /members new : disk_set delete $new : disk_set list new"
  
  Executing: open "ubo0" 
  
  
  Executing: disk_set list /members=TRUE "new" 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  0x[0-9a-f]{16} 0xfafaf00100001111                         3      YES (re)
  NO                 new                                      YES      YES
  
  
  Members of the Disk Set:
  
      B:ID:L
      ------
      1:04:0
      1:05:0
      1:06:0
  
  
  
  
  Executing: disk_set delete [0-9,]+  18,085,031,140,745,285,905   (re)
  
  
  
  Executing: disk_set list "new" 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  
  
  [1]

Errors a user meets: a set that does not exist, a drive already in a set,
a drive on a channel no other node reaches, a drive that is not there and
a device address out of range:

  $ cli "open ubo0 : disk_set delete 1 2 : disk_set attach 1 2 : disk_set add 1 2 (1,4) : disk_set create (1,0) : disk_set create (0,0) : disk_set create (1,9) : disk_set create (1,300)"
  
  Executing: open "ubo0" 
  
  
  Executing: disk_set delete 1  2  
  
  Command Error: <Have no disk sets.>
  
  
  Executing: disk_set attach 1  2  
  
  Command Error: <Have no disk sets.>
  
  
  Executing: disk_set add 1  2  (BUS=1,ID=4) 
  
  Command Error: <Have no disk sets.>
  
  
  Executing: disk_set create (BUS=1,ID=0) 
  
  
  Command Error: <The disk is already in a disk set.>
  
  
  Executing: disk_set create (BUS=0,ID=0) 
  
  
  Command Error: <The operation could not be accomplished because one or more of the specified disks is not connected to a shared channel (bus).>
  
  
  Executing: disk_set create (BUS=1,ID=9) 
  
  
  Command Error: <The operation could not be accomplished because one or more of the specified disks is not connected to a shared channel (bus).>
  
  
  Parsing Error: <Bad parameter, expecting to find scsi_device>
  >>>  disk_set create (1,300) 
  >>>                  ^
  [1]

A machine whose three buses all reach shared channel 2. One request
carries at most 64 drives: a longer list is refused before any drive is
looked at or anything is made:

  $ { printf '{"ubo": {"adapters": [{"info": {"serial": 4369, "serial_signature": 4210749441, "shared_channels": [2, 2, 2]}, "disks": ['
  >   for t in 0 1 2 3; do printf '{"bus": 0, "target": %d}, {"bus": 1, "target": %d}, ' $t $t; done
  >   for t in $(seq 0 7); do for l in $(seq 0 7); do printf '%s{"bus": 2, "target": %d, "lun": %d}' "$([ $t$l = 00 ] || echo ,)" $t $l; done; done
  >   printf ']}]}}\n'; } > "$UBO_EMU_ROOT/scenario.json"
  $ lots=$(for t in $(seq 0 7); do for l in $(seq 0 7); do printf '(2,%d,%d) ' $t $l; done; done)
  $ cli "open ubo0 : disk_set create $lots (0,0)" | grep -o 'Command Error.*'
  Command Error: <CLI does not support more than 64 devices in a disk set.>
  $ cli "open ubo0 : disk_set add 1 2 $lots (0,0)" | grep -o 'Command Error.*'
  Command Error: <CLI does not support more than 64 devices in a disk set.>
  $ cli "open ubo0 : disk_set remove 1 2 $lots (0,0)" | grep -o 'Command Error.*'
  Command Error: <CLI does not support more than 64 devices in a disk set.>
  $ cli 'open ubo0 : disk_set list' | grep Error
  Command Error: <Have no disk sets.>

Without /label a new set takes the first free default label. Each drive
completes what it leaves out from the one before it, the first from the
default device 0:00:0, so 1, (1,2) and 3 are 0:01:0, 1:02:0 and 1:03:0.
64 drives make a set of 64 members (the long echo of that line is cut):

  $ cli "open ubo0 : disk_set create 1 (1,2) 3 : disk_set list /members : disk_set create /label=big $lots : disk_set list" | cut -c1-80
  
  Executing: open "ubo0" 
  
  
  Executing: disk_set create (ID=1) (BUS=1,ID=2) (ID=3) 
  
  
  Diskset ID
  ------------------------------------  
  0x[1-9a-f][0-9a-f]* 0xfafaf00100001111 (re)
  
  
  Executing: disk_set list /members=TRUE 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  0x[0-9a-f]{16} 0xfafaf00100001111                         3       NO (re)
  NO                 Untitled-1                               YES       NO
  
  
  Members of the Disk Set:
  
      B:ID:L
      ------
      0:01:0
      1:02:0
      1:03:0
  
  
  
  Executing: disk_set create /label="big" (BUS=2,ID=0,LUN=0) (BUS=2,ID=0,LUN=1) (B
  
  Diskset ID
  ------------------------------------  
  0x[1-9a-f][0-9a-f]* 0xfafaf00100001111 (re)
  
  
  Executing: disk_set list 
  
  
  Diskset ID         Creator ID         Owner              Disks  Attached
  OS Managed         Label                                 Shared Spare
  ------------------ ------------------ ------------------ ------ -------- 
  0x[0-9a-f]{16} 0xfafaf00100001111                         3       NO (re)
  NO                 Untitled-1                               YES       NO
  0x[0-9a-f]{16} 0xfafaf00100001111                        64       NO (re)
  NO                 big                                      YES       NO
  
  

When the sets already use every default label from Untitled-1 to
Untitled-64, create without /label finds none and says so before
anything else:

  $ { printf '{"ubo": {"adapters": [{"info": {"shared_channels": [255, 2]}, "disks": [{"bus": 1, "target": 0}], "disk_sets": ['
  >   for i in $(seq 64); do printf '%s{"label": "Untitled-%d"}' "$([ $i = 1 ] || echo ,)" $i; done
  >   printf ']}]}}\n'; } > "$UBO_EMU_ROOT/scenario.json"
  $ cli 'open ubo0 : disk_set create (1,0) : disk_set create /label=extra (1,0)'
  
  Executing: open "ubo0" 
  
  
  Executing: disk_set create (BUS=1,ID=0) 
  Command Error: <Have no more disk sets.>
  
  
  Executing: disk_set create /label="extra" (BUS=1,ID=0) 
  
  
  Command Error: <The creation of more than 32 disksets is not supported.>
  
  [1]
