What the emulators refuse when they load a scenario, in one line that names
the field, and what they leave to the other family. Each row writes the
scenario and starts the program once; a scenario that loads prints nothing.

  $ export UBO_EMU_ROOT="$PWD/s" VK_EMU_ROOT="$PWD/s"; mkdir s
  $ ubo() { cat > s/scenario.json; ubocli-emu 'open ubo0' 2>&1 >/dev/null | sed "s|^ubo-emu: $PWD/s/scenario.json: ||"; }
  $ vk() { vk_cli-emu show 2>&1 >/dev/null | sed "s|^vk-emu: $PWD/s/scenario.json: ||"; }

A snapshot's data is on another container, and no chain of backing
containers comes back to the snapshot:

  $ ubo <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"target": 0}], "containers": [
  >   {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
  >   {"number": 3, "type": "snapshot", "snapshot": {"source": 1, "backing": 3}}]}]}}
  > JSON
  ubo.adapters[0].containers[1].snapshot.backing: container 3 is the snapshot itself
  $ ubo <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"target": 0}], "containers": [
  >   {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
  >   {"number": 3, "type": "snapshot", "snapshot": {"source": 1, "backing": 4}},
  >   {"number": 4, "type": "snapshot", "snapshot": {"source": 1, "backing": 3}}]}]}}
  > JSON
  ubo.adapters[0].containers[1].snapshot.backing: the backing containers come back to the snapshot: 3 -> 4 -> 3
  $ ubo <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"target": 0}], "containers": [
  >   {"number": 3, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
  >   {"number": 5, "type": "snapshot", "snapshot": {"source": 3, "backing": 3}}]}]}}
  > JSON
  ubo.adapters[0].containers[1].snapshot.backing: container 3 is the snapshot's source as well
  $ ubo <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"target": 0}], "containers": [
  >   {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
  >   {"number": 3, "type": "snapshot", "snapshot": {"source": 3, "backing": 1}}]}]}}
  > JSON
  ubo.adapters[0].containers[1].snapshot.source: container 3 is the snapshot itself
  $ ubo <<< '{"ubo": {"adapters": [{"containers": [{"number": 3, "type": "snapshot", "snapshot": {"source": 3}}]}]}}'
  ubo.adapters[0].containers[0].snapshot.source: container 3 is the snapshot itself

  $ ubo <<'JSON'
  > {"ubo": {"adapters": [{"containers": [
  >   {"number": 1, "type": "snapshot", "snapshot": {"source": 2}},
  >   {"number": 2, "type": "snapshot", "snapshot": {"source": 1}}]}]}}
  > JSON
  ubo.adapters[0].containers[0].snapshot.source: the sources come back to the snapshot: 1 -> 2 -> 1
  $ ubo <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"target": 0}], "containers": [
  >   {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
  >   {"number": 2, "type": "snapshot", "snapshot": {"source": 1}},
  >   {"number": 3, "type": "snapshot", "snapshot": {"source": 2}}]}]}}
  > JSON

No adapter numbers more containers than the library handles, 64:

  $ ubo <<< '{"ubo": {"adapters": [{"info": {"container_count": 65}}]}}'
  ubo.adapters[0].info.container_count: value 65 outside 0..64
  $ ubo <<< '{"ubo": {"adapters": [{"info": {"container_count": 64, "host_visible_containers": 2147483647}}]}}'
  ubo.adapters[0].info.host_visible_containers: value 2147483647 outside 0..64

