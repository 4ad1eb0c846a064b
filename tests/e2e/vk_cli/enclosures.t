Enclosures of the family 7 and 6 controllers: the top-level /eK, numbered
across those controllers in the order of the controller list, with their
slots, fans, temperature sensors, power supplies and alarms below them.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {
  >   "controllers": [
  >     { "host": 0, "family": 7, "srl": 36, "ports": 4,
  >       "drives": [ { "port": 0 }, { "port": 1 }, { "port": 2 } ],
  >       "enclosures": [
  >         { "position": 0, "vendor": "VKSES", "product": "EB-1600", "revision": "0210",
  >           "help": "EB-1600: three drive slots, two fans.",
  >           "slots": [ { "port": 0 }, { "port": 1 }, {} ],
  >           "supplies": [ {}, { "faults": 2 }, { "on": false } ],
  >           "fans": [ { "rpm": 5280, "speed_code": 2 }, { "fail": true, "rpm": 900 } ],
  >           "sensors": [ { "celsius": 40 }, { "celsius": 52, "limits": 4 },
  >                        { "state": "not-installed" } ],
  >           "alarms": [ {} ] },
  >         { "position": 1, "vendor": "ACME", "product": "Shelf 2", "revision": "0100",
  >           "slots": [ {}, { "port": 2 } ], "fans": [ {} ], "supplies": [ {} ],
  >           "sensors": [ { "celsius": 30 } ], "alarms": [ { "tone": 2 } ] } ] },
  >     { "host": 1, "family": 6, "srl": 36, "ports": 4,
  >       "drives": [ { "port": 0 } ],
  >       "enclosures": [
  >         { "position": 0, "protocol": "saf-te", "fans": [ {} ], "supplies": [ {} ],
  >           "slots": [ { "port": 0 }, {} ], "sensors": [ { "celsius": 27 } ],
  >           "alarms": [ {} ] } ] }
  >   ]
  > }
  > JSON

The top-level show ends with the enclosure summary.

  $ vk_cli-emu show | sed -n '/^Encls/,$p'
  Encls         Slots  Drives  Fans  TSUnits  PSUnits  
  -----------------------------------------------------
  e0            3      2       2     3        3        
  e1            2      1       1     1        1        
  e2            2      1       1     1        1        
  

An SES enclosure: its status, then the fan, temperature sensor, power
supply, slot and alarm tables; with "all" its identity first.

  $ vk_cli-emu /e0 show
  
  Encl        Status      
  -----------------------------
  /c0         OK              
  
                                      ---Speed--- 
  Fan         Status          State   Step   RPM     Identify
  ------------------------------------------------------------
  fan0        OK              ON      2      5280    N/A     
  fan1        FAIL            -       3      900     N/A     
  
  TempSensor    Status         Temperature     Identify 
  --------------------------------------------------------
  temp0         OK             40C(104F)       N/A             
  temp1         OVER-WARNING   52C(125F)       N/A             
  temp2         NOT-INSTALLED  -               N/A             
  
  PowerSupply  Status         State  Voltage        Current        Identify
  ---------------------------------------------------------------------------
  pwrs0        OK             on     OK             OK             N/A     
  pwrs1        OK             on     UNDER-VOLTAGE  OK             N/A     
  pwrs2        OFF            off    -              -              N/A     
  
  Slot      Status          (V)Port       Identify
  --------------------------------------------------
  slot0     OK              /c0/p0        Off           
  slot1     OK              /c0/p1        Off           
  slot2     NO-DEVICE       -             Off           
  
  Alarm     Status          State     Audibility
  ------------------------------------------------
  alm0      OK              OFF       UNMUTE       
  
  $ vk_cli-emu /e1 show all
  /c0/e1 Vendor = ACME    
  /c0/e1 Product ID = Shelf 2         
  /c0/e1 Product Revision = 0100
  
  Encl        Status      
  -----------------------------
  /c0         ALARM-ACTIVATED 
  
                                      ---Speed--- 
  Fan         Status          State   Step   RPM     Identify
  ------------------------------------------------------------
  fan0        OK              ON      3      3000    N/A     
  
  TempSensor    Status         Temperature     Identify 
  --------------------------------------------------------
  temp0         OK             30C(86F)        N/A             
  
  PowerSupply  Status         State  Voltage        Current        Identify
  ---------------------------------------------------------------------------
  pwrs0        OK             on     OK             OK             N/A     
  
  Slot      Status          (V)Port       Identify
  --------------------------------------------------
  slot0     NO-DEVICE       -             Off           
  slot1     OK              /c0/p2        Off           
  
  Alarm     Status          State     Audibility
  ------------------------------------------------
  alm0      ACTIVATED       ON        UNMUTE       
  

