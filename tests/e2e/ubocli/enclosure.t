The enclosure commands: the enclosure processors on the adapter's channels
with their fans, power supplies, slots, temperature sensors, doors and
speaker, shown as tables and set one request at a time.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }

The default machine has no enclosures:

  $ cli 'open ubo0 : enclosure list : enclosure show status : enclosure show fan'
  
  Executing: open "ubo0" 
  
  
  Executing: enclosure list 
  No enclosures found.
  
  
  Executing: enclosure show status 
  No enclosures found.
  
  
  Executing: enclosure show fan 
  No enclosures found.
  
  [1]

Two enclosures. A fan state without a text prints none, and a slot whose
state word has only its presence bit is in error and not activated:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{
  >   "enclosures": [
  >     {"vendor": "ENCLOSUR", "product": "SAFTE-PROCESSOR!", "firmware": "0107", "id": 1311768467294899695,
  >      "uptime": 2000, "power_cycles": 12, "alarm": true,
  >      "fans": [{"state": 1}, {"state": 2}, {"state": 3}], "doors": [{"state": 1}],
  >      "power_supplies": [{"state": 1}, {"state": 8}, {"state": 32}],
  >      "temperatures": [72, 131], "threshold": 125,
  >      "slots": [{"target": 0, "insertions": 3, "state": 83886081},
  >                {"target": 1, "state": 16777216},
  >                {"target": 2, "state": 100663814}]},
  >     {"target": 7, "speaker": false, "fans": [{"state": 4}], "temperatures": [70],
  >      "slots": [{"target": 8, "state": 0}]}]}]}}
  > JSON
  $ cli 'open ubo0 : enclosure list : enclosure list /full 0 : enclosure list 5'
  
  Executing: open "ubo0" 
  
  
  Executing: enclosure list 
  
                         
  Enclosure
  ID (B:ID:L) Fan Power Slot Sensor Door Speaker  Standard Diagnostic 
  ----------- --- ----- ---- ------ ---- -------- -------- ---------- 
   0  0:06:0   3    3    3     2     1     Yes    SAF-TE   PASSED     
   1  0:07:0   1    0    1     1     0     No     SAF-TE   PASSED     
  
  
  Executing: enclosure list /full=TRUE 0 
  
                         
  Enclosure
  ID (B:ID:L) Fan Power Slot Sensor Door Speaker  Standard Diagnostic EnclosureId      VendorId ProductId        Firmware
  ----------- --- ----- ---- ------ ---- -------- -------- ---------- ---------------- -------- ---------------- --------
   0  0:06:0   3    3    3     2     1     Yes    SAF-TE   PASSED     1234567890abcdef ENCLOSUR SAFTE-PROCESSOR! 0107 
  
  
  Executing: enclosure list 5 
  enclosure 5 not found.
  Command Error: <The specified enclosure processor ID specifies a device that does not exist.>
  
  [1]

