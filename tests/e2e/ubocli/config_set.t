The engineering set: the config family exists only when the command line
holds its access word, which a setting can change. Its handlers read
controller internals and change what normal commands protect.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ run() { ubocli-emu -s "$@" | tail -n +6; }
  $ edit() { "${PYTHON:-python3}" -c 'import json,sys; p=sys.argv[1]; d=json.load(open(p)); a=d["ubo"]["adapters"][0]; exec(sys.argv[2]); json.dump(d, open(p, "w"))' "$UBO_EMU_ROOT/scenario.json" "$1"; }
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"host": 0,
  >   "disks": [{"bus": 0, "target": 0}, {"bus": 0, "target": 1}],
  >   "task_counts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11],
  >   "profile": {"count": 4, "size": 25, "address": 4096},
  >   "cache": {"global": [0, 100, 90, 10, 5, 8, 64, 60, 4, 2, 602, 100,
  >                        11, 12, 13, 14, 300, 3, 1, 128],
  >             "containers": [[1, 2, 3, 16, 33, 1, 10, 80, 20, 5, 0, 0, 0,
  >                             40, 10, 4, 64, 8, 2, 16, 4, 0, 7]]}}]}}
  > JSON

Without the word, config is not a command; with it, help lists it, and
the setting UBOCLI_CONFIG_WORD replaces the word (the old word is then an
ordinary command-line command):

  $ echo 'config taskcount' | run
  CLI > 
  Parsing Error: <Unrecognized command>
  >>> config taskcount
  >>> ^
  CLI >  (no-eol)
  $ echo 'help' | run pmv | grep -c '^config'
  1
  $ echo 'help' | run | grep -c '^config'
  0
  [1]
  $ echo 'config' | UBOCLI_CONFIG_WORD=sesame run pmv
  
  Parsing Error: <Unrecognized command>
  >>> pmv 
  >>> ^
  $ echo 'config' | UBOCLI_CONFIG_WORD=sesame run sesame
  CLI > 
  _config >  (no-eol)

The handlers need an open adapter:

  $ echo 'config taskcount' | run pmv
  CLI > 
  Executing: config taskcount 
  Command Error: <Adapter must be opened before this command is used.>
  
  CLI >  (no-eol)

taskcount prints the nine named counters (after the seconds it is told to
wait); with /wait it waits until no task runs, and a reply that says the
counts are not valid ends it:

  $ printf 'open ubo0\nconfig taskcount 2\n' | run pmv
  CLI > 
  Executing: open "ubo0" 
  
  UBO0> 
  Executing: config taskcount 2  
  CT_CREATE_ONE         1
  CT_CREATE_TWO         2
  CT_MERGE_ONE          3
  CT_MERGE_TWO          4
  CT_MIRROR_SCRUB_ONE   5
  CT_MIRROR_CORRUPT_ONE 6
  CT_RAID5_SCRUB_ONE    7
  CT_CCOPY              8
  CT_ZERO               9
  
  UBO0>  (no-eol)


  $ cp "$UBO_EMU_ROOT/scenario.json" "$UBO_EMU_ROOT/full.json"
  $ edit 'a["task_counts"] = []'
  $ printf 'open ubo0\nconfig taskcount /wait=FALSE\n' | run pmv | tail -n +5
  Executing: config taskcount /wait=FALSE 
  CT_TASK_COUNT_OK
  
  UBO0>  (no-eol)
  $ edit 'a["task_counts_invalid"] = True'
  $ printf 'open ubo0\nconfig taskcount /wait\n' | run pmv | tail -n +5
  Executing: config taskcount /wait=TRUE 
  error reading task count
  
  UBO0>  (no-eol)

A failed raw exchange is reported like any library failure, and the
program goes on; a failed statistics read leaves the report at zeros:

  $ edit 'a["faults"] = [{"type": "reply", "code": 70, "status": 5}, {"type": "reply", "code": 112, "status": 5}]'
  $ printf 'open ubo0\nconfig taskcount\nconfig showcache\n' | run pmv | tail -n +5
  Executing: config taskcount 
  Command Error: <The container-specific packet that was sent to the controller has a bad status.>
  
  UBO0> 
  Executing: config showcache 
  
  Global
    nBuffers:                     0
    nBuffersMaxRawWithUBO:        0
    nBuffersMinRaw:               0
    nBuffersRawReserved:          0
  
    nvBuffers:                    0
    nvBuffersMaxRawWithUBO:       0
    nvBuffersMinRaw:              0
    nvBuffersRawReserved:         0
   Read
    FreeEntries:      0
    LruEntries:       0
   Write
    FreeEntries:      0
    LruEntries:       0
    maxbsize: 0
  
  UBO0>  (no-eol)
  $ cp "$UBO_EMU_ROOT/full.json" "$UBO_EMU_ROOT/scenario.json"

