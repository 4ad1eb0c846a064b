An adapter that cannot write its configuration fails the request. With
every write-back of the sandbox failing (UBO_EMU_SAVE_ERROR names the
errno, as a read-only or full disk would give it), a container command
and a Drovan command that change the configuration are refused with the
firmware's failure, and neither the same session nor the next command
finds the change. The emulator's warning (standard error) follows each
command's output.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cli() {
  >   ubocli-emu "$@" 2> err | tail -n +6 | grep .
  >   sed "s#$UBO_EMU_ROOT#ROOT#" err
  > }
  $ cli 'controller list' > /dev/null
  $ UBO_EMU_SAVE_ERROR=EROFS cli 'open ubo0 : container create volume (0,104857600) : container list'
  Executing: open "ubo0" 
  Executing: container create volume ((ID=0),104,857,600 ) 
  Command Error: <The controller was unable to create the requested container.>
  Executing: container list 
  No containers found.
  ubo-emu: cannot write ROOT/scenario.json: Read-only file system
  ubo-emu: cannot write ROOT/scenario.json: Read-only file system
  $ cli 'open ubo0 : container list'
  Executing: open "ubo0" 
  Executing: container list 
  No containers found.

The Drovan adapter refuses a global spare it cannot keep.

  $ UBO_EMU_SAVE_ERROR=ENOSPC cli 'open DVN0 : container set global_failover (0,2) : container show failover'
  Executing: open "DVN0" 
  Executing: container set global_failover (BUS=0,ID=2) 
  Command Error: <General failure: The requested function failed.>
  Executing: container show failover 
  Container Scsi B:ID:L                       
  --------- ----------------------------------
   GLOBAL   0:03:0 
   MISSING 
    0       --- No Devices Assigned ---
  ubo-emu: cannot write ROOT/scenario.json: No space left on device

Once the sandbox can be written again, the same commands are done and kept.

  $ cli 'open ubo0 : container create volume (0,104857600)'
  Executing: open "ubo0" 
  Executing: container create volume ((ID=0),104,857,600 ) 
  Container 0 created at /dev/sda
  $ cli 'open DVN0 : container set global_failover (0,2)'
  Executing: open "DVN0" 
  Executing: container set global_failover (BUS=0,ID=2) 
  $ cli 'open ubo0 : container list : close : open DVN0 : container show failover' | grep -E 'Volume|GLOBAL'
   0    Volume  100MB            Valid   0:00:0 64.0KB: 100MB 
   GLOBAL   0:02:0  0:03:0 
