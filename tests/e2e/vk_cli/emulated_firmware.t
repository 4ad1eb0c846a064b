Firmware images on the emulated hardware: the image check with its
compatibility record and report, and the download in chunks under the driver
lock. The images are written here: a 64-byte header (size at 4, architecture
at 12, version at 20 and 22, SRL A and B at 24 and 26, magic 0xBADDECAF at 28,
version text at 48) and a body.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 8, "firmware": "FH 4.08.00.004"},
  >   {"host": 1, "family": 8, "flash": {"checksum_errors": 2}},
  >   {"host": 2, "family": 3}]}
  > JSON
  $ cat > mkimage.py <<'EOF'
  > import struct, sys
  > name, size, arch, srl_a, srl_b = sys.argv[1], *map(int, sys.argv[2:6])
  > declared = int(sys.argv[6]) if len(sys.argv) > 6 else size
  > head = struct.pack("<HHIIIHHHHHHI16s16s", 0, 0, declared, 0, arch, 0, 0, 1, 6,
  >                    srl_a, srl_b, 0xBADDECAF, b"", b"FH 4.10.00.027")
  > body = bytes((i * 7) & 0xFF for i in range(size))
  > open(name, "wb").write((head + body)[:size])
  > EOF
  $ "${PYTHON:-python3}" mkimage.py fw.img 21000 8 30 26

The check and the report:

  $ vk_fw_tool check 0 fw.img
  new firmware: FH 4.10.00.027
  current firmware: FH 4.08.00.004
  driver: 2.26.08.006 (flag 1)
  api: 2.06.01.006 (flag 1)
  $ vk_fw_tool report 0 fw.img
  cCorvane: image_check: magic number is OK! (0xBADDECAF = 0xBADDECAF)
  cCorvane: image_check: arch ID is OK! (0x00000008 = 0x00000008)
  cCorvane: image_check: New image SRL is in range of driver's SRL!
      (0x00000018 <= 0x0000001A <= 0x00000025)
                            OR
      (0x00000018 <= 0x0000001E <= 0x00000025)
  cCorvane: image_check: New image SRL is in range of API's SRL!
      (0x00000018 <= 0x0000001A <= 0x0000001D)
                            OR
      (0x00000018 <= 0x0000001E <= 0x0000001D)

A header whose size differs from the file, a header cut short, something
that is not a regular file, and a file that is not there:

  $ "${PYTHON:-python3}" mkimage.py cut.img 20000 8 30 26 21000
  $ "${PYTHON:-python3}" mkimage.py short.img 40 8 30 26
  $ mkdir dir.img
  $ mkfifo pipe.img
  $ for f in cut.img short.img dir.img pipe.img missing.img; do vk_fw_tool check 0 $f; done
  error: (0x0B:0x0066): Invalid firmware image size.
  error: (0x0B:0x0066): Invalid firmware image size.
  error: (0x0B:0x0066): Invalid firmware image size.
  error: (0x0B:0x0066): Invalid firmware image size.
  error: (0x09:0x0002): No such file or directory
  [1]

A newer image than the driver knows, with an SRL the library does not:

  $ "${PYTHON:-python3}" mkimage.py new.img 5000 8 37 37
  $ vk_fw_tool check 0 new.img | tail -2
  driver: 2.26.08.006 (flag 2)
  api: 2.06.01.006 (flag 0)

The download: three chunks of 8192, 8192 and 4616 bytes (the flash asks for
each next one), the driver lock free again, the controller now runs the new
firmware in the next process:

  $ vk_fw_tool download 0 fw.img
  $ "${PYTHON:-python3}" -c "import json; c = json.load(open('root/scenario.json'))['controllers'][0]; print(c['flash'], c['firmware'], c['srl'], 'lock' in c)"
  {'chunks': [8192, 8192, 4616], 'images': 1} FH 4.10.00.027 30 False
  $ vk_fw_tool check 0 fw.img | head -2
  new firmware: FH 4.10.00.027
  current firmware: FH 4.10.00.027

A checksum error in both passes fails; an image that does not match its own
header, or an empty file, never reaches the controller:

  $ vk_fw_tool download 1 fw.img
  error:  Binary image checksum error detected
  [1]
  $ "${PYTHON:-python3}" -c "import json; c = json.load(open('root/scenario.json'))['controllers'][1]; print(c['flash'], 'lock' in c)"
  {'chunks': [8192, 8192, 4616], 'images': 0} False
  $ vk_fw_tool download 0 cut.img
  error: (0x0B:0x0066): Invalid firmware image size.
  [1]
  $ : > empty.img
  $ for f in empty.img pipe.img dir.img; do vk_fw_tool download 0 $f; done
  error: (none recorded)
  error: (none recorded)
  error: (none recorded)
  [1]

Tarsis controllers have no image check:

  $ vk_fw_tool check 2 fw.img
  error: (0x0B:0x0002): Feature not supported
  [1]