What is given twice would be seen once: a disk's address, a job's id, a
Drovan device's id on its channel.

  $ ubo <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"bus": 0, "target": 1}, {"bus": 0, "target": 2}, {"bus": "0", "target": 1}]}]}}
  > JSON
  ubo.adapters[0].disks[2]: address 0:01:0 used twice
  $ ubo <<'JSON'
  > {"ubo": {"adapters": [{"tasks": [{"id": 1, "job": "morph"}, {"id": "1", "job": "mirror_scrub"}]}]}}
  > JSON
  ubo.adapters[0].tasks[1].id: id 1 used twice
  $ ubo <<'JSON'
  > {"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 1}, {"id": 1}]}]}]}}
  > JSON
  drovan.adapters[0].channels[0].devices[1].id: id 1 used twice

A Drovan drive holds the metadata of one array or spare: a mirror's halves
on one drive, a second array on the same drives (whatever regions each
takes) and a spare on a failed member's drive are refused.

  $ drovan() { ubo <<JSON
  > {"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [
  >   {"id": 0, "capacity": 100000}, {"id": 1, "capacity": 100000}, {"id": 2, "capacity": 100000}]}],
  >  "arrays": [$1]}]}}
  > JSON
  > }
  $ drovan '{"raid": "raid1", "members": [{"channel": 0, "id": 2, "blocks": 5000}, {"channel": 0, "id": 2, "start": 5000, "blocks": 5000}]}'
  drovan.adapters[0].arrays[0].members[1]: device 2 on channel 0 is already used by arrays[0]
  $ drovan '{"raid": "raid0", "members": [{"channel": 0, "id": 0, "blocks": 5000}, {"channel": 0, "id": 1, "blocks": 5000}]},
  >   {"raid": "raid1", "members": [{"channel": 0, "id": 0, "start": 5000, "blocks": 5000}, {"channel": 0, "id": 1, "start": 5000, "blocks": 5000}]}'
  drovan.adapters[0].arrays[1].members[0]: device 0 on channel 0 is already used by arrays[0]
  $ drovan '{"raid": "raid1", "status": 2, "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 1, "state": "failed"}]},
  >   {"raid": "spare", "members": [{"channel": 0, "id": 1}]}'
  drovan.adapters[0].arrays[1].members[0]: device 1 on channel 0 is already used by arrays[0]

A member that is missing holds no part of its drive, which a spare may take:

  $ drovan '{"raid": "raid1", "status": 2, "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 1, "state": "missing"}]},
  >   {"raid": "spare", "members": [{"channel": 0, "id": 1}]}'

Every number is a whole number within what its field holds, checked at the
load, whatever request would read it later; a number beyond 64 bits is
quoted as written, as a JSON number or as text:

  $ ubo <<< '{"drovan": {"adapters": [{"host": 3, "task_step": "soon"}]}}'
  drovan.adapters[0].task_step: expected an integer
  $ ubo <<< '{"drovan": {"adapters": [{"host": 3, "task_step": 4294967297}]}}'
  drovan.adapters[0].task_step: value 4294967297 outside 0..4294967295
  $ drovan '{"raid": "raid1", "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 1}], "task": {"kind": "verify", "total": -5}}'
  drovan.adapters[0].arrays[0].task.total: value -5 outside 0..4294967295
  $ drovan '{"raid": "raid1", "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 1}], "task": {"kind": "verify", "total": 1000, "done": 2000}}'
  drovan.adapters[0].arrays[0].task.done: value 2000 outside 0..1000
  $ ubo <<< '{"ubo": {"adapters": [{"info": {"container_count": "soon"}}]}}'
  ubo.adapters[0].info.container_count: expected an integer
  $ ubo <<< '{"ubo": {"adapters": [{"info": {"job_step": -1}}]}}'
  ubo.adapters[0].info.job_step: value -1 outside 0..4294967295
  $ ubo <<< '{"ubo": {"adapters": [{"disks": [{"transfer_rate": true}]}]}}'
  ubo.adapters[0].disks[0].transfer_rate: expected an integer
  $ ubo <<< '{"ubo": {"adapters": [{"disks": [{"sync_rate": 256}]}]}}'
  ubo.adapters[0].disks[0].sync_rate: value 256 outside 0..255
  $ ubo <<< '{"ubo": {"adapters": [{"disks": [{"smart_page": {"mrie": 16}}]}]}}'
  ubo.adapters[0].disks[0].smart_page.mrie: value 16 outside 0..15
  $ ubo <<< '{"ubo": {"adapters": [{"disks": [{"smart_page": {"interval": "soon"}}]}]}}'
  ubo.adapters[0].disks[0].smart_page.interval: expected an integer
  $ ubo <<< '{"ubo": {"adapters": [{"disks": [{"failover": -1}]}]}}'
  ubo.adapters[0].disks[0].failover: value -1 outside 0..255 (or "global")
  $ ubo <<< '{"ubo": {"driver": {"major": 18446744073709551616}}}'
  ubo.driver.major: value 18446744073709551616 outside 1..4095
  $ ubo <<< '{"ubo": {"driver": {"major": "18446744073709551616"}}}'
  ubo.driver.major: value 18446744073709551616 outside 1..4095
  $ ubo <<< '{"ubo": {"driver": {"major": 999999999999999999999999}}}'
  ubo.driver.major: value 999999999999999999999999 outside 1..4095
  $ ubo <<< '{"drovan": {"adapters": [{"host": 3, "events": [{"path": [18446744073709551616, 1], "qualifier": 3, "key": 3, "code": 130}]}]}}'
  drovan.adapters[0].events[0].path[0]: value 18446744073709551616 outside 0..255

