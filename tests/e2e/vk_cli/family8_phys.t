A family-8 controller reaches its drives through phys. A scenario that names
no phys gets one per port, each drive on the phy of its port, so the
shortest scenario lists every drive.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ echo '{"controllers": [{"host": 0, "family": 8, "drives": [{"port": 0}, {"port": 1}]}]}' > root/scenario.json
  $ vk_cli-emu /c0 show
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  
  VPort Status         Unit Size      Type  Phy Encl-Slot    Model
  ------------------------------------------------------------------------------
  p0    OK             -    931.51 GB SATA  0   -            VKD-1000
  p1    OK             -    931.51 GB SATA  1   -            VKD-1000
  

A drive on no phy ("phy": 255) is still there to be described, for the
program's error path.

  $ echo '{"controllers": [{"host": 0, "family": 8, "drives": [{"port": 0}, {"port": 1, "phy": 255}]}]}' > root/scenario.json
  $ vk_cli-emu /c0 show
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  
  VPort Status         Unit Size      Type  Phy Encl-Slot    Model
  ------------------------------------------------------------------------------
  p0    OK             -    931.51 GB SATA  0   -            VKD-1000
  p1    OK             -    931.51 GB SATA  
  (0x0B:0x0065): Port is not connected to a drive slot
  
  
  [1]
