Controller-wide policies of the newer families (the auto-carving size, the
force halt timer, the PCI reset policy, auto export, force peer read, mode
page control and auto-rebuild), the report of the host bus, the background
task rates and modes, and the diagnostic report with the controller's log.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"host": {"time": 1231423407, "hostname": "store1"},
  >  "controllers": [
  >   {"host": 0, "family": 4, "ports": 4,
  >    "controller_log": "E0012 drive p2 timeout\r\nE0040 rebuild started on u0\r\n"},
  >   {"host": 1, "family": 7, "srl": 37, "ports": 4,
  >    "schedule": {"rebuild_rate": 1, "verify_rate": 3}},
  >   {"host": 2, "family": 8, "srl": 36, "ports": 4, "bus": "0x1C"}]}
  > JSON

Every attribute of a family-7 controller, the carving size included:

  $ vk_cli-emu /c1 show all
  /c1 Driver Version = 2.26.08.006
  /c1 Model = VK-F7
  /c1 Available Memory = 256MB
  /c1 Firmware Version = 1.00.00.001
  /c1 Bios Version = BIOS 1.00.001
  /c1 Boot Loader Version = MON 1.00.001
  /c1 Serial Number = VK100001
  /c1 PCB Version = Rev 001
  /c1 PCHIP Version = 1.0
  /c1 ACHIP Version = 1.0
  /c1 Number of Ports = 4
  /c1 Number of Drives = 0
  /c1 Number of Units = 0
  /c1 Total Optimal Units = 0
  /c1 Not Optimal Units = 0 
  /c1 JBOD Export Policy = off
  /c1 Disk Spinup Policy = 0
  /c1 Spinup Stagger Time Policy (sec) = 0
  /c1 Auto-Carving Policy = off
  /c1 Auto-Carving Size = 2048 GB
  /c1 Auto-Rebuild Policy = off
  /c1 Rebuild Mode = Adaptive
  /c1 Rebuild Rate = 1
  /c1 Verify Mode = Adaptive
  /c1 Verify Rate = 3
  /c1 Controller Bus Type = PCIe
  /c1 Controller Bus Width = 4 lanes
  /c1 Controller Bus Speed = 2.5 Gbps/lane
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  
  VPort Status         Unit Size      Type  Phy Encl-Slot    Model
  ------------------------------------------------------------------------------
  

The carving size: whole gigabytes from 1024 to 32768, read back from the
sector number the controller keeps; the number at the start of the value
counts:

  $ vk_cli-emu /c1 set carvesize=1023
  Error: (CLI:134) Invalid LUN carving size specified; valid range=[1024..32768].
  
  
  [1]
  $ vk_cli-emu /c1 set carvesize=32769
  Error: (CLI:134) Invalid LUN carving size specified; valid range=[1024..32768].
  
  
  [1]
  $ vk_cli-emu /c1 set carvesize=abc
  Error: (CLI:134) Invalid LUN carving size specified; valid range=[1024..32768].
  
  
  [1]
  $ vk_cli-emu /c1 set carvesize=1024
  Setting Auto-Carving Size on /c1 to [1024 GB] ... Done.
  
  $ vk_cli-emu /c1 show carvesize
  /c1 Auto-Carving Size = 1024 GB
  
  $ vk_cli-emu /c1 set carvesize=32768
  Setting Auto-Carving Size on /c1 to [32768 GB] ... Done.
  
  $ vk_cli-emu /c1 show carvesize
  /c1 Auto-Carving Size = 32768 GB
  
  $ vk_cli-emu /c1 set carvesize=2048GB
  Setting Auto-Carving Size on /c1 to [2048gb GB] ... Done.
  
  $ vk_cli-emu /c1 show carvesize
  /c1 Auto-Carving Size = 2048 GB
  