The battery's fields hold what their words in the records hold, a 16-bit
one a value from -32768 to 65535 (its bits), and a field that is given is
given a value:

  $ bat() { ubo <<< "{\"ubo\": {\"adapters\": [{\"battery\": {$1}}]}}"; }
  $ bat '"voltage": 65536'; bat '"current": -32769'; bat '"current": -120, "temperature": 2981, "full": 65535'
  ubo.adapters[0].battery.voltage: value 65536 outside -32768..65535
  ubo.adapters[0].battery.current: value -32769 outside -32768..65535
  $ bat '"serial": 65536'; bat '"rating": "soon"'; bat '"serial": null'; bat '"rating": 65036'
  ubo.adapters[0].battery.serial: value 65536 outside -32768..65535
  ubo.adapters[0].battery.rating: expected an integer
  ubo.adapters[0].battery.serial: expected an integer
  $ bat '"tab_status": 256'; bat '"last_recondition": 4294967296'; bat '"gas_gauge": 65533'; bat '"present": 2'
  ubo.adapters[0].battery.tab_status: value 256 outside -128..255
  ubo.adapters[0].battery.last_recondition: value 4294967296 outside -2147483648..4294967295
  ubo.adapters[0].battery.gas_gauge: value 65533 outside -32768..65532

The identity a request reads is given or left out, never null; the
problem names the adapter:

  $ ubo <<< '{"ubo": {"adapters": [{}, {"info": {"board_oem": null}}]}}'
  ubo.adapters[1].info.board_oem: expected an integer
  $ ubo <<< '{"ubo": {"adapters": [{}, {"info": {"type": null}}]}}'
  ubo.adapters[1].info.type: expected an integer
  $ ubo <<< '{"ubo": {"adapters": [{}, {"pci": {"bus": null}}]}}'
  ubo.adapters[1].pci.bus: expected an integer

A field the load reads is given a value or left out, never null, and an
entry of a list of objects is an object: a container's number, type and
members, and a Drovan array's unique id, are refused so rather than taken
as left out at the load and read otherwise by a request (a container
without a number failed its listing with an I/O error, one that is no
object or whose type is null was passed over, an array's null id listed as
container -1):

  $ while read -r j; do ubo <<< "{\"ubo\": {\"adapters\": [{\"disks\": [{\"target\": 0}], \"containers\": [$j]}]}}"; done <<'ROWS'
  > {"number": null, "type": "volume", "members": [{"disk": 0, "size": 4000}]}
  > 7
  > "soon"
  > null
  > {"number": 1, "type": null, "members": [{"disk": 0, "size": 4000}]}
  > {"number": 1, "type": "volume", "members": null}
  > {"number": 1, "disk": "sdb", "target": 1}
  > ROWS
  ubo.adapters[0].containers[0].number: expected an integer
  ubo.adapters[0].containers[0]: expected an object
  ubo.adapters[0].containers[0]: expected an object
  ubo.adapters[0].containers[0]: expected an object
  ubo.adapters[0].containers[0].type: expected a text
  ubo.adapters[0].containers[0].members: expected an array
  $ drovan '{"raid": "raid1", "unique_id": null, "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 1}]}'
  drovan.adapters[0].arrays[0].unique_id: expected an integer

