The test benches clitest and clutest: present only when the command line
holds their access word (a setting can change the word). Their probes print
what one library routine answered.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ run() { ubocli-emu -s "$@" | tail -n +6; }
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"host": 0,
  >   "battery": {"temperature": 2981},
  >   "disks": [{"bus": 0, "target": 0,
  >              "self_test": {"running": true, "progress": 32768, "result": 15},
  >              "log_2f": [47, 0, 0, 14, 0, 0, 3, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
  >             {"bus": 0, "target": 1, "self_test": {"supported": false}}],
  >   "scsi_devices": [{"bus": 0, "target": 6, "type": "saf_te",
  >                     "diagnostic": [1, 2, 65, 66, 32, 126, 48]}]}]}}
  > JSON

Without the word neither family is recognised; UBOCLI_TEST_WORD replaces
the word:

  $ echo 'clitest rptbool t' | run
  CLI > 
  Parsing Error: <Unrecognized command>
  >>> clitest rptbool t
  >>> ^
  CLI >  (no-eol)
  $ echo 'help' | run kgrz | grep -c '^clitest\|^clutest'
  2
  $ echo 'clitest rptbool t' | UBOCLI_TEST_WORD=opensesame run opensesame
  CLI > 
  Executing: clitest rptbool TRUE 
  Number of parameters specified: 1
  Boolean parameter #1: TRUE
  
  CLI >  (no-eol)

rptbool echoes its booleans; clutest listctr ends with the status of a
routine this host does not implement:

  $ printf 'open ubo0\nclitest rptbool t of 1\nclutest listctr 1 2\nclutest expose\n' | run kgrz | tail -n +5
  Executing: clitest rptbool TRUE FALSE TRUE 
  Number of parameters specified: 3
  Boolean parameter #1: TRUE
  Boolean parameter #2: FALSE
  Boolean parameter #3: TRUE
  
  UBO0> 
  Executing: clutest listctr 1  2  
  Command Error: <The routine called with the specified parameters is not implemented yet.>
  
  UBO0> 
  Executing: clutest expose 
  
  UBO0>  (no-eol)

The self-tests: a short test is sent, a running test reports its progress
(0x8000 of 65,536: 50 per cent), the results page reports the running
test, and a drive without self-tests rejects them:

  $ printf 'open ubo0\nclitest diskselftestshort (0,0,0)\nclitest diskselftestprogress (0,0,0)\nclitest diskselftestresults (0,0,0)\nclitest diskselftestlong (0,1,0)\n' | run kgrz | tail -n +5
  Executing: clitest diskselftestshort (BUS=0,ID=0,LUN=0) 
  Executing ORV_EXECUTE_SHORT_DISK_SELF_TEST
  State: ORV_DIAG_REQ_SENT
  Percent:   0.0
  KEY: 0x00, ASC: 0x00, ASCQ: 0x00
  
  UBO0> 
  Executing: clitest diskselftestprogress (BUS=0,ID=0,LUN=0) 
  Executing ORV_GET_DISK_SELF_TEST_PROGRESS
  State: ORV_DIAG_REQ_RUNNING
  Percent:  50.0
  KEY: 0x02, ASC: 0x04, ASCQ: 0x09
  
  UBO0> 
  Executing: clitest diskselftestresults (BUS=0,ID=0,LUN=0) 
  Executing ORV_GET_DISK_SELF_TEST_RESULTS
  State: ORV_DIAG_REQ_RUNNING
  Percent:   0.0
  KEY: 0x00, ASC: 0x00, ASCQ: 0x00
  
  UBO0> 
  Executing: clitest diskselftestlong (BUS=0,ID=1,LUN=0) 
  Executing ORV_EXECUTE_LONG_DISK_SELF_TEST
  Command Error: <The function specified is not supported for this controller.>
  
  UBO0>  (no-eol)

The battery probe: a record whose mask lacks the status bit is not battery
capable; with the status valid, the temperature 2,981 prints as 298.1 K:

  $ printf 'open ubo0\nclitest battery\n' | run kgrz | tail -n +5
  Executing: clitest battery 
  
  Battery Information
  
  Controller not battery capable.
  
  UBO0>  (no-eol)
  $ "${PYTHON:-python3}" -c 'import json,sys; p=sys.argv[1]; d=json.load(open(p)); d["ubo"]["adapters"][0]["battery"]["present"]=True; json.dump(d, open(p,"w"))' "$UBO_EMU_ROOT/scenario.json"
  $ printf 'open ubo0\nclitest battery\n' | run kgrz | tail -n +5
  Executing: clitest battery 
  
  Battery Information
  
                   Present: Yes
                    Status: Bad
         Available/Not Low: No
                  Charging: No
               Temperature: 298.1 K, 25.1 C
  
  
  
  UBO0>  (no-eol)