A SAF-TE enclosure: no power supply or alarm table, and none of the SES
words.

  $ vk_cli-emu /e2 show
  
  Encl    Status      Controller
  ---------------------------------
  e2      OK          /c1
  
  Fan       Status          
  ------------------------
  fan0      OK              
  
  TempSensor       Temperature 
  ------------------------------
  temp0            27C(80F)   
  
  Slot      Status          (V)Port       Identify
  --------------------------------------------------
  slot0     OK              /c1/p0        Off           
  slot1     NO-DEVICE       -             Off           
  
  $ vk_cli-emu /e2 show protocol controllers
  /e2 Protocol = SAF-TE
  /e2 connects to controller /c1
  
  $ vk_cli-emu /e2 show pwrs
  Error: (CLI:117) Invalid enclosure show command.
  
  
  [1]

The enclosures of a family-6 controller have a help page of their own.

  $ vk_cli-emu /e2 help
  
    /ex show                                      (CorvikSX/SE only)    
    /ex show Attribute [Attribute]               where Attribute is:
             controllers|protocol|fans|slots|temp
    /ex show all       where all means Attributes and configurations.
  
  

The help text of an enclosure that has one, and of one that has none:

  $ vk_cli-emu /e0 show diag
  /e0 Diagnostic Help Text = 
  EB-1600: three drive slots, two fans.
  $ vk_cli-emu /e1 show diag
  There is no enclosure help text for /e1 or the help text is not available.
  

Elements one by one.

  $ vk_cli-emu /e0/slot2 show
  
  Slot      Status          (V)Port       Identify
  --------------------------------------------------
  slot2     NO-DEVICE       -             Off           
  
  $ vk_cli-emu /e0/fan1 show
  
                                      ---Speed--- 
  Fan         Status          State   Step   RPM     Identify
  ------------------------------------------------------------
  fan1        FAIL            -       3      900     N/A     
  
  $ vk_cli-emu /e0/temp1 show
  
  TempSensor    Status         Temperature     Identify 
  --------------------------------------------------------
  temp1         OVER-WARNING   52C(125F)       N/A             
  
  $ vk_cli-emu /e0/pwrs1 show
  
  PowerSupply  Status         State  Voltage        Current        Identify
  ---------------------------------------------------------------------------
  pwrs1        OK             on     UNDER-VOLTAGE  OK             N/A     
  
  $ vk_cli-emu /e1/alm0 show
  
  Alarm     Status          State     Audibility
  ------------------------------------------------
  alm0      ACTIVATED       ON        UNMUTE       
  

A SAF-TE alarm has no state or audibility of its own to read: the
controller answers those reads "Feature not supported", and the row shows
"-" for them.

  $ vk_cli-emu /e2/alm0 show
  
  Alarm     Status          State     Audibility
  ------------------------------------------------
  alm0      ACTIVATED       -         -            
  
  $ vk_cli-emu /e2/temp0 show
  
  TempSensor       Temperature 
  ------------------------------
  temp0            27C(80F)   
  

