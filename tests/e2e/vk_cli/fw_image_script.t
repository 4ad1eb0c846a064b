scripts/fw_image.py writes firmware images the emulated controllers take:
by default one for /c0 of the default machine that the driver and the
library both run, with --family one for another family's controller.

  $ export VK_EMU_ROOT="$PWD/root"
  $ fw_image() { "${PYTHON:-python3}" "$TESTDIR/../../../scripts/fw_image.py" "$@"; }
  $ vk_cli-emu show > /dev/null
  $ fw_image root/tmp/fw.img
  $ echo n | vk_cli-emu /c0 update fw=/tmp/fw.img | sed -n '/^New-Firmware/,/^Recommendation/p'
  New-Firmware        Current-Firmware    Current-Driver      Current-API 
  ------------------------------------------------------------------------
  4.10.00.026         4.06.00.024         2.26.08.006         2.06.01.006       
  
  Both API and Driver are compatible with the new firmware.
  Recommendation: proceed to update.
  $ echo y | vk_cli-emu /c0 update fw=/tmp/fw.img | tail -3
  Do you want to continue ? Y|N [N]: Downloading the firmware from file /tmp/fw.img ... Done. 
  The new image will take effect after reboot.
  
  $ vk_cli-emu /c0 show firmware
  /c0 Firmware Version = 4.10.00.026
  

The controller takes any bytes as the version, UTF-8 or not, and reports
them back as they were (the program shows what it cannot print as ?);
the scenario keeps each byte that is no UTF-8 as
\xHH and a backslash as \\, so that a version that reads \xB7 is told
from one that holds the byte. --version writes them the same way:

  $ fw_image root/tmp/fw.img --version '4.\xB7\xe9.00.026'
  $ od -An -tx1 -j48 -N16 root/tmp/fw.img
   34 2e b7 e9 2e 30 30 2e 30 32 36 00 00 00 00 00
  $ echo y | vk_cli-emu /c0 update fw=/tmp/fw.img | tail -3
  Do you want to continue ? Y|N [N]: Downloading the firmware from file /tmp/fw.img ... Done. 
  The new image will take effect after reboot.
  
  $ vk_cli-emu /c0 show firmware
  /c0 Firmware Version = 4.??.00.026
  
  $ grep -o '"firmware": "4[^"]*"' root/scenario.json
  "firmware": "4.\\xB7\\xE9.00.026"
  $ fw_image root/tmp/fw.img --version '4.\\xB7\\\\'
  $ od -An -tx1 -j48 -N9 root/tmp/fw.img
   34 2e 5c 78 42 37 5c 5c 00
  $ echo y | vk_cli-emu /c0 update fw=/tmp/fw.img | tail -3 | head -1
  Do you want to continue ? Y|N [N]: Downloading the firmware from file /tmp/fw.img ... Done. 
  $ vk_cli-emu /c0 show firmware
  /c0 Firmware Version = 4.\xB7\\
  
  $ grep -o '"firmware": "4[^"]*"' root/scenario.json
  "firmware": "4.\\\\xB7\\\\\\\\"

Another family's image, its version and SRL given; the architecture keeps it
off a controller of another family:

  $ fw_image root/tmp/fw7.img --family 7 --srl 27 --version "FE 7.20.00.001"
  $ vk_cli-emu /c1 update fw=/tmp/fw7.img force | tail -3
  Downloading the firmware from file /tmp/fw7.img ... Done. 
  The new image will take effect after reboot.
  
  $ vk_cli-emu /c1 show firmware
  /c1 Firmware Version = FE 7.20.00.001
  
  $ vk_cli-emu /c0 update fw=/tmp/fw7.img force 2>&1 | grep '^('
  (0x0B:0x0068): Incompatible firmware architecture.

The SRLs its help names, at their edges: 29 is the library's last, 30 the
driver's alone, 23 neither's, and from 36 the examination fails:

  $ for srl in 23 24 29 30 35 36 37; do
  >   fw_image root/tmp/srl.img --srl $srl
  >   echo "$srl: $(echo n | vk_cli-emu /c0 update fw=/tmp/srl.img 2>&1 |
  >     grep -E 'compatible with the new|Feature')"
  > done
  23: Neither management tools nor drive are compatible with the new firmware.
  24: Both API and Driver are compatible with the new firmware.
  29: Both API and Driver are compatible with the new firmware.
  30: Current management tools are not compatible with the new firmware.
  35: Current management tools are not compatible with the new firmware.
  36: (0x0B:0x0002): Feature not supported
  37: (0x0B:0x0002): Feature not supported

What the header cannot hold is refused, and so is a family no command updates:

  $ fw_image x.img --family 9 2>&1 | tail -1
  fw_image.py: error: argument --family: invalid choice: 9 (choose from 4, 6, 7, 8)

  $ fw_image x.img --version "a version of 17 c" 2>&1 | tail -1
  fw_image.py: error: --version must be at most 16 bytes
  $ fw_image x.img --version '\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7' 2>&1 | tail -1
  fw_image.py: error: --version must be at most 16 bytes
  $ fw_image x.img --version 'a\x00b' 2>&1 | tail -1
  fw_image.py: error: --version cannot hold the byte 00: the version would end there
  $ fw_image x.img --version '4.10\x00' 2>&1 | tail -1
  fw_image.py: error: --version cannot hold the byte 00: the version would end there
  $ fw_image x.img --size 63 2>&1 | tail -1
  fw_image.py: error: --size must be 64 (the header) to 1073741824
  $ test -e x.img || echo "no image"
  no image
