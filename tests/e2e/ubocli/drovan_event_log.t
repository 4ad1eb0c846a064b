A Drovan adapter hands out each of its events once; a session keeps what it
takes in the adapter's event log, which every process shares under its own
lock file. Some events are the adapter's requests to the host (verify,
initialise, rebuild an array): every fetch answers them, whether or not the
log can keep them. Events the log cannot keep are said to be lost, once,
with how many and why; a fetch with nothing to keep says nothing.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"drovan": {"adapters": [{"driver": "moskev", "host": 3,
  >   "channels": [{"type": "sata", "ports": 8, "devices": [
  >     {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000}]}],
  >   "arrays": [{"raid": "raid1", "unique_id": 77, "name": "mirror",
  >     "members": [{"channel": 0, "id": 0, "blocks": 5000},
  >                 {"channel": 0, "id": 1, "blocks": 5000}]}],
  >   "events": [{"path": [32, 1], "qualifier": 3, "key": 3, "code": 130}]}]}}
  > JSON
  $ events() { "${PYTHON:-python3}" -c 'import json,sys; print(json.load(open(sys.argv[1]))["drovan"]["adapters"][0].get("events", []))' "$UBO_EMU_ROOT/scenario.json"; }
  $ pend() { "${PYTHON:-python3}" -c 'import json,sys; doc = json.load(open(sys.argv[1])); doc["drovan"]["adapters"][0]["events"] = json.loads(sys.argv[2]); json.dump(doc, open(sys.argv[1], "w"))' "$UBO_EMU_ROOT/scenario.json" "$1"; }
  $ log="$UBO_EMU_ROOT/var/lock/StorShMem-512-0-evt"
  $ records() { "${PYTHON:-python3}" - "$log" <<'PY'
  > import struct, sys
  > data = open(sys.argv[1], "rb").read()
  > for at in range(0, len(data), 520):
  >     r = data[at:at + 520]
  >     print(len(r), struct.unpack_from("<I", r, 14)[0], r[75], r[80] & 15, r[90])
  > PY
  > }

A directory where the log's lock file belongs: the session lists as
always and takes the event, which the log cannot keep without its lock:

  $ mkdir -p "$UBO_EMU_ROOT/var/lock/.StorLock-512-0-evt"
  $ ubocli-emu 'open DVN0 : container list : close' > out 2> err
  [1]
  $ grep -c '^ll/open:: Is a directory$' err > /dev/null && echo "lock file refused"
  lock file refused
  $ grep -v '^ll/open:: Is a directory$' err
  ss/save:: /var/lock/StorShMem-512-0-evt: 1 record not recorded: not locked: Is a directory
  $ grep -A6 'Executing: container list' out | grep -v '^Stat:'
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror 2.00MB            None    0:00:0 64.0KB:2.44MB 
   mirror                                0:01:0 64.0KB:2.44MB 
  
  $ events
  []
  $ test -e "$log" || echo "no log"
  no log