Both programs hold null to one rule: a field is given a value or left out,
save where null has a meaning of its own (a member slot of a family-A unit
whose drive is gone). The host's name is refused by each, and a unit's
ports by vk_cli-emu, which took them as none (`show` then ended "Invalid
unit configuration detected."):

  $ ubo <<< '{"host": {"hostname": null}}'; vk
  host.hostname: expected a text
  host.hostname: expected a text
  $ ubo <<< '{"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}], "units": [{"unit": 0, "ports": null}]}]}'; vk
  controllers[0].units[0].ports: expected an array
  $ ubo <<< '{"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}], "units": [{"unit": 0, "type": "raid1", "ports": [0, null], "status": "degraded"}]}]}'; vk

The host is one section that both programs read, by one rule: a field only
one of them uses is checked by the other too (ubocli-emu took a list or
null for the uname texts, vk_cli-emu anything for the clock), and a host
name of 65 characters is named the same by both (vk_cli-emu said `host:
uname texts hold at most 64 characters`):

  $ ubo <<< '{"host": {"machine": ["x86_64"]}}'; vk
  host.machine: expected a text
  host.machine: expected a text
  $ ubo <<< '{"host": {"kernel": null}}'; vk
  host.kernel: expected a text
  host.kernel: expected a text
  $ ubo <<< '{"host": {"scsi_hosts": [{"host": 18446744073709551616}]}}'; vk
  host.scsi_hosts[0].host: value 18446744073709551616 outside 0..1048576
  host.scsi_hosts[0].host: value 18446744073709551616 outside 0..1048576
  $ ubo <<< '{"host": {"clock": "stopped"}}'; vk
  host.clock: expected running or held
  host.clock: expected running or held
  $ ubo <<< "{\"host\": {\"hostname\": \"$(printf '%065d' 0)\"}}"; vk
  host.hostname: at most 64 characters
  host.hostname: at most 64 characters

What only a request of vk_cli-emu reads is held to its kind at the load: a
controller's task rate (a text was taken, and the tasks ran at the default
rate), a Tarsis controller's event words, and the configuration a drive
carries from elsewhere (a number was taken, and the import found nothing):

  $ for f in '3, "task_rate": "xyz"' '7, "task_rate": 101' '3, "aens": "xyz"' '3, "aens": [773, "soon"]' '3, "aens": [256]' '7, "drives": [{"port": 0, "foreign": 5}]'; do ubo <<< "{\"controllers\": [{\"host\": 0, \"family\": $f}]}"; vk; done
  controllers[0].task_rate: expected an integer
  controllers[0].task_rate: value 101 outside 0..100
  controllers[0].aens: expected an array
  controllers[0].aens[1]: expected an integer
  controllers[0].aens[0]: code 0 is no event: the queue would read empty there
  controllers[0].drives[0].foreign: expected an object

That configuration is the description of the unit an import makes of it,
ports the drive's own unless given, and it is held to a unit's rules: an
unknown type or a port the controller does not have, and the rescan then
failed with an error of the emulator's own making, or imported nothing and
said nothing. The id after a controller's last event id is none:

  $ for f in '{"type": "xyz"}' '{"type": "raid1", "ports": [0, 99]}' '{"type": "raid5", "stripe": "big"}' '{"ports": [0], "status": "bogus"}'; do ubo <<< "{\"controllers\": [{\"host\": 0, \"family\": 7, \"drives\": [{\"port\": 0, \"foreign\": $f}]}]}"; vk; done
  controllers[0].drives[0].foreign.type: expected raid0, raid1, raid5, raid6, raid10, raid50, single, disk, spare, jbod or a type code
  controllers[0].drives[0].foreign.ports[1]: no port 99 on the controller
  controllers[0].drives[0].foreign.stripe: expected an integer
  controllers[0].drives[0].foreign.status: unknown status
  $ ubo <<< '{"controllers": [{"host": 0, "family": 7, "events": [{"sequence": 4294967295, "code": 1}, {"code": 2}]}]}'; vk
  controllers[0].events[1]: no sequence id is left after 4294967295

