Firmware update on the newer controller families: the library compares the
image with the controller, the driver and itself, the versions are shown
side by side with a recommendation and the user confirms; with force the
image is only checked and downloaded at once. Every download is logged. The
images are built here: a 64-byte header (size at 4, architecture at 12, SRL
A and B at 24 and 26, magic 0xBADDECAF at 28, version text at 48) and a body.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"host": {"time": 1231423407},
  >  "controllers": [
  >   {"host": 0, "family": 8, "firmware": "FH 4.08.00.004"},
  >   {"host": 1, "family": 7, "firmware": "FE 3.08.00.016"}]}
  > JSON
  $ cat > mkimage.py <<'EOF'
  > import struct, sys
  > def image(name, size, arch, srl_a, srl_b, version="FH 4.10.00.027"):
  >     size, arch, srl_a, srl_b = map(int, (size, arch, srl_a, srl_b))
  >     head = struct.pack("<HHIIIHHHHHHI16s16s", 0, 0, size, 0, arch, 0, 0, 1, 6,
  >                        srl_a, srl_b, 0xBADDECAF, b"", version.encode())
  >     body = bytes((i * 7) & 0xFF for i in range(size))
  >     open(name, "wb").write((head + body)[:size])
  > # Several images in one run, their arguments apart by "--".
  > words = sys.argv[1:]
  > while words:
  >     one = words[:words.index("--")] if "--" in words else words
  >     words = words[len(one) + 1:]
  >     image(*one)
  > EOF
  $ "${PYTHON:-python3}" mkimage.py fw.img 21000 8 30 26 -- fw7.img 21000 7 30 26 "FE 3.10.00.020"
  $ chunks() {
  >   "${PYTHON:-python3}" -c "import json; c = json.load(open('root/scenario.json'))['controllers'][$1]; f = c.get('flash', {}); print('chunks', f.get('chunks', []), 'images', f.get('images', 0), c['firmware'])"
  > }

Without force: the warning, the check, the version table and the verdict,
then the question. An empty answer is a no: nothing reaches the flash and
nothing is logged.

  $ vk_cli-emu /c0 update fw=fw.img < /dev/null
  
  Warning: Updating the firmware can render the device driver and/or
  management tools incompatible. Before you update the firmware,
  it is recommended that you:
  
  1) Back up your data.
  
  2) Make sure you have a copy of the current firmware image so that
  you can roll back, if necessary.
  
  3) Close all applications.
  
  Examining compatibility data from firmware image and /c0 ... Done.
  
  New-Firmware        Current-Firmware    Current-Driver      Current-API 
  ------------------------------------------------------------------------
  FH 4.10.00.027      FH 4.08.00.004      2.26.08.006         2.06.01.006       
  
  Both API and Driver are compatible with the new firmware.
  Recommendation: proceed to update.
  
  Given the above recommendation...
  Do you want to continue ? Y|N [N]: The command is aborted.
  
  $ chunks 0
  chunks [] images 0 FH 4.08.00.004
  $ test -e root/var/log/vk_mgmt.log || echo "no management log"
  no management log

Yes downloads:

  $ echo y | vk_cli-emu /c0 update fw=fw.img | tail -4
  Given the above recommendation...
  Do you want to continue ? Y|N [N]: Downloading the firmware from file fw.img ... Done. 
  The new image will take effect after reboot.
  
  $ chunks 0
  chunks [8192, 8192, 4616] images 1 FH 4.10.00.027

With force: no warning, no table, no question:

  $ vk_cli-emu /c1 update fw=fw7.img force
  
  Examining compatibility data from firmware image and /c1 ... Done.
  Downloading the firmware from file fw7.img ... Done. 
  The new image will take effect after reboot.
  
  $ chunks 1
  chunks [8192, 8192, 4616] images 1 FE 3.10.00.020
  $ cat root/var/log/vk_mgmt.log
  Thu Jan  8 14:03:27 2009 CLI [Download firmware(controller=0, filename=fw.img): Success]
  Thu Jan  8 14:03:27 2009 CLI [Download firmware(controller=1, filename=fw7.img): Success]

