The creation commands: containers from free space on the drives, from
further containers, and mirrors of existing volume sets; each command
checks its own switches and element limits (stripe, raid5 and raid10
once they have resolved the free space they name). The
adapter holds the jobs it starts at 0 % (job_step 0) and the host's clock
stands still, so the lists show them as they start.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"host": {"time": 1000000000},
  >  "ubo": {"adapters": [{"info": {"job_step": 0},
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >             {"bus": 0, "target": 1, "capacity": 2097280},
  >             {"bus": 0, "target": 2, "capacity": 2097280},
  >             {"bus": 0, "target": 3, "capacity": 2097280}]}]}}
  > JSON

Conflicting initialisation switches are refused before any free space is
taken; /quick_init belongs to builds for other OEM codes, and this one does
not know it:

  $ for sw in '/clear=TRUE /scrub=TRUE' '/quick_init=TRUE /scrub=TRUE' '/clear=TRUE /quick_init=TRUE'; do
  >   cli "open ubo0 : container create raid5 $sw (0,104857600) 1 2" | grep Error
  > done
  Command Error: <Conflicting values specified for /clear and /scrub switches.>
  Parsing Error: <Unrecognized switch>
  Parsing Error: <Unrecognized switch>

More elements than a kind takes, and an odd RAID-10, are refused at once:

  $ cli "open ubo0 : container create stripe (0,1048576) $(printf '1 %.0s' $(seq 32))" | grep Error
  Command Error: <CLI does not support more than 32 free space elements on container create.>
  $ cli "open ubo0 : container create volume $(printf '(0,1048576) %.0s' $(seq 33))" | grep Error
  Command Error: <CLI does not support more than 32 free space elements on container create.>
  $ cli "open ubo0 : container create raid5 (0,1048576) $(printf '1 %.0s' $(seq 16))" | grep Error
  Command Error: <CLI does not support more than 16 free spaces for RAID-5 creation.>
  $ cli "open ubo0 : container create raid10 (0,1048576) $(printf '1 %.0s' $(seq 16))" | grep Error
  Command Error: <CLI does not support more than 16 free spaces for RAID-10 creation.>
  $ cli 'open ubo0 : container create raid10 (0,1048576) 1 2 3 1' | grep Error
  Command Error: <RAID-10 creation requires an even number of 4 or devices.>
  $ cli "open ubo0 : container create mstripe $(printf '1 %.0s' $(seq 33))" | grep Error
  Command Error: <CLI does not support more than 32 primary containers for multi-level container creation.>
  $ cli "open ubo0 : container create mmirror 1 $(printf '1 %.0s' $(seq 25))" | grep Error
  Command Error: <CLI does not support creation of secondary container with more then 48 elements.>