Without an enclosure number every enclosure is shown under one header;
enclosure show status repeats its five tables for each enclosure:

  $ cli 'open ubo0 : enclosure show fan : enclosure show status'
  
  Executing: open "ubo0" 
  
  
  Executing: enclosure show fan 
  
  Enclosure
  ID (B:ID:L) Fan Status       
  ----------- --- -------------
   0  0:06:0   0   OK           
   0  0:06:0   1   BAD          
   0  0:06:0   2   
   1  0:07:0   0   NOT INSTALLED
  
  
  Executing: enclosure show status 
  
  Enclosure
  ID (B:ID:L) UpTime D:H:M   PowerCycle Interval Door     Alarm 
  ----------- -------------- ---------- -------- -------- ----- 
   0  0:06:0         1:09:20       12       10   LOCKED   ON     
  
  Enclosure
  ID (B:ID:L) Fan Status       
  ----------- --- -------------
   0  0:06:0   0   OK           
   0  0:06:0   1   BAD          
   0  0:06:0   2   
  
  Enclosure
  ID (B:ID:L) Power State        Status 
  ----------- ----- ------------ -------
   0  0:06:0   0     ON            OK     
   0  0:06:0   1     OFF           BAD    
   0  0:06:0   2     NOT INSTALLED -------
  
  Enclosure
  ID (B:ID:L) Slot scsiId Insert  Status                                    
  ----------- ---- ------ ------- ------------------------------------------
   0  0:06:0   0   0:00:0     3   OK ACTIVATE 
   0  0:06:0   1   0:01:0     0   ERROR NOTACTIVATE 
   0  0:06:0   2   0:02:0     0   ERROR FAULTY REBUILD REBUILDSTOP EMPTY I/R READY ACTIVATE 
  
  Enclosure
  ID (B:ID:L) Sensor Temperature Threshold Status   
  ----------- ------ ----------- --------- -------- 
   0  0:06:0   0       72 F         125    ABNORMAL
   0  0:06:0   1      131 F         125    ABNORMAL
  
  Enclosure
  ID (B:ID:L) UpTime D:H:M   PowerCycle Interval Door     Alarm 
  ----------- -------------- ---------- -------- -------- ----- 
   1  0:07:0         0:00:00        0       10   UNKNOWN  OFF    
  
  Enclosure
  ID (B:ID:L) Fan Status       
  ----------- --- -------------
   1  0:07:0   0   NOT INSTALLED
  
  Enclosure
  ID (B:ID:L) Power State        Status 
  ----------- ----- ------------ -------
  
  Enclosure
  ID (B:ID:L) Slot scsiId Insert  Status                                    
  ----------- ---- ------ ------- ------------------------------------------
   1  0:07:0   0   0:08:0     0   ERROR EMPTY NOTACTIVATE 
  
  Enclosure
  ID (B:ID:L) Sensor Temperature Threshold Status   
  ----------- ------ ----------- --------- -------- 
   1  0:07:0   0       70 F         120    NORMAL  
  
  [1]

One enclosure, and one component of it. A single slot's row has one blank
more, a single sensor's row no unit letter, and a component the enclosure
does not count is shown all the same:

  $ cli 'open ubo0 : enclosure show slot 0 : enclosure show slot 0 1 : enclosure show temperature 0 : enclosure show temperature 0 1 : enclosure show fan 1 2 : enclosure show power 0'
  
  Executing: open "ubo0" 
  
  
  Executing: enclosure show slot 0 
  
  Enclosure
  ID (B:ID:L) Slot scsiId Insert  Status                                    
  ----------- ---- ------ ------- ------------------------------------------
   0  0:06:0   0   0:00:0     3   OK ACTIVATE 
   0  0:06:0   1   0:01:0     0   ERROR NOTACTIVATE 
   0  0:06:0   2   0:02:0     0   ERROR FAULTY REBUILD REBUILDSTOP EMPTY I/R READY ACTIVATE 
  
  
  Executing: enclosure show slot 0 1 
  
  Enclosure
  ID (B:ID:L) Slot scsiId Insert  Status                                    
  ----------- ---- ------ ------- ------------------------------------------
   0  0:06:0   1    0:01:0     0   ERROR NOTACTIVATE 
  
  
  Executing: enclosure show temperature 0 
  
  Enclosure
  ID (B:ID:L) Sensor Temperature Threshold Status   
  ----------- ------ ----------- --------- -------- 
   0  0:06:0   0       72 F         125    ABNORMAL
   0  0:06:0   1      131 F         125    ABNORMAL
  
  
  Executing: enclosure show temperature 0 1 
  
  Enclosure
  ID (B:ID:L) Sensor Temperature Threshold Status   
  ----------- ------ ----------- --------- -------- 
   0  0:06:0   1       131          125   ABNORMAL
  
  
  Executing: enclosure show fan 1 2 
  
  Enclosure
  ID (B:ID:L) Fan Status       
  ----------- --- -------------
   1  0:07:0   2   UNKNOWN      
  
  
  Executing: enclosure show power 0 
  
  Enclosure
  ID (B:ID:L) Power State        Status 
  ----------- ----- ------------ -------
   0  0:06:0   0     ON            OK     
   0  0:06:0   1     OFF           BAD    
   0  0:06:0   2     NOT INSTALLED -------
  
  [1]

