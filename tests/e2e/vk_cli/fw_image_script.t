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

What the header cannot hold is refused:

  $ fw_image x.img --version "a version of 17 c" 2>&1 | tail -1
  fw_image.py: error: --version must be at most 16 ASCII characters
  $ fw_image x.img --size 63 2>&1 | tail -1
  fw_image.py: error: --size must be 64 (the header) to 1073741824
  $ test -e x.img || echo "no image"
  no image