It is read by its own shape alone, never by what the controller holds now:
a port it names twice, a unit of no drives or an unknown type with no
ports are refused (each loaded, and the rescan then failed, or made a unit
`show` called invalid), and a unit with no ports still has a type one has;
a migration's source naming a drive that is not there loads, as its ports
do, for the import to find (it was refused, and a source naming a drive in
use refused or not by the units the controller had then):

  $ for f in '{"type": "raid1", "ports": [0, 0]}' '{"type": "raid1", "ports": []}' '{"type": "xyz", "ports": []}' '{"type": "raid5", "ports": [0, 1, 2], "source": {"type": "raid1", "ports": [0, 3]}}'; do ubo <<< "{\"controllers\": [{\"host\": 0, \"family\": 7, \"drives\": [{\"port\": 0, \"foreign\": $f}]}]}"; vk; done
  controllers[0].drives[0].foreign.ports[1]: port named twice
  controllers[0].drives[0].foreign.ports: a unit needs at least one drive
  controllers[0].drives[0].foreign.type: expected raid0, raid1, raid5, raid6, raid10, raid50, single, disk, spare, jbod or a type code
  $ ubo <<< '{"controllers": [{"host": 0, "family": 7, "units": [{"unit": 0, "type": "xyz"}]}]}'; vk
  controllers[0].units[0].type: expected raid0, raid1, raid5, raid6, raid10, raid50, single, disk, spare, jbod or a type code

A member container names a parent of the list, and a SCSI device is of a
kind the device requests answer for: a parent of -1 left the stripe the
mirror belonged to without members, and `container list` passed over it; a
kind of no name listed as a processor:

  $ for p in -1 99; do ubo <<< "{\"ubo\": {\"adapters\": [{\"disks\": [{\"target\": 0}], \"containers\": [{\"number\": 4, \"type\": \"stripe\"}, {\"number\": 5, \"type\": \"mirror\", \"parent\": $p, \"members\": [{\"disk\": 0, \"size\": 4000}]}]}]}}"; done
  ubo.adapters[0].containers[1].parent: value -1 outside 0..255
  ubo.adapters[0].containers[1].parent: no container 99
  $ ubo <<< '{"ubo": {"adapters": [{"scsi_devices": [{"target": 6, "type": "xyz"}]}]}}'
  ubo.adapters[0].scsi_devices[0].type: expected one of tape, cdrom, processor, saf_te, enclosure_manager

Containers are members of a volume set or a stripe set alone (a RAID-10 and
a RAID-50 are stripe sets, a volume of mirrors a volume set), and every
container but a snapshot holds disks or member containers: a mirror whose
parent was a snapshot, or a stripe of neither, had no row in `container
list`:

  $ ubo <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"target": 0}, {"target": 1}], "containers": [
  >   {"number": 0, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
  >   {"number": 1, "type": "snapshot", "snapshot": {"source": 0, "backing": 3}},
  >   {"number": 3, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
  >   {"number": 2, "type": "mirror", "parent": 1, "members": [{"disk": 1, "size": 4000}]}]}]}}
  > JSON
  ubo.adapters[0].containers[3].parent: a parent must be a volume or stripe set: container 1 is a snapshot
  $ for t in mirror raid5 pass_through; do ubo <<< "{\"ubo\": {\"adapters\": [{\"disks\": [{\"target\": 0}], \"containers\": [{\"number\": 4, \"type\": \"$t\"}, {\"number\": 5, \"type\": \"volume\", \"parent\": 4, \"members\": [{\"disk\": 0, \"size\": 4000}]}]}]}}"; done
  ubo.adapters[0].containers[1].parent: a parent must be a volume or stripe set: container 4 is a mirror
  ubo.adapters[0].containers[1].parent: a parent must be a volume or stripe set: container 4 is a raid5
  ubo.adapters[0].containers[1].parent: a parent must be a volume or stripe set: container 4 is a pass_through
  $ for t in volume stripe raid10 volume_of_mirrors raid50; do ubo <<< "{\"ubo\": {\"adapters\": [{\"disks\": [{\"target\": 0}], \"containers\": [{\"number\": 4, \"type\": \"$t\"}, {\"number\": 5, \"type\": \"mirror\", \"parent\": 4, \"members\": [{\"disk\": 0, \"size\": 4000}]}]}]}}"; done
  $ ubo <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"target": 0}], "containers": [
  >   {"number": 0, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
  >   {"number": 1, "type": "stripe"}]}]}}
  > JSON
  ubo.adapters[0].containers[1]: a stripe with neither disks nor member containers
  $ ubo <<< '{"ubo": {"adapters": [{"containers": [{"number": 1, "type": "raid5", "members": []}]}]}}'
  ubo.adapters[0].containers[0]: a raid5 with neither disks nor member containers
  $ ubo <<< '{"ubo": {"adapters": [{"containers": [{"number": 1, "type": "snapshot"}]}]}}'

