The scenario file itself. A change that cannot be written back fails, as
on a full disk, and the running program keeps the machine the file held.

  $ export UBO_EMU_ROOT="$PWD/root"
  $ mkdir root
  $ cat > root/scenario.json <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"bus": 0, "target": 0, "capacity": 2097280}],
  >   "containers": [{"number": 0, "type": "volume", "label": "old",
  >                   "members": [{"disk": 0, "size": 204800}]}]}]}}
  > JSON
  $ warnings() { sed "s#$PWD#TMP#" "$@"; }
  $ cli() { ubocli-emu "$@" 2> cli.err | tail -n +6 | grep .; warnings cli.err; }

A scenario made unusable under a running session: the session still
answers from the machine it loaded, and a change fails until the file is
put back; it was never made.

  $ mkfifo in
  $ ubocli-emu -s < in > out 2> err &
  $ exec 3> in
  $ echo 'open ubo0' >&3; wait_for_text out 'UBO0> '
  $ cp root/scenario.json good
  $ echo '{' > bad; mv bad root/scenario.json
  $ echo 'container set label 0 new' >&3; wait_for_text out 'UBO0> ' 2
  $ echo 'container list' >&3; wait_for_text out 'UBO0> ' 3
  $ cp good back; mv back root/scenario.json
  $ echo 'container list' >&3; echo exit >&3; exec 3>&-; wait
  $ tail -n +6 out | grep .
  CLI > 
  Executing: open "ubo0" 
  UBO0> 
  Executing: container set label 0 "new" 
  Command Error: <The container-specific packet that was sent to the controller has a bad status.>
  UBO0> 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB 
   old
  UBO0> 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB 
   old
  UBO0> 
  Executing: exit 
  $ warnings err
  ubo-emu: TMP/root/scenario.json: [json.exception.parse_error.101] parse error at line 2, column 1: syntax error while parsing object key - unexpected end of input; expected string literal
  ubo-emu: cannot write TMP/root/scenario.json: it cannot be used and is not written over

Without the lock another process could be writing the file: reads go on,
changes fail. A lock that is a directory or a link cannot be had.

  $ rm root/.scenario.lock; mkdir root/.scenario.lock
  $ cli 'open ubo0 : container set label 0 new : container list'
  Executing: open "ubo0" 
  Executing: container set label 0 "new" 
  Command Error: <The container-specific packet that was sent to the controller has a bad status.>
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB 
   old
  ubo-emu: cannot open TMP/root/.scenario.lock: Is a directory
  ubo-emu: cannot write TMP/root/scenario.json: No locks available
  $ rmdir root/.scenario.lock; ln -s ../lock root/.scenario.lock
  $ cli 'open ubo0 : container set label 0 new'
  Executing: open "ubo0" 
  Executing: container set label 0 "new" 
  Command Error: <The container-specific packet that was sent to the controller has a bad status.>
  ubo-emu: cannot open TMP/root/.scenario.lock: a symbolic link, not a regular file
  ubo-emu: cannot write TMP/root/scenario.json: No locks available
  $ rm root/.scenario.lock; cmp good root/scenario.json

The scenario is a regular file of at most 64 MiB: a link (whether or not
it names a file), a FIFO or a larger file is refused in one line, and left
as it is.

  $ mkdir link dangling zero fifo big
  $ ln -s ../good link/scenario.json
  $ ln -s ../none dangling/scenario.json
  $ ln -s /dev/zero zero/scenario.json
  $ mkfifo fifo/scenario.json
  $ cp good big/scenario.json; truncate -s 67108865 big/scenario.json
  $ for d in link dangling zero fifo big; do
  >   UBO_EMU_ROOT="$PWD/$d" ubocli-emu 'open ubo0 : container set label 0 x' 2>&1 | warnings
  >   echo "status ${PIPESTATUS[0]}"
  > done
  ubo-emu: TMP/link/scenario.json: a symbolic link, not a regular file
  status 1
  ubo-emu: TMP/dangling/scenario.json: a symbolic link, not a regular file
  status 1
  ubo-emu: TMP/zero/scenario.json: a symbolic link, not a regular file
  status 1
  ubo-emu: TMP/fifo/scenario.json: not a regular file
  status 1
  ubo-emu: TMP/big/scenario.json: larger than 64 MiB
  status 1
  $ stat -c '%F %N' */scenario.json
  regular file 'big/scenario.json'
  symbolic link 'dangling/scenario.json' -> '../none'
  fifo 'fifo/scenario.json'
  symbolic link 'link/scenario.json' -> '../good'
  regular file 'root/scenario.json'
  symbolic link 'zero/scenario.json' -> '/dev/zero'
  $ cmp good root/scenario.json

