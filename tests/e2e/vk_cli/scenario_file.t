The scenario file itself. A change that cannot be written back fails, as
on a full disk, and the running program keeps the machine the file held.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir root
  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1], "name": "data"}]}]}
  > JSON
  $ warnings() { sed "s#$PWD#TMP#" "$@"; }

A scenario made unusable under a running program: the program still
answers from the machine it loaded, and a change fails until the file is
put back; it was never made.

  $ mkfifo in
  $ vk_cli-emu < in > out 2> err &
  $ exec 3> in
  $ echo '/c0/u0 show name' >&3; wait_for_text out '//vkhost> ' 2
  $ cp root/scenario.json good
  $ echo '{' > bad; mv bad root/scenario.json
  $ echo '/c0/u0 set name=changed' >&3; wait_for_text out '//vkhost> ' 3
  $ echo '/c0/u0 show name' >&3; wait_for_text out '//vkhost> ' 4
  $ cp good back; mv back root/scenario.json
  $ echo '/c0/u0 show name' >&3; echo quit >&3; exec 3>&-; wait
  $ cat out
  //vkhost> /c0/u0 name = data                 
  
  //vkhost> Naming unit /c0/u0 to [changed] ... Failed.
  //vkhost> /c0/u0 name = data                 
  
  //vkhost> /c0/u0 name = data                 
  
  //vkhost>  (no-eol)
  $ warnings err
  vk-emu: TMP/root/scenario.json: [json.exception.parse_error.101] parse error at line 2, column 1: syntax error while parsing object key - unexpected end of input; expected string literal
  vk-emu: cannot write TMP/root/scenario.json: it cannot be used and is not written over
   Unable to write configuration to all disks
  

Without the lock another process could be writing the file: reads go on,
changes fail. A lock that is a directory or a link cannot be had.

  $ rm root/.scenario.lock; mkdir root/.scenario.lock
  $ vk_cli-emu /c0/u0 set name=changed 2>&1 | warnings
  vk-emu: cannot open TMP/root/.scenario.lock: Is a directory
  Naming unit /c0/u0 to [changed] ... vk-emu: cannot write TMP/root/scenario.json: No locks available
  Failed.
   Unable to write configuration to all disks
  
  
  $ rmdir root/.scenario.lock; ln -s ../lock root/.scenario.lock
  $ vk_cli-emu /c0/u0 show name 2>&1 | warnings
  vk-emu: cannot open TMP/root/.scenario.lock: a symbolic link, not a regular file
  /c0/u0 name = data                 
  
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
  >   VK_EMU_ROOT="$PWD/$d" vk_cli-emu /c0/u0 set name=x 2>&1 | warnings
  >   echo "status ${PIPESTATUS[0]}"
  > done
  vk-emu: TMP/link/scenario.json: a symbolic link, not a regular file
  status 1
  vk-emu: TMP/dangling/scenario.json: a symbolic link, not a regular file
  status 1
  vk-emu: TMP/zero/scenario.json: a symbolic link, not a regular file
  status 1
  vk-emu: TMP/fifo/scenario.json: not a regular file
  status 1
  vk-emu: TMP/big/scenario.json: larger than 64 MiB
  status 1
  $ stat -c '%F %N' */scenario.json
  regular file 'big/scenario.json'
  symbolic link 'dangling/scenario.json' -> '../none'
  fifo 'fifo/scenario.json'
  symbolic link 'link/scenario.json' -> '../good'
  regular file 'root/scenario.json'
  symbolic link 'zero/scenario.json' -> '/dev/zero'
  $ cmp good root/scenario.json

A write-back keeps the file's mode; the temporary file of one that never
finished, its process gone, is removed at the next load.

  $ chmod 640 root/scenario.json
  $ echo '{"half' > root/scenario.json.999999999.tmp
  $ vk_cli-emu /c0/u0 set name=changed
  Naming unit /c0/u0 to [changed] ... Done.
  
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
  $ vk_cli-emu /c0/u0 show name 2>&1 | warnings; echo "status ${PIPESTATUS[0]}"
  vk-emu: TMP/root/scenario.json: removed; only a new sandbox is given the default machine (to start over, remove the .scenario.lock beside it too)
  status 1
  $ test -e root/scenario.json || echo none
  none

The lock's count of write-backs is what tells the sandbox had a scenario:
with the lock removed too, the next program starts over from the default
machine.

  $ rm root/.scenario.lock
  $ vk_cli-emu /c0/u0 show name > /dev/null 2>&1; echo "status $?"
  status 0
  $ grep -c '"hostname"' root/scenario.json
  1