A snapshot is no member container: its storage is its backing container's,
and under a volume set it was listed as `??????` of no size:

  $ ubo <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"target": 0}, {"target": 1}], "containers": [
  >   {"number": 0, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
  >   {"number": 6, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
  >   {"number": 3, "type": "volume"},
  >   {"number": 40, "type": "volume", "parent": 3, "members": [{"disk": 1, "size": 4000}]},
  >   {"number": 5, "type": "snapshot", "parent": 3, "snapshot": {"source": 0, "backing": 6}}]}]}}
  > JSON
  ubo.adapters[0].containers[4].parent: a snapshot cannot be a member container

A Drovan device answers at its id, and an array's member names its drive by
its channel and id: one without its id is refused (a device without it
loaded and `disk list` lacked it; a mirror's member without it listed at
its other member's drive):

  $ ubo <<< '{"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 1}, {"capacity": 100000}]}]}]}}'
  drovan.adapters[0].channels[0].devices[1].id: missing
  $ drovan '{"raid": "raid1", "members": [{"channel": 0, "id": 0, "blocks": 5000}, {"channel": 0, "blocks": 5000}]}'
  drovan.adapters[0].arrays[0].members[1].id: missing

Each field a request reads as it stands is checked at the load, named by
its full path: the adapter's model and revisions (never null), its serial,
a job's fields, a snapshot's words and a reply fault's words:

  $ while read -r j; do ubo <<< "{\"ubo\": {\"adapters\": [{}, $j]}}"; done <<'ROWS'
  > {"info": {"model": null}}
  > {"info": {"model": 7}}
  > {"info": {"firmware_revision": null}}
  > {"info": {"hardware_revision": null}}
  > {"info": {"bios_revision": null}}
  > {"info": {"serial": "soon"}}
  > {"tasks": [{"id": 1, "job": "raid5_rebuild", "container": 0, "total": "soon"}]}
  > {"tasks": [7]}
  > {"tasks": [{"id": 1, "job": "morph", "device": {"bus": -1}}]}
  > {"containers": [{"number": 1, "type": "snapshot", "snapshot": {"source": null}}]}
  > {"containers": [{"number": 1, "type": "snapshot", "snapshot": {"remove": -1}}]}
  > {"faults": [{"type": "reply", "code": 83, "reply": null}]}
  > {"faults": [{"type": "reply", "code": 83, "total": "soon"}]}
  > {"faults": [{"type": "firmware_reply", "code": 153, "sub": 1, "reply": null}]}
  > ROWS
  ubo.adapters[1].info.model: expected a text
  ubo.adapters[1].info.model: expected a text
  ubo.adapters[1].info.firmware_revision: expected an object
  ubo.adapters[1].info.hardware_revision: expected an object
  ubo.adapters[1].info.bios_revision: expected an object
  ubo.adapters[1].info.serial: expected an integer
  ubo.adapters[1].tasks[0].total: expected an integer
  ubo.adapters[1].tasks[0]: expected an object
  ubo.adapters[1].tasks[0].device.bus: value -1 outside 0..4294967295
  ubo.adapters[1].containers[0].snapshot.source: expected an integer
  ubo.adapters[1].containers[0].snapshot.remove: value -1 outside 0..4294967295
  ubo.adapters[1].faults[0].reply: expected an integer
  ubo.adapters[1].faults[0].total: expected an integer
  ubo.adapters[1].faults[0].reply: expected an integer

A field only a request reads is checked at the load too: a container's
label and how the host maps it, a job's kind and state, and a queued
event's words (a label of -1 listed as none, a job of "soon" left the task
out of its list, a state of 7 listed it as running):

  $ while read -r j; do ubo <<< "{\"ubo\": {\"adapters\": [{}, $j]}}"; done <<'ROWS'
  > {"containers": [{"number": 1, "label": null}]}
  > {"containers": [{"number": 1, "label": ["DATA"]}]}
  > {"containers": [{"number": 1, "label": -1}]}
  > {"containers": [{"number": 1, "label": 18446744073709551616}]}
  > {"containers": [{"number": 1, "label_hex": "4x"}]}
  > {"containers": [{"number": "soon", "disk": "sdb"}]}
  > {"containers": [{"number": 1, "disk": "sdb", "target": null}]}
  > {"tasks": [{"id": 1, "job": null}]}
  > {"tasks": [{"id": 1, "job": "soon"}]}
  > {"tasks": [{"id": 1, "job": ["morph"]}]}
  > {"tasks": [{"id": 1, "job": "morph", "state": 7}]}
  > {"tasks": [{"id": 1, "job": "morph", "state": "soon"}]}
  > {"events": [{"type": 20, "params": [1, "soon"]}]}
  > {"events": [{"type": 20, "params": null}]}
  > {"events": [{"type": -1}]}
  > {"events": [{"event": "soon"}]}
  > {"events": [7]}
  > ROWS
  ubo.adapters[1].containers[0].label: expected a text
  ubo.adapters[1].containers[0].label: expected a text
  ubo.adapters[1].containers[0].label: expected a text
  ubo.adapters[1].containers[0].label: expected a text
  ubo.adapters[1].containers[0].label_hex: expected pairs of hexadecimal digits
  ubo.adapters[1].containers[0].number: expected an integer
  ubo.adapters[1].containers[0].target: expected an integer
  ubo.adapters[1].tasks[0].job: expected a text
  ubo.adapters[1].tasks[0].job: expected one of device_zero, device_verify, device_exercise, device_replace, container_clear, container_copy, mirror_create, mirror_scrub, raid5_rebuild, raid5_scrub, morph, mirror_rebuild, format_ntfs, format_fat, snapshot_update, container_verify
  ubo.adapters[1].tasks[0].job: expected a text
  ubo.adapters[1].tasks[0].state: expected a text
  ubo.adapters[1].tasks[0].state: expected one of running, suspended, finished, terminated, failed
  ubo.adapters[1].events[0].params[1]: expected an integer
  ubo.adapters[1].events[0].params: expected an array
  ubo.adapters[1].events[0].type: value -1 outside 0..4294967295
  ubo.adapters[1].events[0].event: expected one of config_change, paused, resumed, container_added, container_deleted
  ubo.adapters[1].events[0]: expected an object

