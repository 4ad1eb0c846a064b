The commands of a drive port /cN/pM: its row, its attributes, its SMART data,
the identify light of its enclosure slot, its removal, and the drive
performance statistics with their tables and the clearing of them.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"host": {"time": 1231423407},
  >  "controllers": [
  >   {"host": 0, "family": 7, "srl": 36, "ports": 4,
  >    "enclosures": [{"position": 0, "protocol": "ses", "slots": [{"port": 2}, {"port": 3}]}],
  >    "drives": [{"port": 0, "stats": {
  >                  "average": {"iops": 120, "kbps": 1536, "response": 7, "queue": 3},
  >                  "histogram": [5, 9, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
  >                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 4],
  >                  "long": [{"start": 100, "end": 2600, "time": 1231423407,
  >                            "cdb": [40, 0, 0, 0, 16, 0, 0, 0, 8, 0]},
  >                           {"start": 4294967000, "end": 704, "time": 0}],
  >                  "counters": [1, 2, 3, 4, 5, 6, 100000000]}},
  >               {"port": 1}, {"port": 2}],
  >    "units": [{"unit": 0, "ports": [0], "type": "single"}],
  >    "perf_monitor": {"enabled": true, "max_commands": 8, "max_long_commands": 2,
  >                     "tick_ns": 1000}},
  >   {"host": 1, "family": 4, "drives": [{"port": 0}]}]}
  > JSON

A port path needs a verb.

  $ vk_cli-emu /c0/p0
  Error: (CLI:036) Invalid port command syntax.
  
  
  [1]
  $ vk_cli-emu /c0/p0 bogus
  Error: (CLI:035) Invalid port command.
  
  
  [1]

show: the row under its header, also for a port without a drive.

  $ vk_cli-emu /c0/p0 show
  
  VPort Status         Unit Size      Type  Phy Encl-Slot    Model
  ------------------------------------------------------------------------------
  p0    OK             u0   931.51 GB SATA  0   -            VKD-1000
  
  $ vk_cli-emu /c0/p3 show
  
  VPort Status         Unit Size      Type  Phy Encl-Slot    Model
  ------------------------------------------------------------------------------
  p3    NOT-PRESENT    -    -         -     -   -            -
  

show all, one attribute after another, and the SMART data.

  $ vk_cli-emu /c0/p1 show all
  /c0/p1 Status = OK
  /c0/p1 Model = VKD-1000
  /c0/p1 Firmware Version = 1.00
  /c0/p1 Serial = D1
  /c0/p1 Capacity = 931.51 GB (1953525168 Blocks)
  /c0/p1 Reallocated Sectors = 0
  /c0/p1 Power On Hours = 1000
  /c0/p1 Temperature = 30 deg C
  /c0/p1 Spindle Speed = 7200 RPM
  /c0/p1 Link Speed Supported = 1.5 Gbps and 3.0 Gbps
  /c0/p1 Link Speed = 3.0 Gbps
  /c0/p1 NCQ Supported = Yes
  /c0/p1 NCQ Enabled = Yes
  /c0/p1 Identify Status = N/A
  /c0/p1 Belongs to Unit = N/A
  
  /c0/p1 Drive SMART Data:
  10 00 01 0F 00 64 64 00 00 00 00 00 00 00 05 33 
  00 64 64 00 00 00 00 00 00 00 09 32 00 64 64 E8 
  03 00 00 00 00 00 0C 32 00 64 64 2A 00 00 00 00 
  00 00 C2 22 00 46 46 1E 00 00 00 00 00 00 C5 12 
  00 64 64 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 82 00 78 00 00 7B 
  03 00 01 00 02 3C 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 16 
  
  
  $ vk_cli-emu /c0/p0 show status model
  /c0/p0 Status = OK
  /c0/p0 Model = VKD-1000
  
