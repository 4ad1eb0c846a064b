Opening and closing an adapter from the command line, the prompt that
follows the open adapter, the task-progress line of a running task, the
refusal of a second read-write open from another process, and the commands
of the interpreter's own state (log file, history size, default device).

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out; return $s; }
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"tasks": [{"id": 7, "job": "raid5_rebuild", "container": 2,
  >   "total": 1000, "done": 555}]}]}}
  > JSON

The open echoes the adapter name in its canonical (quoted) form. The adapter
rebuilds container 2 (RAID-5): the open registers the task-progress line,
which reports the task at once. The prompt becomes the adapter's name:

  $ printf 'open ubo0\n' | cli -s
  CLI > 
  Executing: open "ubo0" 
  Stat:OK!, Task:   7, Func:R5R Ctr: 2, State:RUN  55.5%
  
  UBO0>  (no-eol)
  [1]

A name the library refuses leaves no adapter open and the prompt as it was;
/readonly=FALSE opens read-write (switches stand before the parameters):

  $ printf 'open ubo9\nopen /readonly=FALSE ubo0\n' | cli -s | grep -v Stat
  CLI > 
  Executing: open "ubo9" 
  Command Error: <The requested controller does not exist.>
  
  CLI > 
  Executing: open /readonly=FALSE "ubo0" 
  
  UBO0> 

close needs an open adapter:

  $ cli 'close'
  
  Executing: close 
  Command Error: <Adapter must be opened before this command is used.>
  
  [1]
  $ cli 'open ubo0 : close' | grep -v Stat
  
  Executing: open "ubo0" 
  
  
  Executing: close 
  

While one process holds ubo0 open for read-write access, another cannot
open it, by that name or by any other name of the same adapter (the slot
after the prefix names it); once the first closes it, the second can:

  $ mkfifo in
  $ ubocli-emu -s < in > first &
  $ exec 3> in
  $ echo 'open ubo0' >&3; wait_for_text first 'UBO0> '
  $ cli 'open ubo0'
  
  Executing: open "ubo0" 
  Command Error: <Another application has opened this controller for read-write access.>
  
  [1]
  $ cli 'open ubo00'
  
  Executing: open "ubo00" 
  Command Error: <Another application has opened this controller for read-write access.>
  
  [1]
  $ cli 'open ubo0x'
  
  Executing: open "ubo0x" 
  Command Error: <Another application has opened this controller for read-write access.>
  
  [1]
  $ echo 'close' >&3; wait_for_text first 'CLI > ' 2
  $ cli 'open ubo0' | grep -v Stat
  
  Executing: open "ubo0" 
  
  $ exec 3>&-; wait

The session keeps the lock while a read-write channel of it is open: the
library's own short opens of the adapter inside the session (the host-name
round of clutest sendhostid opens every adapter read-only and closes it)
give none of it back. An open that fails gives back what it took: after the
session's open of ubo5, which does not exist, another process finds ubo5
free of any lock:

  $ ubocli-emu -s kgrz < in > second &
  $ exec 3> in
  $ echo 'open ubo00' >&3; wait_for_text second 'UBO00> '
  $ cli 'open ubo0'
  
  Executing: open "ubo0" 
  Command Error: <Another application has opened this controller for read-write access.>
  
  [1]
  $ echo 'clutest sendhostid' >&3; wait_for_text second 'UBO00> ' 2
  $ cli 'open ubo0'
  
  Executing: open "ubo0" 
  Command Error: <Another application has opened this controller for read-write access.>
  
  [1]
  $ echo 'open ubo5' >&3; wait_for_text second 'does not exist'
  $ cli 'open ubo5'
  
  Executing: open "ubo5" 
  Command Error: <The requested controller does not exist.>
  
  [1]
  $ exec 3>&-; wait

A name reaches the adapter of the slot after the prefix: "ubo0." opens
ubo0 read-write as "ubo0" would. A name with no slot after the prefix, or a
slot past the last one, reaches no adapter:

  $ cli 'open "ubo0." : close' | grep -v Stat
  
  Executing: open "ubo0." 
  
  
  Executing: close 
  
  $ cli 'open "ubo 0"'
  
  Executing: open "ubo 0" 
  Command Error: <The requested controller does not exist.>
  
  [1]
  $ cli 'open ubo4294967296'
  
  Executing: open "ubo4294967296" 
  Command Error: <The requested controller does not exist.>
  
  [1]