A text is a text, and holds no NUL (a reply would cut it there):

  $ for k in model vendor revision; do for v in 7 1e400 '["DISK"]' null '"AB\u0000CD"'; do
  >   ubo <<< "{\"ubo\": {\"adapters\": [{\"disks\": [{\"target\": 0, \"$k\": $v}]}]}}"; done; done
  ubo.adapters[0].disks[0].model: expected a text
  ubo.adapters[0].disks[0].model: expected a text
  ubo.adapters[0].disks[0].model: expected a text
  ubo.adapters[0].disks[0].model: expected a text
  ubo.adapters[0].disks[0].model: expected a text without NUL
  ubo.adapters[0].disks[0].vendor: expected a text
  ubo.adapters[0].disks[0].vendor: expected a text
  ubo.adapters[0].disks[0].vendor: expected a text
  ubo.adapters[0].disks[0].vendor: expected a text
  ubo.adapters[0].disks[0].vendor: expected a text without NUL
  ubo.adapters[0].disks[0].revision: expected a text
  ubo.adapters[0].disks[0].revision: expected a text
  ubo.adapters[0].disks[0].revision: expected a text
  ubo.adapters[0].disks[0].revision: expected a text
  ubo.adapters[0].disks[0].revision: expected a text without NUL
  $ ubo <<< '{"ubo": {"adapters": [{"scsi_devices": [{"type": "tape", "model": "AB\u0000CD"}]}]}}'
  ubo.adapters[0].scsi_devices[0].model: expected a text without NUL
  $ ubo <<< '{"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0, "model": "AB\u0000CD"}]}]}]}}'
  drovan.adapters[0].channels[0].devices[0].model: expected a text without NUL
  $ drovan '{"raid": "raid1", "name": "AB\u0000CD", "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 1}]}'
  drovan.adapters[0].arrays[0].name: expected a text without NUL

