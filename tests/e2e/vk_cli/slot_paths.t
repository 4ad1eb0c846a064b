The drive table names a drive's enclosure slot sltK; that path, copied from
the table, reaches the same slot as slotK.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 7,
  >    "drives": [{"port": 0, "interface": "sata-enclosure"}],
  >    "enclosures": [{"position": 0, "slots": [{}, {"port": 0}]}]},
  >   {"host": 1, "family": 8,
  >    "drives": [{"port": 0, "interface": "sas-enclosure"},
  >               {"port": 1, "interface": "sata-enclosure"}],
  >    "enclosures": [{"position": 0, "slots": [{"port": 0}, {"port": 1}, {}]}]}]}
  > JSON

Family 8 names the slot under its controller:

  $ vk_cli-emu /c1 show drivestatus
  
  VPort Status         Unit Size      Type  Phy Encl-Slot    Model
  ------------------------------------------------------------------------------
  p0    OK             -    931.51 GB SAS   -   /c1/e0/slt0  VKD-1000
  p1    OK             -    931.51 GB SATA  -   /c1/e0/slt1  VKD-1000
  
  $ vk_cli-emu /c1/e0/slt1 show
  
  Slot      Status          (V)Port       Identify
  --------------------------------------------------
  slot1     OK              /c1/p1        Off           
  
  $ vk_cli-emu /c1/e0/slt1 set identify=on
  Setting Slot Identify on /c1/e0/slot1 to [on] ... Done.
  
  
  $ vk_cli-emu /c1/e0/slot1 show identify
  /c1/e0/slot1 Identify status = On
  
  $ vk_cli-emu /c1/e0/slt2 show identify
  /c1/e0/slot2 Identify status = Off
  
  $ vk_cli-emu /c1/e0/slt3 show
  Error: (CLI:113) Specified enclosure slot does not exist.
  
  
  [1]

The older families name it under the enclosure alone:

  $ vk_cli-emu /c0 show drivestatus
  
  VPort Status         Unit Size      Type  Phy Encl-Slot    Model
  ------------------------------------------------------------------------------
  p0    OK             -    931.51 GB SATA  -   /e0/slt1     VKD-1000
  
  $ vk_cli-emu /e0/slt1 show
  
  Slot      Status          (V)Port       Identify
  --------------------------------------------------
  slot1     OK              /c0/p0        Off           
  

The focus takes it too:

  $ printf 'focus /c1/e0/slt0\nshow\n' | vk_cli-emu | grep slot0
  slot0     OK              /c1/p0        Off           