The pass-through probe: each device gets an INQUIRY and a LOG SENSE, a
SAF-TE processor also TEST UNIT READY, SEND DIAGNOSTIC and RECEIVE
DIAGNOSTIC RESULTS; a 36-byte reply is four full dump lines and one of 4
bytes, and only letters and digits show in the character column:

  $ printf 'open ubo0\nclitest passthru\n' | run kgrz | tail -n +5
  Executing: clitest passthru 
  
  Enumerating Controller Managed Devices
  Sending Inquiry to 0:0:0, card: 0x00005100
  CDB:
  \t12 00 00 00 24 00       -             (esc)
  Scsi Inquiry Command Results: 1 - ORV_SRB_STATUS_SUCCESS
  Length results received: 36, expected: 36
  DATA:
  \t00 00 00 00 1f 00 00 00 -                 (esc)
  \t51 41 5a 20 20 20 20 20 - Q A Z           (esc)
  \t44 49 53 4b 20 20 20 20 - D I S K         (esc)
  \t20 20 20 20 20 20 20 20 -                 (esc)
  \t31 2e 30 20             - 1   0   (esc)
  Sending Log Sense to 0:0:0, card: 0x00005100
  CDB:
  \t4d 00 6f 00 00 00 00 00 - M   o           (esc)
  \t12 00                   -     (esc)
  Scsi Log Sense Command Results: 1 - ORV_SRB_STATUS_SUCCESS
  Length results received: 18, max size: 18, lengthOfSenseDataReturned: 0
  DATA:
  \t2f 00 00 0e 00 00 03 0a -                 (esc)
  \t00 00 00 00 00 00 00 00 -                 (esc)
  \t00 00                   -     (esc)
  Sending Inquiry to 0:1:0, card: 0x00005100
  CDB:
  \t12 00 00 00 24 00       -             (esc)
  Scsi Inquiry Command Results: 1 - ORV_SRB_STATUS_SUCCESS
  Length results received: 36, expected: 36
  DATA:
  \t00 00 00 00 1f 00 00 00 -                 (esc)
  \t51 41 5a 20 20 20 20 20 - Q A Z           (esc)
  \t44 49 53 4b 20 20 20 20 - D I S K         (esc)
  \t20 20 20 20 20 20 20 20 -                 (esc)
  \t31 2e 30 20             - 1   0   (esc)
  Sending Log Sense to 0:1:0, card: 0x00005100
  CDB:
  \t4d 00 6f 00 00 00 00 00 - M   o           (esc)
  \t12 00                   -     (esc)
  Scsi Log Sense Command Results: 1 - ORV_SRB_STATUS_SUCCESS
  Length results received: 0, max size: 18, lengthOfSenseDataReturned: 0
  DATA:
  Sending Inquiry to 0:6:0, card: 0x00005100
  CDB:
  \t12 00 00 00 24 00       -             (esc)
  Scsi Inquiry Command Results: 1 - ORV_SRB_STATUS_SUCCESS
  Length results received: 36, expected: 36
  DATA:
  \t00 00 00 00 1f 00 00 00 -                 (esc)
  \t51 41 5a 20 20 20 20 20 - Q A Z           (esc)
  \t44 49 53 4b 20 20 20 20 - D I S K         (esc)
  \t20 20 20 20 20 20 20 20 -                 (esc)
  \t31 2e 30 20             - 1   0   (esc)
  Sending Log Sense to 0:6:0, card: 0x00005100
  CDB:
  \t4d 00 6f 00 00 00 00 00 - M   o           (esc)
  \t12 00                   -     (esc)
  Scsi Log Sense Command Results: 1 - ORV_SRB_STATUS_SUCCESS
  Length results received: 0, max size: 18, lengthOfSenseDataReturned: 0
  DATA:
  Detected SAF-TE Device
  Sending Test Unit Ready to 0:6:0, card: 0x00005100
  CDB:
  \t00 00 00 00 00 00       -             (esc)
  Test Unit Ready Results: 1 - ORV_SRB_STATUS_SUCCESS
  Sending Send Diagnostic to 0:6:0, card: 0x00005100
  CDB:
  \t1d 10 00 00 04 00       -             (esc)
  Write DATA:
  \t00 00 00 00             -         (esc)
  Send Diagnostic Results: 1 - ORV_SRB_STATUS_SUCCESS
  Sending Receive Diagnostic to 0:6:0, card: 0x00005100
  CDB:
  \t1c 00 00 00 ff 00       -             (esc)
  Receive Diagnostic Results: 1 - ORV_SRB_STATUS_SUCCESS
  DATA:
  \t01 02 41 42 20 7e 30    -     A B     0 (esc)
  Found 3 Controller Managed Devices
  
  Enumerating vSCSI Devices
  Found 0 vSCSI Devices
  
  UBO0>  (no-eol)
