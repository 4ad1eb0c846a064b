A controller that cannot write its configuration fails the request. With
every write-back of the sandbox failing (VK_EMU_SAVE_ERROR names the errno,
as a read-only or full disk would give it), a change is refused with the
firmware's error, and neither the same session nor the next command finds
it. Every change refused says why.

  $ export VK_EMU_ROOT="$PWD/root"
  $ vk_cli-emu show > /dev/null
  $ printf '%s\n' '/c1 add type=raid1 disk=0-1' '/c1 add type=raid1 disk=2-3' '/c1 show unitstatus' quit |
  >   VK_EMU_SAVE_ERROR=EROFS vk_cli-emu 2>&1 | sed "s#$VK_EMU_ROOT#ROOT#"
  //vkhost> Creating new unit on controller /c1 ... vk-emu: cannot write ROOT/scenario.json: Read-only file system
   Unable to write configuration to all disks
  
  //vkhost> Creating new unit on controller /c1 ... vk-emu: cannot write ROOT/scenario.json: Read-only file system
   Unable to write configuration to all disks
  
  //vkhost> 
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  
  //vkhost>  (no-eol)
  $ vk_cli-emu /c1 show unitstatus
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  

The family-3 controller answers with its own error; reads still work.

  $ VK_EMU_SAVE_ERROR=ENOSPC vk_cli-emu /c2 add type=raid1 disk=0-1 2>&1 | sed "s#$VK_EMU_ROOT#ROOT#"
  Creating new unit on controller /c2 ... vk-emu: cannot write ROOT/scenario.json: No space left on device
  (0x0E:0x35C7): Error writing one or more DCBs
  
  
  $ VK_EMU_SAVE_ERROR=ENOSPC vk_cli-emu /c2 show unitstatus
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  

Once the sandbox can be written again, the same command is done and kept.

  $ vk_cli-emu /c1 add type=raid1 disk=0-1
  Creating new unit on controller /c1 ... Done. The new unit is /c1/u0.
  Setting AutoVerify=ON for the new unit ... Done.
  Setting default Pellum policy to [balance] for the new unit ... Done.
  Setting default Command Queuing policy for unit /c1/u0 to [on] ... Done.
  
  $ vk_cli-emu /c1 show unitstatus | grep -c u0
  1

A sandbox that could never be written still keeps its device nodes, which are
the kernel's: the refusal is the driver's, not a vanished controller. The
driver takes no lock it cannot keep for every program: it answers as while
another holds it, so a command that takes the lock sends nothing else.

  $ export VK_EMU_ROOT="$PWD/fresh"
  $ VK_EMU_SAVE_ERROR=EROFS vk_cli-emu /c0/u0 set cache=off 2>&1 | sed "s#$VK_EMU_ROOT#ROOT#"
  vk-emu: cannot write ROOT/scenario.json: Read-only file system
  Setting Write Cache Policy on /c0/u0 to [off] ... Failed.
  (0x06:0x1002): Already locked
  
  
