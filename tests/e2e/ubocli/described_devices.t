Enclosures, SCSI requests and Drovan drives described in the hardware's
own terms: an enclosure processor's self-diagnosis and temperature flag,
the request-block status and sense data the adapter answers a raw SCSI
request with, a drive's whole self-test results page, and the path of a
Drovan single drive.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ run() { ubocli-emu -s "$@" | tail -n +6; }

The first processor failed its self-diagnosis and raises its temperature
flag although its sensor reads below the threshold; the second knows
nothing of its diagnosis and keeps its flag down above the threshold:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{
  >   "enclosures": [
  >     {"diagnostic": 2, "temperatures": [72], "threshold": 125, "temperature_abnormal": true},
  >     {"target": 7, "diagnostic": 0, "temperatures": [140], "threshold": 125,
  >      "temperature_abnormal": false}]}]}}
  > JSON
  $ cli 'open ubo0 : enclosure list : enclosure show temperature'
  
  Executing: open "ubo0" 
  
  
  Executing: enclosure list 
  
                         
  Enclosure
  ID (B:ID:L) Fan Power Slot Sensor Door Speaker  Standard Diagnostic 
  ----------- --- ----- ---- ------ ---- -------- -------- ---------- 
   0  0:06:0   0    0    0     1     0     Yes    SAF-TE   FAILED     
   1  0:07:0   0    0    0     1     0     Yes    SAF-TE   UNKNOWN    
  
  
  Executing: enclosure show temperature 
  
  Enclosure
  ID (B:ID:L) Sensor Temperature Threshold Status   
  ----------- ------ ----------- --------- -------- 
   0  0:06:0   0       72 F         125    ABNORMAL
   1  0:07:0   0      140 F         125    NORMAL  
  
  [1]

The adapter answers the first LOG SENSE (0x4D) with request-block status
0x84 (an error, sense data valid) and 32 bytes of sense, of which the
reply holds 30; LOG SENSE of the self-test results then gives the page the
drive keeps, whose first entry failed (result 5) with sense 04/40/81:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"host": 0,
  >   "disks": [{"bus": 0, "target": 0,
  >              "self_test": {"page": [16, 0, 0, 20, 0, 1, 3, 16, 5, 1, 0, 9, 0, 0, 0, 0,
  >                                     0, 0, 0, 0, 4, 64, 129, 0]}}],
  >   "faults": [{"type": "srb", "code": 77, "count": 1, "srb_status": 132, "scsi_status": 2,
  >               "sense_length": 32,
  >               "sense": [112, 0, 5, 0, 0, 0, 0, 24, 0, 0, 0, 0, 36, 0, 0, 0,
  >                         1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]}]}]}}
  > JSON
  $ printf 'open ubo0\nclitest passthru\n' | run kgrz | sed -n '/Log Sense Command/,$p'
  Scsi Log Sense Command Results: 4 - ORV_SRB_STATUS_ERROR
  Length results received: 0, max size: 18, lengthOfSenseDataReturned: 30
  DATA:
  Sense Data, Length sense data received: 30, max size: 32
  Sense DATA:
  \t70 00 05 00 00 00 00 18 - p               (esc)
  \t00 00 00 00 24 00 00 00 -                 (esc)
  \t01 02 03 04 05 06 07 08 -                 (esc)
  \t09 0a 0b 0c 0d 0e       -             (esc)
  Found 1 Controller Managed Devices
  
  Enumerating vSCSI Devices
  Found 0 vSCSI Devices
  
  UBO0>  (no-eol)
  $ printf 'open ubo0\nclitest diskselftestresults (0,0,0)\n' | run kgrz | tail -n +5
  Executing: clitest diskselftestresults (BUS=0,ID=0,LUN=0) 
  Executing ORV_GET_DISK_SELF_TEST_RESULTS
  State: ORV_DIAG_REQ_FAILURE
  Percent:   0.0
  KEY: 0x04, ASC: 0x40, ASCQ: 0x81
  
  UBO0>  (no-eol)

A Drovan single drive whose path below the adapter's is one byte long has
no key, so it takes no container number; one with the usual path does:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": []},
  >  "drovan": {"adapters": [{"host": 2, "channels": [{"type": "sata", "ports": 4, "devices": [
  >    {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000}]}],
  >   "arrays": [{"raid": "single", "members": [{"channel": 0, "id": 0}], "path": [48]},
  >              {"raid": "single", "members": [{"channel": 0, "id": 1}]}]}]}}
  > JSON
  $ cli 'open DVN0 : container list : disk show partition'
  
  Executing: open "DVN0" 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  488MB            None    0:01:0 64.0KB: 488MB 
  
  
  
  Executing: disk show partition 
  
  
  Scsi   Partition     Container  MultiLevel
  B:ID:L Offset:Size   Num Type   Num Type   R/W
  ------ ------------- --- ------ --- ------ ---
  0:00:0 64.0KB: 488MB -1  Volume  0  None   RW 
  0:01:0 64.0KB: 488MB  0  Volume  0  None   RW 
  
  [1]
