Enclosure reads that fail: what could be read is shown, and what could not
be read ends the command with its error, never as an element that is not
there or a column of "-".

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root

An SES enclosure in two parts (LUNs 0 and 1), each with a slot, a fan and a
temperature sensor. The pass-throughs of a command start with the INQUIRYs
of LUNs 0, 1 and 2 (nothing there) and the configuration pages of LUNs 0
and 1; `lun1` makes the controller refuse the fifth, LUN 1's page:

  $ cat > parts.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}],
  >   "enclosures": [{"position": 0, "vendor": "ACME", "product": "Shelf 2",
  >     "subenclosures": [
  >       {"slots": [{"port": 0}], "fans": [{"rpm": 5280, "speed_code": 2}],
  >        "sensors": [{"celsius": 30}]},
  >       {"slots": [{"port": 1}], "fans": [{"rpm": 4800, "speed_code": 2}],
  >        "sensors": [{"celsius": 35}]}]}]}]}
  > JSON
  $ fault() { sed "s/\"host\": 0,/\"host\": 0, \"faults\": [$2],/" "$1" > root/scenario.json; }
  $ lun1() { fault parts.json '{"type": "firmware_error", "opcode": 16, "skip": 4, "count": 1}'; }
  $ cp parts.json root/scenario.json
  $ vk_cli-emu /e0 show all
  /c0/e0 Vendor = ACME    
  /c0/e0 Product ID = Shelf 2         
  /c0/e0 Product Revision = 0100
  
  Encl        Status      
  -----------------------------
  /c0         OK              
  
                                      ---Speed--- 
  Fan         Status          State   Step   RPM     Identify
  ------------------------------------------------------------
  fan0        OK              ON      2      5280    N/A     
  fan1        OK              ON      2      4800    N/A     
  
  TempSensor    Status         Temperature     Identify 
  --------------------------------------------------------
  temp0         OK             30C(86F)        N/A             
  temp1         OK             35C(95F)        N/A             
  
  Slot      Status          (V)Port       Identify
  --------------------------------------------------
  slot0     OK              /c0/p0        Off           
  slot1     OK              /c0/p1        Off           
  

The identity and the elements of LUN 0 are shown; the report ends with the
error of LUN 1's page:

  $ lun1; vk_cli-emu /e0 show all
  /c0/e0 Vendor = ACME    
  /c0/e0 Product ID = Shelf 2         
  /c0/e0 Product Revision = 0100
  
  Encl        Status      
  -----------------------------
  /c0         UNKNOWN         
  
                                      ---Speed--- 
  Fan         Status          State   Step   RPM     Identify
  ------------------------------------------------------------
  fan0        OK              ON      2      5280    N/A     
  
  TempSensor    Status         Temperature     Identify 
  --------------------------------------------------------
  temp0         OK             30C(86F)        N/A             
  
  Slot      Status          (V)Port       Identify
  --------------------------------------------------
  slot0     OK              /c0/p0        Off           
   SGL size does not match command
  
  
  [1]
  $ lun1; vk_cli-emu /e0 show fans controllers
  
                                      ---Speed--- 
  Fan         Status          State   Step   RPM     Identify
  ------------------------------------------------------------
  fan0        OK              ON      2      5280    N/A     
   SGL size does not match command
  
  
  [1]
  $ lun1; vk_cli-emu /e0/fan0 show
  
                                      ---Speed--- 
  Fan         Status          State   Step   RPM     Identify
  ------------------------------------------------------------
  fan0        OK              ON      2      5280    N/A     
  
  $ lun1; vk_cli-emu /e0/fan1 show
   SGL size does not match command
  
  
  [1]
  $ lun1; vk_cli-emu show > out 2> err; echo $?; sed -n '/^Encls/,$p' out; cat err
  1
  Encls         Slots  Drives  Fans  TSUnits  PSUnits  
  -----------------------------------------------------
  e0            1      1       1     1        0        
  
   SGL size does not match command
  

