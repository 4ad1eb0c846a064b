The container tests of the test bench: the echo of every parameter type
with the free space resolved against the open adapter, partial devices and
free spaces completed from the defaults, a container's partitions, the
container list and a cache flush. The library's statuses are not reported:
what cannot be found lists nothing.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ run() { ubocli-emu -s kgrz | tail -n +6; }
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"host": 0,
  >    "disks": [{"bus": 0, "target": 0, "capacity": 204928},
  >              {"bus": 0, "target": 1, "capacity": 204928},
  >              {"bus": 1, "target": 2, "capacity": 204928}],
  >    "containers": [
  >      {"number": 1, "type": "mirror", "members": [{"disk": 0, "size": 1000}, {"disk": 1, "size": 1000}]},
  >      {"number": 2, "type": "volume", "members": [{"disk": 2, "size": 5000}]}]}]}}
  > JSON

Without an adapter the echo still prints; the free space then cannot be
resolved. With one, the optional container and a switch show their values:

  $ printf 'clitest all t 5 abc 0 1\nopen ubo0\nclitest all /integer=7 t 5 abc 0 1 2\n' | run
  CLI > 
  Executing: clitest all TRUE 5  "abc" (ID=0) (ID=1) 
  Parameter FA_BOOL: TRUE
  Parameter INTEGER: 5 
  Parameter STRING: "abc"
  Parameter SCSI DEVICE: (ID=0)
  Parameter FREE SPACE: (ID=1)
  Parameter CONTAINER: *** NO VALUE SPECIFIED ***
  
  Switch FA_BOOL: *** NO VALUE SPECIFIED ***
  Switch INTEGER: *** NO VALUE SPECIFIED ***
  Switch STRING: *** NO VALUE SPECIFIED ***
  Switch SCSI DEVICE: *** NO VALUE SPECIFIED ***
  Switch FREE SPACE: *** NO VALUE SPECIFIED ***
  Switch CONTAINER: *** NO VALUE SPECIFIED ***
  Command Error: <Adapter must be opened before this command is used.>
  Try setting a valid default disk with "disk set default".
  
  CLI > 
  Executing: open "ubo0" 
  
  UBO0> 
  Executing: clitest all /integer=7  TRUE 5  "abc" (ID=0) (ID=1) 2 
  Parameter FA_BOOL: TRUE
  Parameter INTEGER: 5 
  Parameter STRING: "abc"
  Parameter SCSI DEVICE: (ID=0)
  Parameter FREE SPACE: (ID=1)
  Parameter CONTAINER: 2
  
  Switch FA_BOOL: *** NO VALUE SPECIFIED ***
  Switch INTEGER: 7 
  Switch STRING: *** NO VALUE SPECIFIED ***
  Switch SCSI DEVICE: *** NO VALUE SPECIFIED ***
  Switch FREE SPACE: *** NO VALUE SPECIFIED ***
  Switch CONTAINER: *** NO VALUE SPECIFIED ***
  
  UBO0>  (no-eol)

Partial devices are completed from the default device, then from the
last one completed; the first free space takes the disk's free region, so
the second, on the same disk, finds none left:

  $ printf 'open ubo0\nclitest defaults 1 2 (1,3) 0 0\n' | run
  CLI > 
  Executing: open "ubo0" 
  
  UBO0> 
  Executing: clitest defaults (ID=1) (ID=2) (BUS=1,ID=3) (ID=0) (ID=0) 
  Command Error: <Free space (BUS=0,ID=0,LUN=0) cannot be located on adapter>
  Fixed up SCSI DEVICE 1: (BUS=0,ID=1,LUN=0)
  Fixed up SCSI DEVICE 2: (BUS=0,ID=2,LUN=0)
  Fixed up SCSI DEVICE 3: (BUS=1,ID=3,LUN=0)
  
  Fixed up FREE SPACE 1: ((BUS=0,ID=0,LUN=0),104,333,312 )
  Fixed up FREE SPACE 2: (BUS=0,ID=0,LUN=0)
  
  UBO0>  (no-eol)