A volume, a stripe with a long label (it keeps its first 16 characters), a
RAID-5 (scrubbed by default), a mirror built by clearing and, by default, a
scrubbed mirror:

  $ cli 'open ubo0 : container create volume /label=Data (0,104857600) : container create stripe /label=ABCDEFGHIJKLMNOPQRST (1,52428800) 2 : container create raid5 (3,52428800) 1 2 : container create new_mirror /clear=TRUE (0,52428800) 3 : container create new_mirror (1,10485760) 3 : container list /full'
  
  Executing: open "ubo0" 
  
  
  Executing: container create volume /label="Data" ((ID=0),104,857,600 ) 
  Container 0 created at /dev/sda
  
  Executing: container create stripe /label="ABCDEFGHIJKLMNOPQRST" ((ID=1),52,428,800 ) (ID=2) 
  Container 1 created at /dev/sdb
  
  Executing: container create raid5 ((ID=3),52,428,800 ) (ID=1) (ID=2) 
  Container 2 created at /dev/sdc
  
  Executing: container create new_mirror /clear=TRUE ((ID=0),52,428,800 ) (ID=3) 
  Container 3 created at /dev/sdd
  
  Executing: container create new_mirror ((ID=1),10,485,760 ) (ID=3) 
  Container 4 created at /dev/sde
  
  Executing: container list /full=TRUE 
  Num          Total  Oth Chunk          Scsi   Partition                                      Creation       
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size   State   RO Lk Task    Done%  Ent Date   Time    
  ----- ------ ------ --- ------ ------- ------ ------------- ------- -- -- ------- ------ --- ------ --------
   0    Volume  100MB            Valid   0:00:0 64.0KB: 100MB                               0  031405 09:00:00
   /dev/sda             Data            
  
   1    Stripe  100MB       64KB Valid   0:01:0 64.0KB:50.0MB                               0  031405 09:00:00
   /dev/sdb             ABCDEFGHIJKLMNOP 0:02:0 64.0KB:50.0MB                               1  031405 09:00:00
  
   2    RAID-5  100MB       64KB Valid   0:03:0 64.0KB:50.0MB               Bld/Vfy   0%    0  031405 09:00:00
   /dev/sdc                              0:01:0 50.0MB:50.0MB               Bld/Vfy   0%    1  031405 09:00:00
                                         0:02:0 50.0MB:50.0MB               Bld/Vfy   0%    2  031405 09:00:00
  
   3    Mirror 50.0MB            Valid   0:00:0  100MB:50.0MB Normal                        0  031405 09:00:00
   /dev/sdd                              0:03:0 50.0MB:50.0MB Normal                        1  031405 09:00:00
  
   4    Mirror 10.0MB            Valid   0:01:0  100MB:10.0MB Normal        Bld/Vfy   0%    0  031405 09:00:00
   /dev/sde                              0:03:0  100MB:10.0MB Normal        Bld/Vfy   0%    1  031405 09:00:00
  
  
  [1]

A mirror needs an I/O delay above 0:

  $ cli 'open ubo0 : container create mirror /io_delay=0 0 1'
  
  Executing: open "ubo0" 
  
  
  Executing: container create mirror /io_delay=0  0 (ID=1) 
  Command Error: <The operation failed because the /io_delay switch cannot be set to a negative value.>
  
  [1]

On this adapter (OEM code 3) the cache of a new container is off unless
/cache asks for it; it is then on while protected:

  $ cli 'open ubo0 : container create volume (2,10485760) : container create volume /cache=TRUE (2,10485760) : container show cache 5 : container show cache 6' | grep -e created -e Setting
  Container 5 created at /dev/sdf
  Container 6 created at /dev/sdg
  Read Cache Setting        : DISABLE
  Write Cache Setting       : DISABLE
  Read Cache Setting        : ENABLE
  Write Cache Setting       : ENABLE WHEN PROTECTED

A RAID-10 over four drives and a mirror of an existing volume set on
another drive; the host maps each new volume as a disk of its own, so two
of them form a multilevel stripe set, which moves them out of its sight:

  $ cli 'open ubo0 : container create raid10 (0,20971520) 1 2 3 : container create mirror 0 2 : container create volume (3,10485760) : container create volume (3,10485760) : container create mstripe 8 9 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container create raid10 ((ID=0),20,971,520 ) (ID=1) (ID=2) (ID=3) 
  Container 7 created at /dev/sdh
  
  Executing: container create mirror 0 (ID=2) 
  
  
  Executing: container create volume ((ID=3),10,485,760 ) 
  Container 8 created at /dev/sdi
  
  Executing: container create volume ((ID=3),10,485,760 ) 
  Container 9 created at /dev/sdj
  
  Executing: container create mstripe 8 9 
  Container 8 created at /dev/sdk
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror  100MB            Valid   0:00:0 64.0KB: 100MB 
   /dev/sda             Data             0:02:0  140MB: 100MB 
  
   1    Stripe  100MB       64KB Valid   0:01:0 64.0KB:50.0MB 
   /dev/sdb             ABCDEFGHIJKLMNOP 0:02:0 64.0KB:50.0MB 
  
   2    RAID-5  100MB       64KB Valid   0:03:0 64.0KB:50.0MB 
   /dev/sdc                              0:01:0 50.0MB:50.0MB 
                                         0:02:0 50.0MB:50.0MB 
  
   3    Mirror 50.0MB            Valid   0:00:0  100MB:50.0MB 
   /dev/sdd                              0:03:0 50.0MB:50.0MB 
  
   4    Mirror 10.0MB            Valid   0:01:0  100MB:10.0MB 
   /dev/sde                              0:03:0  100MB:10.0MB 
  
   5    Volume 10.0MB            Valid   0:02:0  100MB:10.0MB 
   /dev/sdf                             
  
   6    Volume 10.0MB            Valid   0:02:0  110MB:10.0MB 
   /dev/sdg                             
  
   7    Stripe 40.0MB       64KB Valid   
   /dev/sdh                             
    63  Mirror 20.0MB                    0:00:0  150MB:20.0MB 
                                         0:01:0  110MB:20.0MB 
    62  Mirror 20.0MB                    0:02:0  120MB:20.0MB 
                                         0:03:0  110MB:20.0MB 
  
   8    Stripe 20.0MB       64KB Valid   
   /dev/sdk             
    61  Volume 10.0MB                    0:03:0  130MB:10.0MB 
    60  Volume 10.0MB                    0:03:0  140MB:10.0MB 
  
  
  [1]

