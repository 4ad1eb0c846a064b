The enclosure of a family 8 controller belongs to it: it is /c0/e0, not a
top-level /eK, and the summary after the controller list has its own
header with an alarm column.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [
  >   { "host": 0, "family": 8, "srl": 36, "ports": 8,
  >     "drives": [ { "port": 0 }, { "port": 1 }, { "port": 2 } ],
  >     "enclosures": [
  >       { "position": 0, "vendor": "VKSES", "product": "EB-2400", "revision": "0300",
  >         "slots": [ { "port": 0 }, { "port": 1 }, {}, { "port": 2 } ],
  >         "supplies": [ {} ], "fans": [ { "rpm": 4000, "speed_code": 1 } ],
  >         "sensors": [ { "celsius": 35 } ], "alarms": [ {} ] } ] } ] }
  > JSON

  $ vk_cli-emu show | sed -n '/^Enclosure/,$p'
  Enclosure     Slots  Drives  Fans  TSUnits  PSUnits  Alarms   
  --------------------------------------------------------------
  /c0/e0        4      3       1     1        1        1        
  
  $ vk_cli-emu /c0/e0 show
  
  Encl        Status      
  -----------------------------
  /c0/e0      OK              
  
                                      ---Speed--- 
  Fan         Status          State   Step   RPM     Identify
  ------------------------------------------------------------
  fan0        OK              ON      1      4000    N/A     
  
  TempSensor    Status         Temperature     Identify 
  --------------------------------------------------------
  temp0         OK             35C(95F)        N/A             
  
  PowerSupply  Status         State  Voltage        Current        Identify
  ---------------------------------------------------------------------------
  pwrs0        OK             on     OK             OK             N/A     
  
  Slot      Status          (V)Port       Identify
  --------------------------------------------------
  slot0     OK              /c0/p0        Off           
  slot1     OK              /c0/p1        Off           
  slot2     NO-DEVICE       -             Off           
  slot3     OK              /c0/p2        Off           
  
  Alarm     Status          State     Audibility
  ------------------------------------------------
  alm0      OK              OFF       UNMUTE       
  
  $ vk_cli-emu /e0 show
  Error: (CLI:112) Specified enclosure does not exist.
  
  
  [1]
  $ vk_cli-emu /c0/e0/slot3 set identify=on
  Setting Slot Identify on /c0/e0/slot3 to [on] ... Done.
  
  
  $ vk_cli-emu /c0/e0/slot3 show identify
  /c0/e0/slot3 Identify status = On
  
  $ vk_cli-emu /c0/e9 show
  Error: (CLI:112) Specified enclosure does not exist.
  
  
  [1]