A SAF-TE enclosure is found without the LUN modes, which only SES
enclosures need; a controller that cannot read them still lists it:

  $ cat > safte.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 6, "drives": [{"port": 0}],
  >   "enclosures": [{"position": 0, "protocol": "saf-te", "fans": [{}],
  >                   "slots": [{"port": 0}]}]}]}
  > JSON
  $ fault safte.json '{"type": "param", "table": 8, "id": 4, "op": "get"}'
  $ vk_cli-emu show > out; echo $?; sed -n '/^Encls/,$p' out
  0
  Encls         Slots  Drives  Fans  TSUnits  PSUnits  
  -----------------------------------------------------
  e0            1      1       1     0        0        
  

An element's row needs the enclosure's status page. When the controller
refuses that read, the row ends after its name, and the error follows; the
table's header stands above it. On a family-7 controller
the pass-throughs are the INQUIRY and the configuration page, then the
status page; on a family-8 controller the same:

  $ cat > shelf.json <<'JSON'
  > {"controllers": [{"host": 0, "family": FAMILY, "drives": [{"port": 0}],
  >   "enclosures": [{"position": 0, "slots": [{"port": 0}],
  >     "fans": [{"rpm": 5280, "speed_code": 2}], "sensors": [{"celsius": 30}],
  >     "supplies": [{}], "alarms": [{}]}]}]}
  > JSON
  $ sed s/FAMILY/7/ shelf.json > shelf7.json; sed s/FAMILY/8/ shelf.json > shelf8.json
  $ status() { fault "$1" '{"type": "firmware_error", "opcode": 16, "skip": 2, "count": 1}'; }
  $ for element in fan0 alm0 temp0 slot0 pwrs0; do
  >   status shelf7.json; vk_cli-emu /e0/$element show; echo "[$?]"
  > done
  
                                      ---Speed--- 
  Fan         Status          State   Step   RPM     Identify
  ------------------------------------------------------------
  fan0        
   SGL size does not match command
  
  
  [1]
  
  Alarm     Status          State     Audibility
  ------------------------------------------------
  alm0      
   SGL size does not match command
  
  
  [1]
  
  TempSensor    Status         Temperature     Identify 
  --------------------------------------------------------
  temp0         
   SGL size does not match command
  
  
  [1]
  
  Slot      Status          (V)Port       Identify
  --------------------------------------------------
  slot0     
   SGL size does not match command
  
  
  [1]
  
  PowerSupply  Status         State  Voltage        Current        Identify
  ---------------------------------------------------------------------------
  pwrs0        
   SGL size does not match command
  
  
  [1]
  $ status shelf8.json; vk_cli-emu /c0/e0/fan0 show
  
                                      ---Speed--- 
  Fan         Status          State   Step   RPM     Identify
  ------------------------------------------------------------
  fan0        
   SGL size does not match command
  
  
  [1]
  $ cp shelf8.json root/scenario.json; vk_cli-emu /c0/e0/fan0 show
  
                                      ---Speed--- 
  Fan         Status          State   Step   RPM     Identify
  ------------------------------------------------------------
  fan0        OK              ON      2      5280    N/A     
  