A value the drive cannot tell is reported where it stands, with its value
line after the message (N/A: no value); the attributes after it are still
shown, and the command ends with status 1:

  $ mkdir -p unread
  $ cat > unread/scenario.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 1}],
  >   "faults": [{"type": "param", "table": "0x201", "id": 22},
  >              {"type": "param", "table": "0x201", "id": 33}]}]}
  > JSON
  $ VK_EMU_ROOT="$PWD/unread" vk_cli-emu /c0/p1 show temperature spindlespd rasect
  /c0/p1 Temperature = ...Error! 
   Parameter index does not exist
  
  N/A
  /c0/p1 Spindle Speed = ...Error! 
   Parameter index does not exist
  
  N/A
  /c0/p1 Reallocated Sectors = 0
  
  [1]

  $ vk_cli-emu /c0/p0 show smart
  
  /c0/p0 Drive SMART Data:
  10 00 01 0F 00 64 64 00 00 00 00 00 00 00 05 33 
  00 64 64 00 00 00 00 00 00 00 09 32 00 64 64 E8 
  03 00 00 00 00 00 0C 32 00 64 64 2A 00 00 00 00 
  00 00 C2 22 00 46 46 1E 00 00 00 00 00 00 C5 12 
  00 64 64 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 82 00 78 00 00 7B 
  03 00 01 00 02 3C 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 16 
  
  
  $ vk_cli-emu /c0/p0 show all status
  Error: (CLI:084) Invalid port show command.
  
  
  [1]
  $ vk_cli-emu /c0/p0 show help status
  Error: (CLI:013) Invalid argument in help command.
  
  
  [1]

set identify lights the slot of the drive; a drive outside an enclosure has
no light. A controller that refuses the light fails the command.

  $ vk_cli-emu /c0/p2 set identify=on
  Setting port Identify on /c0/p2 to [on] ... Done.
  
  $ vk_cli-emu /c0/p2 show identify
  /c0/p2 Identify Status = on
  
  $ vk_cli-emu /c0/p0 set identify=on
  Setting port Identify on /c0/p0 to [on] ... N/A
  
  $ cp root/scenario.json good.json
  $ "${PYTHON:-python3}" - <<'PY'
  > import json
  > s = json.load(open("root/scenario.json"))
  > s["controllers"][0]["faults"] = [{"type": "firmware_error", "opcode": 16, "skip": 3,
  >                                   "error": "0x010E"}]
  > json.dump(s, open("root/scenario.json", "w"))
  > PY
  $ vk_cli-emu /c0/p2 set identify=off
  Setting port Identify on /c0/p2 to [off] ... Failed.
   Invalid operation for specified port
  
  
  [1]
  $ cp good.json root/scenario.json
  $ vk_cli-emu /c0/p0 set foo
  Error: (CLI:087) Invalid port set command.
  
  
  [1]
  $ vk_cli-emu /c1/p0 set foo
  Error: (CLI:087) Invalid port set command.
  
  
  [1]
  $ vk_cli-emu /c0/p0 set
  Error: (CLI:032) Invalid controller command syntax.
  
  
  [1]

remove asks first; help shows the usage and removes nothing; quiet does not
ask. export is the same command.

  $ echo n | vk_cli-emu /c0/p1 remove
  Removing /c0/p1 will take the disk offline.
  Do you want to continue ? Y|N [N]: The command is aborted.
  
  $ vk_cli-emu /c0/p1 export help
  
    /cx/px remove [quiet]
  
  
  $ vk_cli-emu /c0/p1 remove now
  Error: (CLI:085) Invalid port remove/export command.
  
  
  [1]
  $ echo y | vk_cli-emu /c0/p1 remove
  Removing /c0/p1 will take the disk offline.
  Do you want to continue ? Y|N [N]: Removing port /c0/p1 ... Done.
  
  
  $ vk_cli-emu /c0/p2 export q
  Removing port /c0/p2 ... Done.
  
  
  $ vk_cli-emu /c0 show drivestatus
  
  VPort Status         Unit Size      Type  Phy Encl-Slot    Model
  ------------------------------------------------------------------------------
  p0    OK             u0   931.51 GB SATA  0   -            VKD-1000
  