The settings print nothing when the processor takes them. The fan, power,
door and speaker switches count whenever they are given, /stop only when
it is TRUE:

  $ cli 'open ubo0 : enclosure set fan /off=FALSE 0 0 : enclosure set fan 0 1 2 : enclosure set power /off=FALSE 0 0 : enclosure set door 0 0 : enclosure set alarm 0 : enclosure set interval 30 : enclosure set temperature 0 100 : enclosure activate slot 0 1 : enclosure prepare slot 0 1 : enclosure identify slot /stop=FALSE 0 2'
  
  Executing: open "ubo0" 
  
  
  Executing: enclosure set fan /off=FALSE 0 0 
  
  
  Executing: enclosure set fan 0 1 2  
  
  
  Executing: enclosure set power /off=FALSE 0 0 
  
  
  Executing: enclosure set door 0 0 
  
  
  Executing: enclosure set alarm 0 
  
  
  Executing: enclosure set interval 30  
  
  
  Executing: enclosure set temperature 0 100  
  
  
  Executing: enclosure activate slot 0 1 
  
  
  Executing: enclosure prepare slot 0 1 
  
  
  Executing: enclosure identify slot /stop=FALSE 0 2 
  
  [1]
  $ "${PYTHON:-python3}" - "$UBO_EMU_ROOT/scenario.json" <<'PY'
  > import json, sys
  > e = json.load(open(sys.argv[1]))["ubo"]["adapters"][0]["enclosures"][0]
  > print([f.get("speed") for f in e["fans"]], e["power_supplies"][0]["state"],
  >       e["doors"][0]["state"], e["alarm"], e["interval"], e["threshold"],
  >       hex(e["slots"][1]["state"]), e["slots"][2]["identify"])
  > PY
  [0, 2, None] 2 2 False 30 100 0x7000000 True
  $ cli 'open ubo0 : enclosure set fan 0 7 : enclosure set door 3 0'
  
  Executing: open "ubo0" 
  
  
  Executing: enclosure set fan 0 7 
  Command Error: <The specified enclosure management parameter is invalid.>
  
  
  Executing: enclosure set door 3 0 
  Command Error: <The specified enclosure processor ID specifies a device that does not exist.>
  
  [1]

A new SCSI id for a slot: an id a slot uses, or the adapter's own id 7, is
refused, and a free id too while the adapter's I/O is not paused:

  $ cli 'open ubo0 : enclosure set scsiid 0 1 2 : enclosure set scsiid 0 1 7 : enclosure set scsiid 0 1 9'
  
  Executing: open "ubo0" 
  
  
  Executing: enclosure set scsiid 0 1 2  
  Command Error: <The specified SCSI device ID is already in use.>
  
  
  Executing: enclosure set scsiid 0 1 7  
  Command Error: <The specified SCSI device ID is already in use.>
  
  
  Executing: enclosure set scsiid 0 1 9  
  Command Error: <The controller was not in the pause I/O state. Unable to set SCSI ID.>
  
  [1]

A processor that claims more components than its status reply describes
has only the 16 the reply holds shown; one whose configuration cannot be
read has its rows replaced by the error, never shown at a made-up address:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{
  >   "enclosures": [{"claims": {"fans": 40}, "fans": [{"state": 1}, {"state": 2}]},
  >                  {"information_fails": true, "fans": [{"state": 1}]}]}]}}
  > JSON
  $ cli 'open ubo0 : enclosure show fan 0' | grep -c ' 0  0:06:0 '
  16
  $ cli 'open ubo0 : enclosure show fan 1 0 : enclosure list'
  
  Executing: open "ubo0" 
  
  
  Executing: enclosure show fan 1 0 
  
  Enclosure
  ID (B:ID:L) Fan Status       
  ----------- --- -------------
  Command Error: <The specified enclosure processor ID specifies a device that does not exist.>
  
  
  Executing: enclosure list 
  
                         
  Enclosure
  ID (B:ID:L) Fan Power Slot Sensor Door Speaker  Standard Diagnostic 
  ----------- --- ----- ---- ------ ---- -------- -------- ---------- 
   0  0:06:0  40    0    0     0     0     Yes    SAF-TE   PASSED     
  Enclosure 1 not found.
  Command Error: <The specified enclosure processor ID specifies a device that does not exist.>
  
  [1]

Without an open adapter:

  $ cli 'enclosure show fan'
  
  Executing: enclosure show fan 
  Command Error: <Adapter must be opened before this command is used.>
  
  [1]
