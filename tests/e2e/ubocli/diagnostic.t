The diagnostic commands: the controller's history and dumps, its boot-time
parameters, loading containers, the disks' soft-error reporting and the
battery; and the engineering set's rows of the same family (with its
access word).

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ run() { ubocli-emu -s "$@" | tail -n +8 | grep -v '^Stat:'; }
  $ field() { "${PYTHON:-python3}" -c 'import json,sys; a=json.load(open(sys.argv[1]))["ubo"]["adapters"][0]; print(eval(sys.argv[2]))' "$UBO_EMU_ROOT/scenario.json" "$1"; }
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"host": 0, "info": {"board_oem": 3},
  >   "disks": [{"bus": 0, "target": 0}, {"bus": 0, "target": 1}],
  >   "nvlog": {"current": ["controller started"]},
  >   "boot_parameters": {"common": [{"name": "NAME", "id": 5, "value": 3},
  >                                  {"name": "SPEED", "id": 6, "value": 100}]},
  >   "soft_errors": {"mode": 2, "drives": [{"bus": 0, "target": 1, "lun": 0, "flags": 3}]},
  >   "nvram": {"state": "enabled", "battery": "normal", "size": 131072},
  >   "battery": {"present": true, "good": true}}]}}
  > JSON

The history, with /old too, ends with its completion lines:

  $ printf 'open ubo0\ndiagnostic show history\ndiagnostic show history /old\n' | run
  
  UBO0> 
  Executing: diagnostic show history 
  
  
   ***      HISTORY BUFFER FROM CONTROLLER     ***
   ***      Note: Times present elapsed or     ***
   ***            Greenwich Mean Time once     ***
   ***            host time update is sent     ***
  
  [00]: controller started
  
  ========================
  History Output Complete.
  
  UBO0> 
  Executing: diagnostic show history /old=TRUE 
  
  
   ***      HISTORY BUFFER FROM CONTROLLER     ***
   ***      Note: Times present elapsed or     ***
   ***            Greenwich Mean Time once     ***
   ***            host time update is sent     ***
  
  [00]: controller started
  
  ========================
  History Output Complete.
  
  UBO0> 

Boot-time parameters are shown, set (the value the controller keeps) and
cleared to their defaults:

  $ printf 'open ubo0\ndiagnostic show boot_parameter NAME\ndiagnostic set boot_parameter NAME 0x10\ndiagnostic show boot_parameter NAME\ndiagnostic clear boot_parameters\ndiagnostic show boot_parameter NAME\ndiagnostic show boot_parameter NOSUCH\n' | run
  
  UBO0> 
  Executing: diagnostic show boot_parameter "NAME" 
  Parameter NAME has value 0x00000003 (3 decimal)
  UBO0> 
  Executing: diagnostic set boot_parameter "NAME" 16  
  Parameter NAME has been set to 0x00000010 (16 decimal)
  UBO0> 
  Executing: diagnostic show boot_parameter "NAME" 
  Parameter NAME has value 0x00000010 (16 decimal)
  UBO0> 
  Executing: diagnostic clear boot_parameters 
  All boot time parameters cleared to default values.
  
  UBO0> 
  Executing: diagnostic show boot_parameter "NAME" 
  Parameter NAME has value 0x00000003 (3 decimal)
  UBO0> 
  Executing: diagnostic show boot_parameter "NOSUCH" 
  Command Error: <The specified boot parameter does not exist.  Please check the spelling of the boot parameter.>
  
  UBO0> 

The structures go to a file; a second dump to the same name replaces the
first, while a link at the name is never followed:

  $ cd "$UBO_EMU_ROOT"
  $ printf 'open ubo0\ndiagnostic dump structures "structs"\ndiagnostic dump structures "structs"\n' | run
  
  UBO0> 
  Executing: diagnostic dump structures "structs" 
  Important internal container structure were dumped to file "structs"
  UBO0> 
  Executing: diagnostic dump structures "structs" 
  Important internal container structure were dumped to file "structs"
  UBO0> 
  $ test -s structs && echo written
  written
  $ ln -s structs linked
  $ printf 'open ubo0\ndiagnostic dump structures "linked"\n' | run | grep Error
  Command Error: <The file specified for the structure dump could not be opened.>

Soft-error reporting: the controller's mode, with /disks (whatever its
value) the disks' table (these rows are offered with clusterforall):

  $ printf 'open ubo0\ndiagnostic soft_error show\ndiagnostic soft_error clear\ndiagnostic soft_error show /disks=FALSE\n' | run clusterforall
  
  UBO0> 
  Executing: diagnostic soft_error show 
  
  Controller Information
  ----------------------
  PER State:   SET     
  
  UBO0> 
  Executing: diagnostic soft_error clear 
  
  UBO0> 
  Executing: diagnostic soft_error show /disks=FALSE 
  
  Controller Information
  ----------------------
  PER State:   CLEARED 
  
  C:ID:L  PER State  PER Supported
  ------  ---------  -------------
  0:01:0  SET         Yes
  
  UBO0> 
  $ printf 'open ubo0\ndiagnostic soft_error disable\ndiagnostic soft_error show\ndiagnostic soft_error set\n' | run clusterforall
  
  UBO0> 
  Executing: diagnostic soft_error disable 
  
  UBO0> 
  Executing: diagnostic soft_error show 
  
  Controller Information
  ----------------------
  PER State:   DISABLED
  
  UBO0> 
  Executing: diagnostic soft_error set 
  
  UBO0> 
  $ field 'a["soft_errors"]["mode"]'
  2

Loading the containers and the battery replacement print nothing of
their own:

  $ printf 'open ubo0\ndiagnostic load_containers\ndiagnostic battery_replace\n' | run
  
  UBO0> 
  Executing: diagnostic load_containers 
  
  UBO0> 
  Executing: diagnostic battery_replace 
  
  UBO0> 
  $ field 'a["battery"].get("parameter")'
  0

The engineering set: the file-system NVRAM report and its cache, the FIB
time-out (not on this host system), the panic-on-break option and the
break itself:

  $ printf 'open ubo0\nconfig DiagnosticShowFs_nvram_cache\nconfig DiagnosticClearFs_nvram_cache\nconfig DiagnosticFibTimeout on\nconfig DiagnosticPanicOnBreak on\nconfig break\n' | run pmv
  
  UBO0> 
  Executing: config DiagnosticShowFs_nvram_cache 
  
  NVRAM Information
  =================
  General State: Enabled
  Battery State: Normal
     Total size: 128KB
  
  UBO0> 
  Executing: config DiagnosticClearFs_nvram_cache 
  
  UBO0> 
  Executing: config DiagnosticFibTimeout TRUE 
  Command Error: <The requested function is not currently available on this operating system.>
  
  UBO0> 
  Executing: config DiagnosticPanicOnBreak TRUE 
  
  UBO0> 
  Executing: config break 
  
  UBO0> 
  $ field 'a["settings"]["break_points"]'
  1

The text dump: the controller report, then every section, for each
adapter:

  $ printf 'open ubo0\ndiagnostic dump text\n' | run | head -n 12
  
  UBO0> 
  Executing: diagnostic dump text 
  Controller Information
  ----------------------
           Remote Computer: .
               Device Name: UBO0
           Controller Type: UBO-2200S
               Access Mode: READ-WRITE
  Controller Serial Number: Engineering Prototype
        Number of Channels: 1
       Devices per Channel: 15
  $ printf 'open ubo0\ndiagnostic dump text\n' | run | tail -n 5
  
  ==============
  Dump Complete.
  
  UBO0> 