The force halt timer: off, or 1 to 65534 seconds:

  $ for v in 0 off 00 ""; do vk_cli-emu /c1 set forcehalttimer=$v; done
  Setting Force Halt Timer of /c1 to [off] ... Done.
  
  Setting Force Halt Timer of /c1 to [off] ... Done.
  
  Setting Force Halt Timer of /c1 to [off] ... Done.
  
  Setting Force Halt Timer of /c1 to [off] ... Done.
  
  $ vk_cli-emu /c1 show forcehalttimer
  /c1 Force Halt Timer = off
  
  $ vk_cli-emu /c1 set forcehalttimer=0100
  Setting Force Halt Timer of /c1 to [0100] seconds ... Done.
  
  $ vk_cli-emu /c1 show forcehalttimer
  /c1 Force Halt Timer = 100 seconds
  
  $ vk_cli-emu /c1 set forcehalttimer=65534
  Setting Force Halt Timer of /c1 to [65534] seconds ... Done.
  
  $ for v in 65535 -1 10s; do vk_cli-emu /c1 set forcehalttimer=$v; done
  Error: (CLI:166) Invalid set Force Halt Timer input [valid: off|<1..65534>].
  
  
  Error: (CLI:166) Invalid set Force Halt Timer input [valid: off|<1..65534>].
  
  
  Error: (CLI:166) Invalid set Force Halt Timer input [valid: off|<1..65534>].
  
  
  [1]

The PCI reset policy, and the late policies a family-4 controller does not
have:

  $ for v in soft hard default; do vk_cli-emu /c1 set pcireset=$v; vk_cli-emu /c1 show pcireset; done
  Setting PCI Reset policy of /c1 to [soft] reset ... Done.
  
  /c1 PCI Reset policy = soft
  
  Setting PCI Reset policy of /c1 to [hard] reset ... Done.
  
  /c1 PCI Reset policy = hard
  
  Setting PCI Reset policy of /c1 to [default] ... Done.
  
  /c1 PCI Reset policy = default
  
  $ vk_cli-emu /c1 set pcireset=warm
  Error: (CLI:168) Invalid set PCI Reset policy input [valid: hard|soft|default].
  
  
  [1]
  $ vk_cli-emu /c0 show pcireset
  Error: (CLI:024) Invalid operation(s) for the specified controller.
  
  
  [1]
  $ vk_cli-emu /c0 show autoexport extra
  Error: (CLI:024) Invalid operation(s) for the specified controller.
  
  
  [1]
  $ vk_cli-emu /c1 show autoexport extra
  Error: (CLI:056) Invalid argument in show command.
  
  
  [1]
  $ vk_cli-emu /c1 set autoexport=on
  Setting Auto Export of /c1 to [on] ... Done.
  
  $ vk_cli-emu /c1 show autoexport
  /c1 Auto Export = on
  
  $ vk_cli-emu /c1 set forcepeerread=on
  Setting Force Peer Read of /c1 to [on] ... Done.
  
  $ vk_cli-emu /c1 show forcepeerread
  /c1 Force Peer Read = on
  

Mode page control and auto-rebuild:

  $ vk_cli-emu /c2 set modepgctl=ignore
  Setting Mode Page Control of /c2 to [ignore] ... Done.
  
  $ vk_cli-emu /c2 show modepgctl
  /c2 Mode Page Control setting = Ignore
  
  $ vk_cli-emu /c0 set modepgctl=ignore
  Error: (CLI:024) Invalid operation(s) for the specified controller.
  
  
  [1]
  $ vk_cli-emu /c1 set autorebuild=on
  Setting Auto-Rebuild Policy on /c1 to on ... Done.
  
  $ vk_cli-emu /c1 show autorebuild
  /c1 Auto-Rebuild Policy = on
  
  $ vk_cli-emu /c1 set autorebuild=yes
  Setting Auto-Rebuild Policy on /c1 to yes ... Failed.
  Error: (CLI:033) Invalid controller command value.
  
  
  [1]
  $ vk_cli-emu /c0 show autorebuild
  /c0 Auto-Rebuild Policy = Not Supported.
  

The host bus as the controller reports it (c1: PCIe, c2: PCI); the library
has no bus report for family 4, so each line says so before the error:

  $ vk_cli-emu /c1 show ctlbus
  /c1 Controller Bus Type = PCIe
  /c1 Controller Bus Width = 4 lanes
  /c1 Controller Bus Speed = 2.5 Gbps/lane
  
  $ vk_cli-emu /c2 show ctlbus
  /c2 Controller Bus Type = PCI
  /c2 Controller Bus Width = 64 bits
  /c2 Controller Bus Speed = 33 Mhz
  
  $ vk_cli-emu /c0 show ctlbus
  /c0 Controller Bus Type = Error
  /c0 Controller Bus Width = Error
  /c0 Controller Bus Speed = Error
  (0x0B:0x0002): Feature not supported
  
  
  [1]

