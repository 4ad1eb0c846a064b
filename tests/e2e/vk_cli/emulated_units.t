Units and drives of the emulated controllers through the access library:
descriptor trees derived from the scenario, drive values, and the ATA and
SCSI commands answered by the drives.

  $ export VK_EMU_ROOT="$PWD/root"

The default scenario: a RAID-5 and a RAID-1 on the family-4 controller.

  $ vk_unit_tool units 0
  u0 type 5 status 0xFF progress 0 paused blocks 5860575504 stripe 64K drives p0 p1 p2 p3
    name "data" serial "L3200A06180100514910"
    u0/0 type 12 status 0xFF blocks 1953525168 drives p0
    u0/1 type 12 status 0xFF blocks 1953525168 drives p1
    u0/2 type 12 status 0xFF blocks 1953525168 drives p2
    u0/3 type 12 status 0xFF blocks 1953525168 drives p3
  u1 type 2 status 0xFF progress 0 paused blocks 976773168 drives p4 p5
    name "system" serial "L3200A06180101386030"
    u1/0 type 12 status 0xFF blocks 976773168 drives p4
    u1/1 type 12 status 0xFF blocks 976773168 drives p5
  drives in units: 6
  $ vk_unit_tool drives 0
  p0 0xFF VKD-S1000 S1A0000101 FW1.02 1953525168 blocks u0/0
  p1 0xFF VKD-S1000 S1A0000102 FW1.02 1953525168 blocks u0/1
  p2 0xFF VKD-S1000 S1A0000103 FW1.02 1953525168 blocks u0/2
  p3 0xFF VKD-S1000 S1A0000104 FW1.02 1953525168 blocks u0/3
  p4 0xFF VKD-S0500 S1B0000201 FW1.01 976773168 blocks u1/0
  p5 0xFF VKD-S0500 S1B0000202 FW1.01 976773168 blocks u1/1
  p6 0xFF VKD-S0500 S1B0000203 FW1.01 976773168 blocks -
  p7 0xFF VKD-S0500 S1B0000204 FW1.01 976773168 blocks -
  $ vk_unit_tool drives 1
  p0 0xFF VKD-A2000 A2C0000301 FW3.10 3907029168 blocks - 30C link 2/3 7200 rpm
  p1 0xFF VKD-A2000 A2C0000302 FW3.10 3907029168 blocks - 30C link 2/3 7200 rpm
  p2 0xFF VKD-A2000 A2C0000303 FW3.10 3907029168 blocks - 30C link 2/3 7200 rpm
  p3 0xFF VKD-A2000 A2C0000304 FW3.10 3907029168 blocks - 30C link 2/3 7200 rpm

A family-8 controller with a RAID-10 whose second mirror rebuilds, and a
drive of its own.

  $ export VK_EMU_ROOT="$PWD/raid10"
  $ mkdir -p raid10
  $ cat > raid10/scenario.json <<'JSON'
  > {
  >   "controllers": [ { "host": 0, "family": 8, "drives": [
  >       { "port": 0, "capacity": 1000 }, { "port": 1, "capacity": 1000 },
  >       { "port": 2, "capacity": 1000 }, { "port": 3, "capacity": 1000 },
  >       { "port": 4, "model": "VKD-H4000", "serial": "H4X0000501", "firmware": "HX2.01",
  >         "capacity": 7814037168, "temperature": -10, "rpm": 5400, "link_speeds": 1,
  >         "link_speed": 1 },
  >       { "port": 5, "status": "not-present" } ],
  >     "units": [
  >       { "unit": 0, "type": "raid10", "ports": [0, 1, 2, 3], "name": "mirror-set",
  >         "subunits": [ {}, { "status": "rebuilding", "progress": 40 } ] } ] } ]
  > }
  > JSON
  $ vk_unit_tool units 0
  u0 type 6 status 0xDF progress 70 running blocks 2000 stripe 64K drives p0 p1 p2 p3
    name "mirror-set" serial "VK100000000007D0"
    u0/0 type 2 status 0xFF progress 0 paused blocks 1000 drives p0 p1
    u0/1 type 2 status 0xDF progress 40 running blocks 1000 drives p2 p3
  drives in units: 4

Paths: (0, 1) is the second mirror, (0, 1, 0) the disk on port 2; a path
past the children names nothing.

  $ vk_unit_tool unit 0 0 1
  u0/1 type 2 status 0xDF progress 40 running blocks 1000 drives p2 p3
  $ vk_unit_tool unit 0 0 1 0
  u0/1/0 type 12 status 0xEF blocks 1000 drives p2
  $ vk_unit_tool unit 0 0 2
  u0/2: no such entry
  [1]