showcache prints the global report and the lines of each container that
caches; read flags 0x21 are the read cache with forced caching up to 8K,
without the stream lines:

  $ printf 'open ubo0\nconfig showcache\n' | run pmv | tail -n +5
  Executing: config showcache 
  
  Global
    nBuffers:                   100
    nBuffersMaxRawWithUBO:       90
    nBuffersMinRaw:              10
    nBuffersRawReserved:          8
  
    nvBuffers:                   64
    nvBuffersMaxRawWithUBO:      60
    nvBuffersMinRaw:              5
    nvBuffersRawReserved:         4
   Read
    FreeEntries:     11
    LruEntries:      12
   Write
    FreeEntries:     13
    LruEntries:      14
    maxbsize: 128
  Time: 6
   Average NV Buffers Available:  100.0
   Percent NV Waits: %0.3   
  \tCalibratedBypassThreshold:7 (esc)
      Container[00] Suspend:0
  \tDirty Write Buffers: 3 (esc)
  \tAvg Raw Read Request:          4.00k  Raw Read Requests:            10 (esc)
  \tAvg Container Read Request:    2.00k  Container Read Requests:      10 (esc)
  \tAvg Raw Write Request:         8.00k  Raw Write Requests:            4 (esc)
  \tAvg Container Write Request:   2.00k  Container Write Requests:      4 (esc)
  \tLockSize:     16 (esc)
  \tReadBuffers:  1 (esc)
  \tWriteBuffers: 2 (esc)
  \tREAD_CACHE_ENABLE (esc)
  \t  Force Cache <= 8K (esc)
  \t\tt_raw_read_accesses:       10 (esc)
  \t\tt_read_accesses:           20 (esc)
  \t\tt_read_hits:                5 %25.0   (esc)
  \tWRITE_CACHE_ENABLE (esc)
  \t\tt_raw_write_accesses:       4 (esc)
  \t\tt_write_accesses:           8 (esc)
  \t\tt_write_hits:               2 %25.0   (esc)
  
  UBO0>  (no-eol)

A time divisor of 0 prints n/a, and an end not after the start leaves the
line open:

  $ edit 'a["cache"]["global"][11] = 0'
  $ printf 'open ubo0\nconfig showcache\n' | run pmv | grep -A1 Time
  Time: n/a
   Average NV Buffers Available:  100.0
  $ edit 'a["cache"]["global"][10] = 1'
  $ printf 'open ubo0\nconfig showcache\n' | run pmv | grep -A1 Time
  Time:  Average NV Buffers Available:  100.0
   Percent NV Waits: %0.3   
  $ cp "$UBO_EMU_ROOT/full.json" "$UBO_EMU_ROOT/scenario.json"

smart without a device walks every device and writes each one's settings
back; with a device and /mrie it changes that device alone:

  $ printf 'open ubo0\nconfig smart\nconfig smart /mrie=4 (0,1,0)\n' | run pmv | tail -n +5
  Executing: config smart 
  
  UBO0> 
  Executing: config smart /mrie=4  (BUS=0,ID=1,LUN=0) 
  
  UBO0>  (no-eol)
  $ "${PYTHON:-python3}" -c 'import json,sys; d=json.load(open(sys.argv[1])); print([x["smart_page"]["mrie"] for x in d["ubo"]["adapters"][0]["disks"]])' "$UBO_EMU_ROOT/scenario.json"
  [6, 4]

serial_number reset prints the restored words without a line end:

  $ printf 'open ubo0\nconfig serial_number reset\n' | run pmv | tail -n +5
  Executing: config serial_number reset 
  Serial number restored to 0x5100 0x0
  UBO0>  (no-eol)

profile start and stop reach the profiler; terminate saves the profile
record and the data behind it (24 + 4 x 25 bytes):

  $ printf 'open ubo0\nconfig profile start\nconfig profile stop\nconfig profile terminate "/tmp/prof.bin"\n' | run pmv | tail -n +5
  Executing: config profile start 
  
  UBO0> 
  Executing: config profile stop 
  
  UBO0> 
  Executing: config profile terminate "/tmp/prof.bin" 
  
  UBO0>  (no-eol)
  $ wc -c < "$UBO_EMU_ROOT/tmp/prof.bin"
  124

dump_memory keeps an existing file unless told to overwrite it:

  $ printf 'open ubo0\nconfig dump_memory 0 64 "/tmp/prof.bin"\nconfig dump_memory /over_write 0 64 "/tmp/prof.bin"\n' | run pmv | tail -n +5
  Executing: config dump_memory 0  64  "/tmp/prof.bin" 
  Command Error: <The specified memory dump file already exists.>
  
  UBO0> 
  Executing: config dump_memory /over_write=TRUE 0  64  "/tmp/prof.bin" 
  
  UBO0>  (no-eol)
  $ wc -c < "$UBO_EMU_ROOT/tmp/prof.bin"
  64