The enclosure's status comes from its alarms (one that sounds shows
ALARM-ACTIVATED) and then from its own status element. A read of either
that the controller refuses cuts the status row after its location, with
its error, never shows a sounding alarm as OK. The summary row reads no status, but its
drive count needs the same page (the slot's state), so the summary row
ends after its slot count, under its header, with that error:

  $ sed 's/"alarms": \[{}\]/"alarms": [{"tone": 2}]/' shelf7.json > sounding.json
  $ cp sounding.json root/scenario.json; vk_cli-emu /e0 show attribute
  
  Encl        Status      
  -----------------------------
  /c0         ALARM-ACTIVATED 
  
  $ status sounding.json; vk_cli-emu /e0 show attribute
  
  Encl        Status      
  -----------------------------
  /c0         
   SGL size does not match command
  
  
  [1]
  $ status shelf7.json; vk_cli-emu show > out 2> err; echo $?; sed -n '/^Encls/,$p' out; cat err
  1
  Encls         Slots  Drives  Fans  TSUnits  PSUnits  
  -----------------------------------------------------
  e0            1      
   SGL size does not match command
  
  

On the enclosure in two parts, the status (LUN 1's status element, and the
alarms of both parts) cannot be known without LUN 1:

  $ lun1; vk_cli-emu /e0 show attribute
  
  Encl        Status      
  -----------------------------
  /c0         UNKNOWN         
   SGL size does not match command
  
  
  [1]

When LUN 1, where the status lies, was read and only LUN 0's page was not,
a status read that fails is a failure of its own: the status row is cut
with its error, and LUN 0's, which the table needs too, follows. The
firmware refuses LUN 0's page (the fourth pass-through) and the operating
system fails the status page of LUN 1 (the sixth):

  $ fault parts.json '{"type": "firmware_error", "opcode": 16, "skip": 3, "count": 1}, {"type": "errno", "errno": "EIO", "opcode": 16, "skip": 5, "count": 1}'
  $ vk_cli-emu /e0 show attribute
  
  Encl        Status      
  -----------------------------
  /c0         
  (0x09:0x0005): Input/output error
  
   SGL size does not match command
  
  
  [1]

The summary rows show counts, not the status, and read no status. An
enclosure in two parts without slots sends nothing after its
configuration pages for them; its status table reads the status page of
LUN 1, the sixth pass-through, which the controller refuses here:

  $ cat > fans.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}],
  >   "enclosures": [{"position": 0, "subenclosures": [
  >     {"fans": [{"rpm": 5280, "speed_code": 2}]},
  >     {"fans": [{"rpm": 4800, "speed_code": 2}], "sensors": [{"celsius": 35}]}]}]}]}
  > JSON
  $ sixth() { fault fans.json '{"type": "firmware_error", "opcode": 16, "skip": 5, "count": 1}'; }
  $ sixth; vk_cli-emu show > out 2> err; echo $?; sed -n '/^Encls/,$p' out; cat err
  0
  Encls         Slots  Drives  Fans  TSUnits  PSUnits  
  -----------------------------------------------------
  e0            0      0       2     1        0        
  
  $ sixth; vk_cli-emu /e0 show attribute
  
  Encl        Status      
  -----------------------------
  /c0         
   SGL size does not match command
  
  
  [1]

Every element kind of both protocols, with the first read of one row
refused: the listing is the fault-free one with that row cut after its
name, the error follows it, and the command fails. On a SAF-TE enclosure
every row reads the configuration and then the element's own buffer; the
table names the pass-through (counted from 0) that begins the row in
`/e0 show all`. The elements of an SES enclosure share its status page,
which the first row of a table reads (the third pass-through), and which
is read again for the next row after a failure. The status table's row,
which reads that page first, is cut the same way after its location, and
the element tables follow it:

  $ cat > safte2.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 6, "drives": [{"port": 0}, {"port": 1}],
  >   "enclosures": [{"position": 0, "protocol": "saf-te",
  >     "fans": [{}, {}], "sensors": [{"celsius": 30}, {"celsius": 31}],
  >     "slots": [{"port": 0}, {"port": 1}], "supplies": [{}, {}], "alarms": [{}, {}]}]}]}
  > JSON
  $ cat > ses2.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}],
  >   "enclosures": [{"position": 0, "slots": [{"port": 0}, {"port": 1}],
  >     "fans": [{"rpm": 5280, "speed_code": 2}, {"rpm": 4800, "speed_code": 2}],
  >     "sensors": [{"celsius": 30}, {"celsius": 31}], "supplies": [{}, {}],
  >     "alarms": [{}, {}]}]}]}
  > JSON
  $ cut_row() {
  >   machine=$1 skip=$2 element=$3; shift 3
  >   cp "$machine" root/scenario.json; vk_cli-emu "$@" > clean
  >   grep -q "^$element " clean || echo "$element: no such row"
  >   sed -E "s|^($element +).*|\1|" clean > expected
  >   fault "$machine" "{\"type\": \"firmware_error\", \"opcode\": 16, \"skip\": $skip, \"count\": 1}"
  >   vk_cli-emu "$@" > out 2> err; status=$?
  >   if cmp -s expected out; then echo "$element: cut [$status]$(head -1 err)"; else diff expected out; fi
  > }
  $ sed 's/"family": 7/"family": 8/' ses2.json > ses8.json
  $ while read machine skip element command; do cut_row $machine $skip $element $command; done <<'EOF'
  > safte2.json 21 fan0 /e0 show all
  > safte2.json 23 fan1 /e0 show all
  > safte2.json 25 temp0 /e0 show all
  > safte2.json 27 temp1 /e0 show all
  > safte2.json 29 slot0 /e0 show all
  > safte2.json 35 slot1 /e0 show all
  > ses2.json 2 fan0 /e0 show fans
  > ses2.json 2 temp0 /e0 show temps
  > ses2.json 2 pwrs0 /e0 show pwrs
  > ses2.json 2 slot0 /e0 show slots
  > ses2.json 2 alm0 /e0 show alarms
  > ses2.json 2 /c0 /e0 show all
  > ses8.json 2 /c0/e0 /c0/e0 show attribute fans slots alarms
  > EOF
  fan0: cut [1] SGL size does not match command
  fan1: cut [1] SGL size does not match command
  temp0: cut [1] SGL size does not match command
  temp1: cut [1] SGL size does not match command
  slot0: cut [1] SGL size does not match command
  slot1: cut [1] SGL size does not match command
  fan0: cut [1] SGL size does not match command
  temp0: cut [1] SGL size does not match command
  pwrs0: cut [1] SGL size does not match command
  slot0: cut [1] SGL size does not match command
  alm0: cut [1] SGL size does not match command
  /c0: cut [1] SGL size does not match command
  /c0/e0: cut [1] SGL size does not match command