A Drovan task's kind is one of its names or the function code the page
carries:

  $ drovan '{"raid": "raid1", "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 1}], "task": {"kind": "verifyx"}}'
  drovan.adapters[0].arrays[0].task.kind: expected one of verify, rebuild, init
  $ drovan '{"raid": "raid1", "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 1}], "task": {"kind": 256}}'
  drovan.adapters[0].arrays[0].task.kind: value 256 outside 0..255
  $ drovan '{"raid": "raid1", "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 1}], "task": {"kind": null}}'
  drovan.adapters[0].arrays[0].task.kind: expected one of verify, rebuild, init
  $ drovan '{"raid": "raid1", "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 1}], "task": {"kind": 5}}'
  $ drovan '{"raid": "raid1", "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 1}], "task": {"kind": "init"}}'

A number beyond the range of a double is refused at its field in the
family's own part, and stops neither program in the other's:

  $ echo '{"controllers": [{"host": 0, "family": 7, "note": 1e400}], "ubo": {"adapters": [{"host": 1e400}]}}' > c.json
  $ ubo < c.json
  ubo.adapters[0].host: value 1e400 outside 0..1048576
  $ vk < c.json

A family's own part nests at most 32 levels (the document is the first):

  $ deep() { printf '[%.0s' $(seq "$1"); printf 1; printf ']%.0s' $(seq "$1"); }
  $ far=$(deep 60000)
  $ ubo <<< "{\"ubo\": {\"adapters\": [{\"notes\": $(deep 29)}]}}"
  ubo.adapters[0].notes[0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]: nested deeper than 32 levels
  $ ubo <<< "{\"ubo\": {\"adapters\": [{\"notes\": $(deep 28)}]}}"
  $ ubo <<< "{\"ubo\": {\"adapters\": [{\"notes\": $far}]}}"
  ubo.adapters[0].notes[0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]: nested deeper than 32 levels

Only the program's own family's part counts: the other family's sections
are kept as written, never read, and a key given twice or a nesting 60,000
deep there stops neither program. A write-back leaves them byte for byte.

  $ cat > a.json <<JSON
  > {"controllers": [{"host": 0, "host": 1, "family": 7}, $far],
  >  "ubo": {"adapters": [{"host": 0}]}}
  > JSON
  $ cat > b.json <<JSON
  > {"controllers": [{"host": 0, "family": 7}],
  >  "ubo": {"adapters": [{"host": 0}], "notes": [{"k": 1, "k": 2}, $far]}}
  > JSON
  $ ubo < a.json
  $ grep -c -F '[{"host": 0, "host": 1, "family": 7}, [[[[' s/scenario.json
  1
  $ grep -o '\[\{1000,\}' s/scenario.json | awk '{print length}'
  60000
  $ vk < a.json
  controllers[0].host: given twice
  $ ubo < b.json
  ubo.notes[0].k: given twice
  $ cp b.json s/scenario.json; vk_cli-emu show | grep -c '^c0 '
  1
  $ grep -c -F '{"k": 1, "k": 2}' s/scenario.json
  1

A Tarsis controller named by its family written as text is found as one
named by the number:

  $ echo '{"controllers": [{"host": 0, "family": "3", "drives": [{"port": 0}]}]}' > s/scenario.json
  $ vk_cli-emu show | grep -c '^c0 '
  1