Containers the host sees form multilevel volume and stripe sets; a
multilevel volume of single-partition volume sets is mirrored drive by
drive:

  $ export UBO_EMU_ROOT="$CRAMTMP/mapped"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"host": {"time": 1000000000},
  >  "ubo": {"adapters": [{"info": {"job_step": 0},
  >   "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
  >             {"bus": 0, "target": 1, "capacity": 2097280},
  >             {"bus": 0, "target": 2, "capacity": 2097280},
  >             {"bus": 0, "target": 3, "capacity": 2097280}],
  >   "containers": [
  >     {"number": 0, "type": "volume", "disk": "sdb", "members": [{"disk": 0, "size": 20480}]},
  >     {"number": 1, "type": "volume", "disk": "sdc", "members": [{"disk": 1, "size": 20480}]},
  >     {"number": 2, "type": "volume", "disk": "sdd", "members": [{"disk": 0, "size": 20480}]},
  >     {"number": 3, "type": "volume", "disk": "sde", "members": [{"disk": 1, "size": 20480}]}]}]}}
  > JSON
  $ cli 'open ubo0 : container create mvolume /label=Joined 0 1 : container create mstripe 2 3 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container create mvolume /label="Joined" 0 1 
  Container 0 created at /dev/sda
  
  Executing: container create mstripe 2 3 
  Container 1 created at /dev/sdf
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume 20.0MB            Valid   
   /dev/sda             Joined          
    63  Volume 10.0MB                    0:00:0 64.0KB:10.0MB 
    62  Volume 10.0MB                    0:01:0 64.0KB:10.0MB 
  
   1    Stripe 20.0MB       64KB Valid   
   /dev/sdf             
    61  Volume 10.0MB                    0:00:0 10.0MB:10.0MB 
    60  Volume 10.0MB                    0:01:0 10.0MB:10.0MB 
  
  
  [1]
  $ cli 'open ubo0 : container create mmirror 0 2 3 : container list'
  
  Executing: open "ubo0" 
  
  
  Executing: container create mmirror 0 (ID=2) (ID=3) 
  
  
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume 20.0MB            Valid   
   /dev/sda             Joined          
    63  Mirror 10.0MB                    0:00:0 64.0KB:10.0MB 
                                         0:02:0 64.0KB:10.0MB 
    62  Mirror 10.0MB                    0:01:0 64.0KB:10.0MB 
                                         0:03:0 64.0KB:10.0MB 
  
   1    Stripe 20.0MB       64KB Valid   
   /dev/sdf             
    61  Volume 10.0MB                    0:00:0 10.0MB:10.0MB 
    60  Volume 10.0MB                    0:01:0 10.0MB:10.0MB 
  
  
  [1]
