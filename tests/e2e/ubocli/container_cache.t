A container's RAW-mode cache: its settings, the adapter's cache sizes and
the state of its write cache, releasing its buffers, and the adapter-wide
statistics of the engineering set. Switches stand before the parameters.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >             {"bus": 0, "target": 1, "capacity": 2097280}],
  >   "containers": [
  >     {"number": 0, "type": "volume", "members": [{"disk": 0, "size": 204800}]},
  >     {"number": 1, "type": "mirror",
  >      "members": [{"disk": 0, "size": 204800}, {"disk": 1, "size": 204800}]}],
  >   "cache": {"global": [0, 100, 90, 10, 5, 8, 64, 60, 4, 2, 602, 100,
  >                        11, 12, 13, 14, 300, 3, 1, 128],
  >             "containers": [[1, 2, 3, 16, 33, 1, 10, 80, 20, 5, 0, 0, 0,
  >                             40, 10, 4, 64, 8, 2, 16, 4, 0, 7]]}}]}}
  > JSON

Without switches set cache turns on the read cache and the write cache
while it is protected; show cache gives the sizes, the settings and the
write cache's state:

  $ cli 'open ubo0 : container show cache 0 : container set cache 0 : container show cache 0'
  
  Executing: open "ubo0" 
  
  
  Executing: container show cache 0 
  
  Global Container Read Cache Size  : 1024
  Global Container Write Cache Size : 512
  
  Read Cache Setting        : DISABLE
  Write Cache Setting       : DISABLE
  Write Cache Status        : Active, protected
  
  
  Executing: container set cache 0 
  
  
  Executing: container show cache 0 
  
  Global Container Read Cache Size  : 1024
  Global Container Write Cache Size : 512
  
  Read Cache Setting        : ENABLE
  Write Cache Setting       : ENABLE WHEN PROTECTED
  Write Cache Status        : Active, protected
  
  [1]

Given switches: the read switch alone keeps the write setting, the write
switch alone keeps the read setting, /unprotected enables the write cache
always and is refused when the write cache is to be off:

  $ for sw in '/read_cache_enable=FALSE' '/write_cache_enable=FALSE' \
  >     '/write_cache_enable=TRUE /unprotected=TRUE' '/read_cache_enable=TRUE' \
  >     '/write_cache_enable=FALSE /unprotected=TRUE'; do
  >   cli "open ubo0 : container set cache $sw 1 : container show cache 1" | grep -e Setting -e failed
  > done
  Read Cache Setting        : DISABLE
  Write Cache Setting       : DISABLE
  Read Cache Setting        : DISABLE
  Write Cache Setting       : DISABLE
  Read Cache Setting        : DISABLE
  Write Cache Setting       : ENABLE ALWAYS 
  Read Cache Setting        : ENABLE
  Write Cache Setting       : ENABLE WHEN PROTECTED
  Container cache set operation failed, if /write_cache_enable is false the /unprotected cannot be specified.
  Read Cache Setting        : ENABLE
  Write Cache Setting       : ENABLE WHEN PROTECTED

Releasing a container's buffers, and a container that does not exist:

  $ cli 'open ubo0 : container release_cache 0 : container show cache 9 : container set cache 9'
  
  Executing: open "ubo0" 
  
  
  Executing: container release_cache 0 
  
  
  Executing: container show cache 9 
  
  Global Container Read Cache Size  : 1024
  Global Container Write Cache Size : 512
  
  Read Cache Setting        : DISABLE
  Write Cache Setting       : DISABLE
  Write Cache Status        : Inactive, cache disabled
  Command Error: <The specified container was not found.>
  
  
  Executing: container set cache 9 
  Command Error: <The specified container was not found.>
  
  [1]

The statistics of the engineering set (its access word on the command
line):

  $ cli pmv 'open ubo0 : config cache_stat : config cache_stat /clear=TRUE'
  
  Executing: open "ubo0" 
  
  
  Executing: config cache_stat 
  
  ** Global Cache Settings **
  Total Adapter Read Buffers                                        : 100
  Total Adapter Write Buffers                                       : 64
  Total Adapter RAW Read Blocks with an UBO File System installed   : 90
  Total Adapter RAW Write Blocks with an UBO File System installed  : 60
  Total Adapter Free Cache Blocks                                   : 11
  Total Adapter Read Cache Blocks on the LRU                        : 12
  Total Adapter Free Write Cache Blocks                             : 13
  Total Adapter Write Cache Blocks on the LRU                       : 14
  Total Available NV Buffers                                        : 300
  Total Number of NV Writes                                         : 3
  Total Number of NV Waits                                          : 1
  
  
  Executing: config cache_stat /clear=TRUE 
  
  ** Global Cache Settings **
  Total Adapter Read Buffers                                        : 100
  Total Adapter Write Buffers                                       : 64
  Total Adapter RAW Read Blocks with an UBO File System installed   : 90
  Total Adapter RAW Write Blocks with an UBO File System installed  : 60
  Total Adapter Free Cache Blocks                                   : 11
  Total Adapter Read Cache Blocks on the LRU                        : 12
  Total Adapter Free Write Cache Blocks                             : 13
  Total Adapter Write Cache Blocks on the LRU                       : 14
  Total Available NV Buffers                                        : 300
  Total Number of NV Writes                                         : 3
  Total Number of NV Waits                                          : 1
  
  [1]

Without an open adapter nothing is asked:

  $ cli 'container set cache 0 : container show cache 0 : container release_cache 0'
  
  Executing: container set cache 0 
  Command Error: <Adapter must be opened before this command is used.>
  
  
  Executing: container show cache 0 
  Command Error: <Adapter must be opened before this command is used.>
  
  
  Executing: container release_cache 0 
  Command Error: <Adapter must be opened before this command is used.>
  
  [1]

A container above the adapter's statistics (here it counts 8 container
numbers) comes back without a statistics entry: its write cache's state is
unknown.

  $ "${PYTHON:-python3}" -c 'import json,sys; p=sys.argv[1]; d=json.load(open(p)); a=d["ubo"]["adapters"][0]; a["info"]={"container_count": 8}; a["containers"].append({"number": 9, "type": "volume", "members": [{"disk": 1, "size": 204800}]}); json.dump(d, open(p, "w"))' "$UBO_EMU_ROOT/scenario.json"
  $ cli 'open ubo0 : container show cache 9' | grep Status
  Write Cache Status        : Unknown