Open then exit: the adapter is closed and the program ends with status 0:

  $ printf 'open ubo0\nexit\nclose\n' | cli -s | grep -v Stat
  CLI > 
  Executing: open "ubo0" 
  
  UBO0> 
  Executing: exit 
  $ printf 'open ubo0\nexit\n' | ubocli-emu -s > /dev/null; echo "status $?"
  status 0

The log file receives all output from the line that announces it; a second
start closes the first file and truncates the new one (without /append):

  $ echo old > other.txt
  $ cli 'logfile start /append=TRUE out.txt : logfile start other.txt : history_size 0 : logfile end : logfile end'
  
  Executing: logfile start /append=TRUE "out.txt" 
  File out.txt receiving all output.
  
  
  Executing: logfile start "other.txt" 
  File other.txt receiving all output.
  
  
  Executing: history_size 0  
  \t\tHistory size has been set to 0 (esc)
  
  
  Executing: logfile end 
  Log file closed.
  
  Executing: logfile end 
  Command Error: <Could not close log file.>
  
  [1]
  $ cat out.txt
  File out.txt receiving all output.
  
  
  COMMAND: logfile start "other.txt" 
  Executing: logfile start "other.txt" 
  $ cat other.txt
  File other.txt receiving all output.
  
  
  COMMAND: history_size 0  
  Executing: history_size 0  
  \t\tHistory size has been set to 0 (esc)
  
  
  COMMAND: logfile end 
  Executing: logfile end 
  $ stat -c %a other.txt out.txt
  644
  600

A log file that cannot take the output (here a size limit of 1 KiB, with
the signal it raises ignored) ends at the first write that fails, which is
said once on standard error; the terminal still gets every line, and
logfile end says that the log is incomplete:

  $ (trap '' XFSZ; ulimit -f 1; ubocli-emu 'logfile start big.txt : help : logfile end' 2> err | tail -n 3)
  Executing: logfile end 
  Command Error: <Log file big.txt is incomplete: writing to it failed (File too large).>
  
  $ cat err
  Could not write to log file big.txt: File too large. The log ends here.
  $ wc -c < big.txt
  1024

The log is never written through a symbolic link, nor into anything but a
regular file:

  $ ln -s other.txt link.txt
  $ cli 'logfile start link.txt : logfile start .'
  
  Executing: logfile start "link.txt" 
  Command Error: <Could not open log file.>
  
  
  Executing: logfile start "." 
  Command Error: <Could not open log file.>
  
  [1]

No default device until one is set:

  $ cli 'disk show default'
  
  Executing: disk show default 
  
  No Default
  
  [1]

Every name that begins with the adapter prefix is tried, and the number after
the prefix picks the adapter; a name that could lead out of the device folder
is refused before anything is touched:

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{}, {}, {}, {"info": {"serial": 74565, "serial_signature": 4210749441}}]}}
  > JSON
  $ cli 'open ubo16 : open ubo : open "ubo/.."' | grep -v Stat
  
  Executing: open "ubo16" 
  Command Error: <The requested controller does not exist.>
  
  
  Executing: open "ubo" 
  Command Error: <The requested controller does not exist.>
  
  
  Executing: open "ubo/.." 
  Command Error: <The requested controller is of the wrong type.>
  
  $ cli 'open ubo03 : controller details' | grep -i 'serial'
  Controller Serial Number: Last Six Digits =  12345

A name has sixteen characters at most: one of sixteen reaches adapter 3, a
longer one reaches none rather than being cut into the name of adapter 0:

  $ cli 'open ubo0000000000003 : controller details' | grep -i 'serial'
  Controller Serial Number: Last Six Digits =  12345
  $ cli 'open ubo00000000000003'
  
  Executing: open "ubo00000000000003" 
  Command Error: <The requested controller does not exist.>
  
  [1]