Drives: the empty port is not listed, the temperature is signed, and a
status list must hold every listed drive.

  $ vk_unit_tool drives 0
  p0 0xFF VKD-1000 D0 1.00 1000 blocks u0/0/0 30C link 2/3 7200 rpm
  p1 0xFF VKD-1000 D1 1.00 1000 blocks u0/0/1 30C link 2/3 7200 rpm
  p2 0xFF VKD-1000 D2 1.00 1000 blocks u0/1/0 30C link 2/3 7200 rpm
  p3 0xFF VKD-1000 D3 1.00 1000 blocks u0/1/1 30C link 2/3 7200 rpm
  p4 0xFF VKD-H4000 H4X0000501 HX2.01 7814037168 blocks - -10C link 1/1 5400 rpm
  $ vk_unit_tool statuses 0 5
  FF FF FF FF FF
  $ vk_unit_tool statuses 0 4
  (0x0B:0x007A): Invalid argument or value
  [1]

ATA: SMART data with time-outs 25, 9, 10 and 200 s; refused commands never
reach the drive.

  $ vk_unit_tool ata 0 4 0xB0 0xD0 1 25
  sent opcode 0xB1 byte5 0x21 length 512
  registers 00d0 0001 0000 004f 00c2
  $ vk_unit_tool ata 0 4 0xB0 0xD0 1 9 | head -1
  sent opcode 0xB1 byte5 0x01 length 512
  $ vk_unit_tool ata 0 4 0xB0 0xD0 1 10 | head -1
  sent opcode 0xB1 byte5 0x11 length 512
  $ vk_unit_tool ata 0 4 0xB0 0xD0 1 200 | head -1
  sent opcode 0xB1 byte5 0xF1 length 512
  $ vk_unit_tool ata 0 4 0xB0 0xD3 1 0
  (0x0B:0x0054): ATA SMART feature is not supported
  [1]
  $ vk_unit_tool ata 0 4 0x30 0 1 0
  (0x0B:0x0053): ATA command is not supported
  [1]

SCSI: INQUIRY answers, WRITE(10) is refused before it is sent, and a
reading command the drive does not know ends in CHECK CONDITION with
ILLEGAL REQUEST sense.

  $ vk_unit_tool scsi 0 4 0x12 0 0 0 36 0
  status 0x00 data........ATA     VKD-H4000       2.01
  $ vk_unit_tool scsi 0 4 0x2A 0 0 0 0 0 0 0 1 0
  (0x0B:0x007B): SCSI command is not supported
  [1]
  $ vk_unit_tool scsi 0 4 0x37 0 0 0 0 0 0 0 1 0
  status 0x02 sense 70 key 5 asc 20
   Target returned valid sense data during a SCSI PASSTHROUGH
  [1]

The IDENTIFY page read by an independent decoder:

  $ vk_unit_tool identify 0 4 > identify.txt
  $ /usr/sbin/hdparm --Istdin < identify.txt | grep -E 'Model|Serial Number|Firmware|LBA48|1000\*1000|Checksum'
  \tModel Number:       VKD-H4000                                (esc)
  \tSerial Number:      H4X0000501           (esc)
  \tFirmware Revision:  HX2.01   (esc)
  \tLBA48  user addressable sectors:  7814037168 (esc)
  \tdevice size with M = 1000*1000:     4000787 MBytes (4000 GB) (esc)
  Checksum: correct

A descriptor list the controller claims to be larger than the host buffer is
refused, not read past (99 entries); a LUN list of more slots than the buffer
holds is read as far as it goes (66 slots, the first of them a LUN).

  $ cat > raid10/scenario.json <<'JSON'
  > {
  >   "controllers": [ { "host": 0, "family": 8, "drives": [ { "port": 0 }, { "port": 1 } ],
  >     "units": [ { "unit": 0, "type": "raid1", "ports": [0, 1] } ],
  >     "params": { "0x300": { "9": 99 } } } ]
  > }
  > JSON
  $ vk_unit_tool unit 0 0
  u0: (0x0B:0x000D): Retrieving unit descriptor
  [1]
  $ sed -i 's/"9": 99/"9": 3, "16": 66/' raid10/scenario.json
  $ vk_unit_tool unit 0 0
  u0 type 2 status 0xFF progress 0 paused blocks 1953525168 drives p0 p1
  $ vk_unit_tool luns 0 0
  lun 0 1953525168 blocks