The statistics of one port. Without a type the instantaneous table; several
types show several tables. A transfer rate of 1536 KB/s is 1.500 MB/s.

  $ vk_cli-emu /c0/p0 show pmstat
  
                                 Queue           Xfer         Resp
  Port   Status           Unit   Depth   IOPs    Rate(MB/s)   Time(ms)
  ---------------------------------------------------------------------
  p0     OK               u0     0       0       0.000        0         
  
  $ vk_cli-emu /c0/p0 show dpmstat type=ra type=histdata
  
                                 Queue           Xfer         Resp
  Port   Status           Unit   Depth   IOPs    Rate(MB/s)   Time(ms)
  ---------------------------------------------------------------------
  p0     OK               u0     3       120     1.500        7         
  
                                
  Port   Status           Unit   
  ------------------------------
  p0     OK               u0     
  
  Bin     Response Time(ms)      IO Count
  -----------------------------------------------
  1       1                      5            
  2       2                      9            
  3       3                      0            
  4       4                      2            
  5       5                      0            
  6       6                      0            
  7       7                      0            
  8       8                      0            
  9       9                      0            
  10      10                     0            
  11      20                     0            
  12      30                     0            
  13      40                     0            
  14      50                     0            
  15      60                     0            
  16      70                     0            
  17      80                     0            
  18      90                     0            
  19      100                    0            
  20      200                    0            
  21      300                    0            
  22      400                    0            
  23      500                    0            
  24      600                    0            
  25      700                    0            
  26      800                    0            
  27      900                    0            
  28      1000                   0            
  29      2000                   0            
  30      3000                   0            
  31      4000                   0            
  32      5000                   0            
  33      6000                   0            
  34      7000                   0            
  35      8000                   0            
  36      9000                   0            
  37      10000                  1            
  38      10000+                 4            
  
  $ vk_cli-emu /c0/p3 show pmstat type=raondisk
  
                                 Queue           Xfer         Resp
  Port   Status           Unit   Depth   IOPs    Rate(MB/s)   Time(ms)
  ---------------------------------------------------------------------
  p3     NOT-PRESENT      -      -       -       -            -         
  

The slowest commands: dates in UTC, the response time from the two stamps
(the second command's counter wrapped), and the command bytes.

  $ vk_cli-emu /c0/p0 show pmstat type=lct
  
                                
  Port   Status           Unit   
  ------------------------------
  p0     OK               u0     
  
                       Resp
  Date       Time      Time(ms) --------- CDB / ATA Task File (hex) -----------
  ------------------------------------------------------------------------------
  2009-01-08 14:03:27  02.500   28 00 00 00 10 00 00 00 08 00 00 00 00 00 00 00 
  0000-00-00 00:00:00  00.999   00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 
  
  $ vk_cli-emu /c0/p0 show pmstat type=ext
  
                    Sectors                            Commands           
         -----------------------------  ----------------------------------------
  Port   Read      Write     Write-FUA  Read      Write     Write-FUA  Flush
  ------------------------------------------------------------------------------
  p0     1         2         3          4         5         6          ########  
  
  $ vk_cli-emu /c0/p0 show pmstat type=foo
  Error: (CLI:146) Invalid performance statistics type in command.
  
  
  [1]

With no command kept, the long-command table prints nothing at all.

  $ vk_cli-emu /c1/p0 show pmstat type=lct
  

Clearing: the running average (with the histogram) by default, or one kind
by type; families below 6 have no monitor.

  $ vk_cli-emu /c0/p0 set pmstat=clear
  Clearing Drive Performance Monitor running average data on/c0/p0 ... Done.
  Please note this clears the Running Average and Histogram data.
  
  $ vk_cli-emu /c0/p0 set dpmstat=clear type=lct type=ext
  Clearing Drive Performance Monitor long command times data on /c0/p0 ... Done.
  Clearing Performance Monitor extended drive statistics on /c0/p0 ... Done.
  
  $ vk_cli-emu /c0/p0 show pmstat type=ra type=ext
  
                                 Queue           Xfer         Resp
  Port   Status           Unit   Depth   IOPs    Rate(MB/s)   Time(ms)
  ---------------------------------------------------------------------
  p0     OK               u0     0       0       0.000        0         
  
                    Sectors                            Commands           
         -----------------------------  ----------------------------------------
  Port   Read      Write     Write-FUA  Read      Write     Write-FUA  Flush
  ------------------------------------------------------------------------------
  p0     0         0         0          0         0         0          0         
  
  $ vk_cli-emu /c0/p0 set pmstat=clear type=inst
  Error: (CLI:087) Invalid port set command.
  
  
  [1]
  $ vk_cli-emu /c1/p0 set pmstat=clear
  Error: (CLI:149) Feature not supported.
  
  
  [1]