The background tasks. Low latency at rate 1 warns and goes ahead; the rate
words take digits only and leave the range to the rate setting; the mode
words are taken exactly (a command file keeps their case):

  $ vk_cli-emu /c1 show rebuildrate
  /c1 Rebuild background task rate = 1 (fastest I/O; slowest Rebuild)
  
  $ vk_cli-emu /c1 set rebuildmode=lowlatency
  
  WARNING: For the background task, setting mode to 'low latency' and
  rate=1 (fastest I/O; slowest rebuild) may cause the task to never
  complete if host I/O is active.
  
  Setting Rebuild background task mode of /c1 to [lowlatency] ... Done
  
  $ vk_cli-emu /c1 show rebuildmode
  /c1 Rebuild background task mode = Low Latency
  
  $ vk_cli-emu /c1 set verifymode=lowlatency
  Setting Verify background task mode of /c1 to [lowlatency] ... Done
  
  $ echo "/c1 set verifymode=LowLatency" > commands
  $ vk_cli-emu -f commands
  //store1> /c1 set verifymode=LowLatency
  Error: (CLI:159) Invalid bkgd task mode input [valid: adaptive|lowlatency].
  
  
  [1]
  $ vk_cli-emu /c1 set rebuildrate=abc
  Error: (CLI:150) Rate input must be numeric and in the range of [1..5].
  
  
  [1]
  $ vk_cli-emu /c1 set rebuildrate=-1
  Error: (CLI:150) Rate input must be numeric and in the range of [1..5].
  
  
  [1]
  $ vk_cli-emu /c1 set rebuildrate=9
  Error: (CLI:150) Rate input must be numeric and in the range of [1..5].
  
  
  [1]
  $ vk_cli-emu /c1 set rebuildrate=3
  Setting Rebuild task rate on /c1 to [3] (Balanced Rebuild and I/O) ... Done.
  
  $ vk_cli-emu /c1 show rebuildrate verifyrate
  /c1 Rebuild background task rate = 3 (balanced Rebuild and I/O)
  /c1 Verify background task rate = 3 (balanced Verify and I/O)
  

Without task modes the rates show and the modes do not; asked for alone,
the mode is refused:

  $ vk_cli-emu /c2 show all | grep -E " (Rate|Mode) = "
  /c2 Rebuild Rate = 5
  /c2 Verify Rate = 5
  $ vk_cli-emu /c2 show rebuildmode
  Error: (CLI:149) Feature not supported.
  
  
  [1]

A rate the controller cannot report is an error, not a preset value:

  $ "${PYTHON:-python3}" - <<'PY'
  > import json
  > d = json.load(open('root/scenario.json'))
  > d['controllers'][1]['faults'] = [{"type": "param", "table": "0x840C", "id": 5, "op": "get", "count": 1}]
  > json.dump(d, open('root/scenario.json', 'w'))
  > PY
  $ vk_cli-emu /c1 show rebuildrate
   Parameter index does not exist
  
  
  [1]

The diagnostic report ends with the controller's log, its line ends made
Unix ones:

  $ vk_cli-emu /c0 show diag | sed -n '/Diagnostic Information/,$p'
  Diagnostic Information on Controller //store1/c0 ...
  --------------------------------------------------------------------------
  
  
  BBU status word : 0x0
  
  --------------------------------------------------------------------------
  //store1/c0 Controller Log Information ...
  --------------------------------------------------------------------------
  
  E0012 drive p2 timeout
  E0040 rebuild started on u0
  
  

The changes that went through the management log:

  $ cat root/var/log/vk_mgmt.log
  Thu Jan  8 14:03:27 2009 CLI [Set LUN Size(controller=1, size=2147483647): Success]
  Thu Jan  8 14:03:27 2009 CLI [Set LUN Size(controller=1, size=68719476735): Success]
  Thu Jan  8 14:03:27 2009 CLI [Set LUN Size(controller=1, size=4294967295): Success]
  Thu Jan  8 14:03:27 2009 CLI [Set Auto Rebuild (controller=1, policy=7(CBOD, JBOD, FAILED DISK)): Success]
  Thu Jan  8 14:03:27 2009 CLI [Set Rebuild Mode(controller=1, mode=1): Success]
  Thu Jan  8 14:03:27 2009 CLI [Set Verify Mode(controller=1, mode=1): Success]
  Thu Jan  8 14:03:27 2009 CLI [Set Rebuild Rate(controller=1, rate=3): Success]
  Thu Jan  8 14:03:27 2009 CLI [Get Error Log Controller(controller=0): Success]
  Thu Jan  8 14:03:27 2009 CLI [Get Error Log Controller(controller=0): Success]