Turning a slot's identify on: the next process reads it back.

  $ vk_cli-emu /e0/slot1 set identify=on
  Setting Slot Identify on /c0/e0/slot1 to [on] ... Done.
  
  
  $ vk_cli-emu /e0/slot1 show identify
  /c0/e0/slot1 Identify status = On
  
  $ vk_cli-emu /e2/slot0 set identify=on
  Setting Slot Identify on /c1/e2/slot0 to [on] ... Done.
  
  
  $ vk_cli-emu /e2/slot0 show
  
  Slot      Status          (V)Port       Identify
  --------------------------------------------------
  slot0     OK              /c1/p0        On            
  

Silencing a sounding alarm, and the alarm settings it refuses.

  $ vk_cli-emu /e1 show attribute
  
  Encl        Status      
  -----------------------------
  /c0         ALARM-ACTIVATED 
  
  $ vk_cli-emu /e1/alm0 set alarm=mute
  Setting alarm audibility of /c0/e1/alm0 to [mute] ... Done.
  
  $ vk_cli-emu /e1/alm0 show
  
  Alarm     Status          State     Audibility
  ------------------------------------------------
  alm0      ACTIVATED       ON        MUTE         
  
  $ vk_cli-emu /e1/alm0 set alarm=on tone=5
  Error: (CLI:156) Invalid alarm state change request.
  
  
  [1]
  $ vk_cli-emu /e1/alm0 set alarm=on volume=3
  Error: (CLI:155) Invalid enclosure alarm command.
  
  
  [1]
  $ vk_cli-emu /e1/alm0 set alarm=mute now
  Error: (CLI:155) Invalid enclosure alarm command.
  
  
  [1]

The fan speed: out of range, even far beyond 32 bits, gives the range
notice; a step in range is refused by the enclosure.

  $ vk_cli-emu /e0/fan0 set speed=99999999999
   Fan speed must be in range of {0..7}
  
  $ vk_cli-emu /e0/fan0 set speed=3
  Setting of fan speed not supported.
  

Names are exact; an enclosure has no doors.

  $ vk_cli-emu /e0/slot02 show
  Error: (CLI:113) Specified enclosure slot does not exist.
  
  
  [1]
  $ vk_cli-emu /e0/door0 show
  Error: (CLI:111) Device not found.
  
  
  [1]
  $ vk_cli-emu /e3 show
  Error: (CLI:112) Specified enclosure does not exist.
  
  
  [1]

An enclosure whose configuration cannot be read (its SES page comes back
under another code): the lists it cannot get are reported by every command,
the error of the page goes to standard error, and the other enclosures are
still served under their own numbers (a command that does not cover the
broken enclosure ends by its own result). The enclosure itself answers with
that error, not as one that does not exist.

  $ export VK_EMU_ROOT="$PWD/broken"
  $ mkdir -p broken
  $ cat > broken/scenario.json <<'JSON'
  > {
  >   "controllers": [
  >     { "host": 0, "family": 7, "srl": 36, "ports": 4,
  >       "enclosures": [ { "position": 0, "page_code": { "1": 9 }, "slots": [ {} ] } ] },
  >     { "host": 1, "family": 6, "srl": 36, "ports": 4,
  >       "enclosures": [ { "position": 0, "protocol": "saf-te", "slots": [ {} ] } ] }
  >   ]
  > }
  > JSON
  $ vk_cli-emu /e1 show controllers
  Error: Cannot get fan ID list from API
  Error: Cannot get slot ID list from API
  Error: Cannot get power supply ID list from API
  Error: Cannot get temp sensor ID list from API
  (0x0B:0x007E): Return data error, is not a requested page code
  
  /e1 connects to controller /c1
  
  $ vk_cli-emu /e0 show
  Error: Cannot get fan ID list from API
  Error: Cannot get slot ID list from API
  Error: Cannot get power supply ID list from API
  Error: Cannot get temp sensor ID list from API
  (0x0B:0x007E): Return data error, is not a requested page code
  
  (0x0B:0x007E): Return data error, is not a requested page code
  
  
  [1]
