A Drovan adapter hands out each of its events once; a session keeps what it
takes in the adapter's event log, which every process shares under its own
lock file. A session that cannot have that lock leaves the events with the
adapter, says once why, and goes on; the next session that can keep them
takes them.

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
  $ log="$UBO_EMU_ROOT/var/lock/StorShMem-512-0-evt"

A directory where the log's lock file belongs: the session lists as
always, and the event stays with the adapter:

  $ mkdir -p "$UBO_EMU_ROOT/var/lock/.StorLock-512-0-evt"
  $ ubocli-emu 'open DVN0 : container list : close' > out 2> err
  [1]
  $ sort -u err
  ll/open:: Is a directory
  ss/save:: /var/lock/StorShMem-512-0-evt: not locked: Is a directory
  $ grep -A6 'Executing: container list' out | grep -v '^Stat:'
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Mirror 2.00MB            None    0:00:0 64.0KB:2.44MB 
   mirror                                0:01:0 64.0KB:2.44MB 
  
  $ events
  [{'path': [32, 1], 'qualifier': 3, 'key': 3, 'code': 130}]
  $ test -e "$log" || echo "no log"
  no log

The directory gone, the next session takes the event and keeps it as the
log's first entry (each record of the log is 520 bytes: the entry's
sequence number, the event's qualifier, sense key and code):

  $ rmdir "$UBO_EMU_ROOT/var/lock/.StorLock-512-0-evt"
  $ ubocli-emu 'open DVN0 : close' > /dev/null
  [1]
  $ events
  []
  $ "${PYTHON:-python3}" - "$log" <<'PY'
  > import struct, sys
  > data = open(sys.argv[1], "rb").read()
  > for at in range(0, len(data), 520):
  >     r = data[at:at + 520]
  >     print(len(r), struct.unpack_from("<I", r, 14)[0], r[75], r[80] & 15, r[90])
  > PY
  520 0 3 3 130

A directory where the log itself belongs: the log cannot be written, so
the session takes no event from the adapter (it says once why), and the
event stays there:

  $ "${PYTHON:-python3}" - "$UBO_EMU_ROOT/scenario.json" <<'PY'
  > import json, sys
  > doc = json.load(open(sys.argv[1]))
  > event = {"path": [32, 1], "qualifier": 3, "key": 3, "code": 130}
  > doc["drovan"]["adapters"][0]["events"] = [event]
  > json.dump(doc, open(sys.argv[1], "w"))
  > PY
  $ rm "$log"; mkdir "$log"
  $ ubocli-emu 'open DVN0 : container list : close' > out 2> err
  [1]
  $ sort -u err
  ss/save:: /var/lock/StorShMem-512-0-evt: Operation not permitted
  $ grep -c '^ 0    Mirror' out
  1
  $ events
  [{'path': [32, 1], 'qualifier': 3, 'key': 3, 'code': 130}]
