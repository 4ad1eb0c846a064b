A controller that refuses the read of its drive status array: the read has
no answer, so no command takes it for "no drive on the port". Each command
fails with the read's error (the drive table with each of the four ports'
rows cut after its name, the error after it); none prints an empty drive
table, NOT-PRESENT, "[none]" or "Port empty", and nothing is scanned or
removed.

  $ export VK_EMU_ROOT="$PWD/root"
  $ cat > refused.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "ports": 4, "drives": [{"port": 0}, {"port": 1}],
  >   "faults": [{"type": "param", "table": 2, "id": 3, "op": "get"}]}]}
  > JSON
  $ for c in "/c0 show" "/c0 show drivestatus" "/c0/p0 show" "/c0 rescan" "/c0/p0 remove quiet"; do
  >   rm -rf root; mkdir root; cp refused.json root/scenario.json
  >   echo "== $c"; vk_cli-emu $c 2>&1 | grep -v '^$'; echo "status ${PIPESTATUS[0]}"
  > done
  == /c0 show
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  VPort Status         Unit Size      Type  Phy Encl-Slot    Model
  ------------------------------------------------------------------------------
  p0    
   Parameter index does not exist
  p1    
   Parameter index does not exist
  p2    
   Parameter index does not exist
  p3    
   Parameter index does not exist
  status 1
  == /c0 show drivestatus
  VPort Status         Unit Size      Type  Phy Encl-Slot    Model
  ------------------------------------------------------------------------------
  p0    
   Parameter index does not exist
  p1    
   Parameter index does not exist
  p2    
   Parameter index does not exist
  p3    
   Parameter index does not exist
  status 1
  == /c0/p0 show
  VPort Status         Unit Size      Type  Phy Encl-Slot    Model
  ------------------------------------------------------------------------------
  p0    
   Parameter index does not exist
  status 1
  == /c0 rescan
  Rescanning controller /c0 for units and drives ...Failed.
   Parameter index does not exist
  status 1
  == /c0/p0 remove quiet
  Removing port /c0/p0 ... Failed.
   Parameter index does not exist
  status 1
  $ grep -c '"faults"' root/scenario.json
  1