A version text longer than its column is cut to the column less one and a
blank (here a driver with a long version text). The verdicts when the
library or the driver cannot run the new firmware (this driver runs firmware
of SRL 31 to 35, the library 24 to 29); the update may still go ahead, the
user decides:

  $ "${PYTHON:-python3}" - <<'PY'
  > import json
  > d = json.load(open('root/scenario.json'))
  > d['drivers'] = [{"prefix": "vka", "version": "2.26.08.006-debug-build", "srl_low": 31, "srl_high": 35}]
  > json.dump(d, open('root/scenario.json', 'w'))
  > PY
  $ "${PYTHON:-python3}" mkimage.py v26.img 5000 7 26 26 "FE 3.10.00.026" -- \
  >   v37.img 5000 7 37 37 "FE 3.10.00.037" -- v20.img 5000 7 20 20 "FE 3.10.00.020"
  $ for s in 26 37 20; do
  >   echo n | vk_cli-emu /c1 update fw=v$s.img | sed -n '/^New-Firmware/,/^Do you/p'
  > done
  New-Firmware        Current-Firmware    Current-Driver      Current-API 
  ------------------------------------------------------------------------
  FE 3.10.00.026      FE 3.10.00.020      2.26.08.006-debug-b 2.06.01.006       
  
  Current driver is not compatible with the new firmware.  
  Recommendation: Update driver and then update the firmware.
  
  Given the above recommendation...
  Do you want to continue ? Y|N [N]: The command is aborted.
  New-Firmware        Current-Firmware    Current-Driver      Current-API 
  ------------------------------------------------------------------------
  FE 3.10.00.037      FE 3.10.00.020      2.26.08.006-debug-b 2.06.01.006       
  
  Current management tools are not compatible with the new firmware.
  Recommendation: Update tools and then update the firmware.
  
  Given the above recommendation...
  Do you want to continue ? Y|N [N]: The command is aborted.
  New-Firmware        Current-Firmware    Current-Driver      Current-API 
  ------------------------------------------------------------------------
  FE 3.10.00.020      FE 3.10.00.020      2.26.08.006-debug-b 2.06.01.006       
  
  Neither management tools nor drive are compatible with the new firmware.
  Recommendation: Update tools and driver and then update the firmware.
  
  Given the above recommendation...
  Do you want to continue ? Y|N [N]: The command is aborted.
  $ chunks 1
  chunks [8192, 8192, 4616] images 1 FE 3.10.00.020

A check that fails ends the command with the library's error, before any
download, with force as without:

  $ vk_cli-emu /c0 update fw=missing.img force
  
  Examining compatibility data from firmware image and /c0 ... Failed.
  (0x09:0x0002): No such file or directory
  
  
  [1]
  $ vk_cli-emu /c0 update fw=fw7.img force
  
  Examining compatibility data from firmware image and /c0 ... Failed.
  (0x0B:0x0068): Incompatible firmware architecture.
  
  
  [1]
  $ "${PYTHON:-python3}" mkimage.py cut.img 100 8 30 26
  $ truncate -s 90 cut.img
  $ vk_cli-emu /c0 update fw=cut.img 2>&1 | tail -5
  
  Examining compatibility data from firmware image and /c0 ... Failed.
  (0x0B:0x0066): Invalid firmware image size.
  
  
  $ chunks 0
  chunks [8192, 8192, 4616] images 1 FH 4.10.00.027

A file name is kept whole. One too long for the compatibility record (227
characters or more) is refused before anything is printed:

  $ vk_cli-emu /c0 update fw=$(printf 'a%.0s' $(seq 227)) force
  Error: (CLI:095) Invalid image filename or update command syntax.
  
  
  [1]
  $ vk_cli-emu /c0 update fw=$(printf 'a%.0s' $(seq 226)) force 2>&1 | tail -3
  (0x09:0x0002): No such file or directory
  
  