The container list, the partitions of the mirror, a container that is not
there and a flush:

  $ printf 'open ubo0\nclitest list\nclitest partitionList 1\nclitest partitionList 9\nclitest flush 2\n' | run
  CLI > 
  Executing: open "ubo0" 
  
  UBO0> 
  Executing: clitest list 
  
  Containers Found : 
  Number: 1, Unique ID: 0x00000000
  Number: 2, Unique ID: 0x00000000
  
  UBO0> 
  Executing: clitest partitionList 1 
  Bus : 0 ID : 0 LUN : 0
  Bus : 0 ID : 1 LUN : 0
  
  UBO0> 
  Executing: clitest partitionList 9 
  
  UBO0> 
  Executing: clitest flush 2 
  
  UBO0>  (no-eol)

create builds a container from free spaces as the line gives them, the
library choosing each drive's region; the first type switch of the list
wins (volume before mirror), a label keeps its first 16 characters, and a
mirror of one drive is refused without a word. fail marks a whole drive's
partitions dead when /offset comes without /size. Neither reports
anything: the adapter's configuration shows what they did.

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"host": 0, "disks": [
  >   {"bus": 0, "target": 0, "capacity": 204928}, {"bus": 0, "target": 1, "capacity": 204928},
  >   {"bus": 0, "target": 2, "capacity": 204928}, {"bus": 0, "target": 3, "capacity": 204928},
  >   {"bus": 0, "target": 4, "capacity": 204928}]}]}}
  > JSON
  $ shown() { "${PYTHON:-python3}" -c 'import json,sys; d=json.load(open(sys.argv[1]))
  > for c in d["ubo"]["adapters"][0].get("containers", []):
  >     if "type" in c: print(c["number"], c["type"], c.get("label") or "-", [m["disk"] for m in c["members"]], [m.get("failed", False) for m in c["members"]])' "$UBO_EMU_ROOT/scenario.json"; }
  $ ubocli-emu kgrz 'clitest create /raid5 0 1 2' | grep Error
  Command Error: <Adapter must be opened before this command is used.>
  $ ubocli-emu kgrz 'open ubo0 : clitest create /mirror /volume 0 1 : clitest create /raid5 /label=abcdefghijklmnopqrst 2 3 4 : clitest create /mirror 2' | grep -c Error
  0
  [1]
  $ shown
  0 volume - [0, 1] [False, False]
  1 raid5 abcdefghijklmnop [2, 3, 4] [False, False, False]
  $ ubocli-emu kgrz 'open ubo0 : clitest fail /offset=0 2' | grep -c Error
  0
  [1]
  $ shown
  0 volume - [0, 1] [False, False]
  1 raid5 abcdefghijklmnop [2, 3, 4] [True, False, False]

The mirrored sets: a volume on each even element, a multilevel set over
them that the host maps as a disk of its own (a stripe for /raid10, a
volume for /vofm), and each volume mirrored onto the drive of the element
that follows it; every element takes the smallest size the kind asks:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"host": 0, "disks": [
  >   {"bus": 0, "target": 0, "capacity": 204928}, {"bus": 0, "target": 1, "capacity": 204928},
  >   {"bus": 0, "target": 2, "capacity": 204928}, {"bus": 0, "target": 3, "capacity": 204928}]}]}}
  > JSON
  $ ubocli-emu kgrz 'open ubo0 : clitest create /raid10 /label=fast (0,20971520) (1,31457280) 2 3 : clitest create /vofm /label=long (0,10485760) (1,10485760) (2,10485760) (3,10485760) : container list' | tail -n +6 | grep -v '^Stat:'
  
  Executing: open "ubo0" 
  
  
  Executing: clitest create /raid10=TRUE /label="fast" ((ID=0),20,971,520 ) ((ID=1),31,457,280 ) (ID=2) (ID=3) 
  
  
  Executing: clitest create /vofm=TRUE /label="long" ((ID=0),10,485,760 ) ((ID=1),10,485,760 ) ((ID=2),10,485,760 ) ((ID=3),10,485,760 ) 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Stripe 40.0MB       32KB Valid   
   /dev/sdc             fast
    63  Mirror 20.0MB                    0:00:0 64.0KB:20.0MB 
                                         0:01:0 64.0KB:20.0MB 
    62  Mirror 20.0MB                    0:02:0 64.0KB:20.0MB 
                                         0:03:0 64.0KB:20.0MB 
  
   1    Volume 20.0MB            Valid   
   /dev/sdb             long
    61  Mirror 10.0MB                    0:00:0 20.0MB:10.0MB 
                                         0:01:0 20.0MB:10.0MB 
    60  Mirror 10.0MB                    0:02:0 20.0MB:10.0MB 
                                         0:03:0 20.0MB:10.0MB 
  
  