The directory gone, the next session keeps the next event as the log's
first entry (each record of the log is 520 bytes: the entry's sequence
number, the event's qualifier, sense key and code):

  $ rmdir "$UBO_EMU_ROOT/var/lock/.StorLock-512-0-evt"
  $ pend '[{"path": [32, 1], "qualifier": 3, "key": 3, "code": 130}]'
  $ ubocli-emu 'open DVN0 : close' > /dev/null
  [1]
  $ events
  []
  $ records
  520 0 3 3 130

A directory at `<log>.new`, the name every write of the log once took,
and the adapter asks for the mirror to be verified (ArrayNeedsVerify:
sense key 6, code 0x52): the verify (operation code 0xBB) is sent to the
mirror's member path, and the event is kept all the same, since each write
makes its file under a name of its own; the directory is left as it is and
named, once, and no file of the write is left beside the log:

  $ mkdir "$log.new"
  $ pend '[{"path": [32, 0], "qualifier": 3, "key": 6, "code": 82}]'
  $ UBO_EMU_TRACE=bytes ubocli-emu 'open DVN0 : container list : close' > out 2> err
  [1]
  $ grep -o 'opcode 0xBB to [0-9A-F ]*[0-9A-F]' err
  opcode 0xBB to 00 01 20 00
  $ grep -v '^ubo-emu: ' err
  ss/save:: /var/lock/StorShMem-512-0-evt: the file found at /var/lock/StorShMem-512-0-evt.new is left there
  $ grep -c '^ 0    Mirror' out
  1
  $ events
  []
  $ records
  520 0 3 3 130
  520 1 3 6 82
  $ ls -A "$UBO_EMU_ROOT/var/lock"
  .StorLock-512
  .StorLock-512-0-evt
  .StorLock-512-0-orv
  StorShMem-512-0-evt
  StorShMem-512-0-evt.new

With nothing pending, the same session says nothing:

  $ ubocli-emu 'open DVN0 : container list : close' > out 2> err
  [1]
  $ cat err
  $ grep -c '^ 0    Mirror' out
  1
  $ rmdir "$log.new"

Files at names a write of the log takes (`<log>.new.<pid>.<count>.<random>`):
what a writer killed before its exchange left at one (the log with a record
it never kept, this user's), twelve FIFOs at others, and a copy of the log at
`<log>.new` (what an earlier version's writer left once every record in it
was kept). The session removes the copy, moves the killed writer's file to
the first free kept name and names it, and leaves the FIFOs: it names ten
and counts the rest, once it has let the log's lock go. The next session
names the FIFOs again, the moved file no more:

  $ { cat "$log"; head -c 520 /dev/zero; } > "$log.new.99999.1.00000000deadbeef"
  $ chmod 600 "$log.new.99999.1.00000000deadbeef"
  $ for n in 10 11 12 13 14 15 16 17 18 19 20 21; do mkfifo "$log.new.99999.$n.00000000deadbeef"; done
  $ cp "$log" "$log.new"; chmod 600 "$log.new"
  $ pend '[{"path": [32, 1], "qualifier": 3, "key": 3, "code": 130}]'
  $ ubocli-emu 'open DVN0 : container list : close' > out 2> err
  [1]
  $ cat err
  ss/save:: /var/lock/StorShMem-512-0-evt: the file found at /var/lock/StorShMem-512-0-evt.new.99999.1.00000000deadbeef is left at /var/lock/StorShMem-512-0-evt.kept
  ss/save:: /var/lock/StorShMem-512-0-evt: the file found at /var/lock/StorShMem-512-0-evt.new.99999.10.00000000deadbeef is left there
  ss/save:: /var/lock/StorShMem-512-0-evt: the file found at /var/lock/StorShMem-512-0-evt.new.99999.11.00000000deadbeef is left there
  ss/save:: /var/lock/StorShMem-512-0-evt: the file found at /var/lock/StorShMem-512-0-evt.new.99999.12.00000000deadbeef is left there
  ss/save:: /var/lock/StorShMem-512-0-evt: the file found at /var/lock/StorShMem-512-0-evt.new.99999.13.00000000deadbeef is left there
  ss/save:: /var/lock/StorShMem-512-0-evt: the file found at /var/lock/StorShMem-512-0-evt.new.99999.14.00000000deadbeef is left there
  ss/save:: /var/lock/StorShMem-512-0-evt: the file found at /var/lock/StorShMem-512-0-evt.new.99999.15.00000000deadbeef is left there
  ss/save:: /var/lock/StorShMem-512-0-evt: the file found at /var/lock/StorShMem-512-0-evt.new.99999.16.00000000deadbeef is left there
  ss/save:: /var/lock/StorShMem-512-0-evt: the file found at /var/lock/StorShMem-512-0-evt.new.99999.17.00000000deadbeef is left there
  ss/save:: /var/lock/StorShMem-512-0-evt: the file found at /var/lock/StorShMem-512-0-evt.new.99999.18.00000000deadbeef is left there
  ss/save:: /var/lock/StorShMem-512-0-evt: the file found at /var/lock/StorShMem-512-0-evt.new.99999.19.00000000deadbeef is left there
  ss/save:: /var/lock/StorShMem-512-0-evt: 2 more files found beside it are left there
  $ pend '[{"path": [32, 1], "qualifier": 3, "key": 3, "code": 130}]'
  $ ubocli-emu 'open DVN0 : container list : close' > out 2> err
  [1]
  $ grep -v 'is left there$' err
  ss/save:: /var/lock/StorShMem-512-0-evt: 2 more files found beside it are left there
  $ grep -c 'is left there$' err
  10
  $ records
  520 0 3 3 130
  520 1 3 6 82
  520 2 3 3 130
  520 3 3 3 130
  $ stat -c %s "$log.kept"
  1560
  $ ls -A "$UBO_EMU_ROOT/var/lock" | grep -c '^StorShMem-512-0-evt\.new'
  12
  $ rm "$log.kept" "$log".new.*

A directory where the log itself belongs: the read says so, once, and the
event is taken and said to be lost, once:

  $ pend '[{"path": [32, 1], "qualifier": 3, "key": 3, "code": 130}]'
  $ rm "$log"; mkdir "$log"
  $ ubocli-emu 'open DVN0 : container list : close' > out 2> err
  [1]
  $ cat err
  ss/load:: /var/lock/StorShMem-512-0-evt: records not read: Operation not permitted
  ss/save:: /var/lock/StorShMem-512-0-evt: 1 record not recorded: Operation not permitted
  $ grep -c '^ 0    Mirror' out
  1
  $ events
  []

A FIFO where the log belongs, and one where the back end's own event store
belongs, are refused at once, as the directory is: nothing waits on them,
each read says so once (the back end's store is first read as the session
opens the adapter), and the session ends as always:

  $ rmdir "$log"; mkfifo "$log" "$UBO_EMU_ROOT/var/lock/StorShMem-512-0-orv"
  $ timeout 30 ubocli-emu 'open DVN0 : container list : close' > out 2> err
  [1]
  $ cat err
  ss/load:: /var/lock/StorShMem-512-0-orv: records not read: Operation not permitted
  ss/load:: /var/lock/StorShMem-512-0-evt: records not read: Operation not permitted
  $ grep -c '^ 0    Mirror' out
  1
  $ test -p "$log" && test -p "$UBO_EMU_ROOT/var/lock/StorShMem-512-0-orv" && echo "still FIFOs"
  still FIFOs

A log longer than any the session writes (99 records, 51,480 bytes), here
a file of the user's own of 1 GB, is read as its newest 99 whole records,
read from its end (a partial record at the end is ignored): the session
ends as always, at once, and the event is kept as the last of the 99
records written back, numbered on from those before it (zeros here):

  $ rm "$log" "$UBO_EMU_ROOT/var/lock/StorShMem-512-0-orv"
  $ truncate -s 1G "$log"
  $ pend '[{"path": [32, 1], "qualifier": 3, "key": 3, "code": 130}]'
  $ timeout 30 ubocli-emu 'open DVN0 : container list : close' > out 2> err
  [1]
  $ cat err
  $ grep -c '^ 0    Mirror' out
  1
  $ events
  []
  $ stat -c %s "$log"
  51480
  $ records | sort | uniq -c
       98 520 0 0 0 0
        1 520 1 3 3 130
  $ records | tail -1
  520 1 3 3 130