The status table shows the enclosure's status, not its drive count: a
controller that refuses every pass-through after discovery's 21 (the
slots' reads) still shows the status row of the SAF-TE enclosure:

  $ fault safte2.json '{"type": "firmware_error", "opcode": 16, "skip": 21}'
  $ vk_cli-emu /e0 show attribute
  
  Encl    Status      Controller
  ---------------------------------
  e0      OK          /c0
  

The summary rows print their header above the row, the name and each
count as it is read: a slot whose status cannot be read for the drive
count cuts the row after the slot count, and the header stays. On the
SAF-TE enclosure the pass-through after discovery's 22 reads slot 0's
status; on a family-8 controller the SES enclosure's status page:

  $ for case in 'safte2.json 22' 'ses8.json 2'; do
  >   set -- $case
  >   fault $1 "{\"type\": \"firmware_error\", \"opcode\": 16, \"skip\": $2, \"count\": 1}"
  >   vk_cli-emu show > out 2> err; echo "[$?]"; sed -n '/^Enclosure \|^Encls/,$p' out; cat err
  > done
  [1]
  Encls         Slots  Drives  Fans  TSUnits  PSUnits  
  -----------------------------------------------------
  e0            2      
   SGL size does not match command
  
  
  [1]
  Enclosure     Slots  Drives  Fans  TSUnits  PSUnits  Alarms   
  --------------------------------------------------------------
  /c0/e0        2      
   SGL size does not match command
  
  

A SAF-TE enclosure reads its configuration for each kind's list. A list
that cannot be read is said before the listing, the kind has no elements,
and the summary row has no count for it: the row ends there, and the
command fails. Pass-throughs 16 to 19 are the lists of the fans, the slots,
the power supplies and the temperature sensors:

  $ for skip in 16 17 18 19; do
  >   fault safte2.json "{\"type\": \"firmware_error\", \"opcode\": 16, \"skip\": $skip, \"count\": 1}"
  >   vk_cli-emu show > out 2> err; echo "[$?]"; sed -n '1p;/^e0/p' out; cat err
  > done
  [1]
  Error: Cannot get fan ID list from API
  e0            2      2       
  [1]
  Error: Cannot get slot ID list from API
  e0            
  [1]
  Error: Cannot get power supply ID list from API
  e0            2      2       2     2        
  [1]
  Error: Cannot get temp sensor ID list from API
  e0            2      2       2     