The tool that moves a running machine's clock refuses them the same way,
and a scenario that is no JSON and a lock it cannot use, each in one line
(status 1), leaving the files as they are:

  $ mkdir notjson lockdir
  $ echo '{' > notjson/scenario.json
  $ cp good lockdir/scenario.json; mkdir lockdir/.scenario.lock
  $ "${PYTHON:-python3}" - "$TESTDIR/../../tools/emu_clock.py" <<'PY' 2>&1 | warnings
  > import os, runpy, sys
  > tool = sys.argv[1]
  > sys.path.insert(0, os.path.dirname(tool))
  > for d in ["link", "dangling", "fifo", "notjson", "lockdir"]:
  >     sys.argv = [tool, os.path.join(os.getcwd(), d), "10"]
  >     try:
  >         runpy.run_path(tool, run_name="__main__")
  >     except SystemExit as e:
  >         print("%s (status %d)" % (e.code, 1 if isinstance(e.code, str) else e.code))
  > PY
  emu_clock.py: TMP/link/scenario.json: a symbolic link, not a regular file (status 1)
  emu_clock.py: TMP/dangling/scenario.json: a symbolic link, not a regular file (status 1)
  emu_clock.py: TMP/fifo/scenario.json: not a regular file (status 1)
  emu_clock.py: TMP/notjson/scenario.json: Expecting property name enclosed in double quotes: line 2 column 1 (char 2) (status 1)
  emu_clock.py: cannot open TMP/lockdir/.scenario.lock: Is a directory (status 1)
  $ stat -c '%F %N' link/scenario.json dangling/scenario.json lockdir/.scenario.lock
  symbolic link 'link/scenario.json' -> '../good'
  symbolic link 'dangling/scenario.json' -> '../none'
  directory 'lockdir/.scenario.lock'
  $ cat notjson/scenario.json; cmp good lockdir/scenario.json
  {

A write-back keeps the file's mode; the temporary file of one that never
finished, its process gone, is removed at the next load.

  $ chmod 640 root/scenario.json
  $ echo '{"half' > root/scenario.json.999999999.tmp
  $ cli 'open ubo0 : container set label 0 new : container list' | tail -n 2
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB 
   new
  $ stat -c '%a' root/scenario.json
  640
  $ ls root
  etc
  scenario.json
  tmp
  var

A sandbox that had a scenario and lost it is not given the default machine
in its place: the next program reports the file missing and runs nothing
(a running one goes on as with an unusable file, above). Only a new sandbox
is seeded.

  $ rm root/scenario.json
  $ ubocli-emu 'open ubo0 : container list' 2>&1 | warnings; echo "status ${PIPESTATUS[0]}"
  ubo-emu: TMP/root/scenario.json: removed; only a new sandbox is given the default machine (to start over, remove the .scenario.lock beside it too)
  status 1
  $ test -e root/scenario.json || echo none
  none

The lock's count of write-backs is what tells the sandbox had a scenario:
with the lock removed too, the next program starts over from the default
machine.

  $ rm root/.scenario.lock
  $ ubocli-emu 'open ubo0 : container list' 2>&1 | grep -c 'removed;'
  0
  [1]
  $ grep -c '"hostname": "ubohost"' root/scenario.json
  1
