Enclosures on the emulated hardware: discovery, element states, changes that
later processes read back, and the SES pages checked by an independent
decoder.

  $ export VK_EMU_ROOT="$PWD/root"

The default machine: an SES enclosure on the family-7 controller, and a
SAF-TE enclosure on the family-4 controller, which answers for enclosures only
through the port-to-slot mapping and raw SCSI commands.

  $ vk_encl_tool list 1
  enclosures: 1
  e0 ses lun-mode 2 [VKSES   ] [EB-1600         ] [0210]
  $ vk_encl_tool show 1 0
  status 1
  slot0 flags 0x9 identify off port 0
  slot1 flags 0x9 identify off port 1
  slot2 flags 0x9 identify off port 2
  slot3 flags 0x9 identify off port 3
  slot4 flags 0x2 identify off port -1
  slot5 flags 0x2 identify off port -1
  slot6 flags 0x2 identify off port -1
  slot7 flags 0x2 identify off port -1
  fan0 status 0 rpm 5280
  fan1 status 0 rpm 5310
  fan2 status 0 rpm 5250
  sensor0 29 C
  sensor1 34 C
  supply0 status 0
  supply1 status 0
  alarm0 status 0 muted off
  $ vk_encl_tool list 0
  (0x0B:0x0002): Feature not supported
  [1]
  $ vk_encl_tool port-slot 0 5
  slot 5 of e2

A shelf of our own on a family-8 controller:

  $ export VK_EMU_ROOT="$PWD/shelf"
  $ mkdir shelf
  $ cat > shelf/scenario.json <<'JSON'
  > {
  >   "controllers": [
  >     { "host": 0, "prefix": "vka", "family": 8, "srl": 36, "ports": 4,
  >       "drives": [ { "port": 0 }, { "port": 1 } ],
  >       "enclosures": [
  >         { "position": 1, "vendor": "ACME", "product": "Shelf 4", "revision": "0100",
  >           "slots": [ { "port": 0 }, { "port": 1, "ident": true }, {} ],
  >           "supplies": [ {}, {} ],
  >           "fans": [ { "rpm": 5280, "speed_code": 2 }, { "fail": true, "rpm": 900 } ],
  >           "sensors": [ { "celsius": 31 },
  >                        { "celsius": 48, "limits": 4, "state": "noncritical" } ],
  >           "alarms": [ { "tone": 2 } ] }
  >       ] }
  >   ]
  > }
  > JSON
  $ vk_encl_tool show 0 1
  status 1
  slot0 flags 0x9 identify off port 0
  slot1 flags 0x9 identify on port 1
  slot2 flags 0x2 identify off port -1
  fan0 status 0 rpm 5280
  fan1 status 1 rpm 900
  sensor0 31 C
  sensor1 48 C
  supply0 status 0
  supply1 status 0
  alarm0 status 1 muted off

A power supply switched off, an alarm muted and a slot's identify turned on
in one process read back in the next:

  $ vk_encl_tool supply 0 1 1 off
  $ vk_encl_tool alarm 0 1 0 mute
  $ vk_encl_tool identify 0 1 0 on
  $ vk_encl_tool show 0 1 | grep -E "supply1|alarm|slot0"
  slot0 flags 0x9 identify on port 0
  supply1 status 3
  alarm0 status 5 muted on
  $ vk_encl_tool alarm 0 1 0 on 4
  $ vk_encl_tool alarm 0 1 0 unmute
  $ vk_encl_tool show 0 1 | grep alarm
  alarm0 status 1 muted off

The same pages through an independent SES decoder: the configuration page
names the elements, the status page shows the states read above.

  $ vk_encl_tool page 0 1 1 > config.hex
  $ vk_encl_tool page 0 1 2 > status.hex
  $ sg_ses --inhex=config.hex --status --page=cf | grep -E "vendor|Element type|possible"
        enclosure vendor: ACME      product: Shelf 4           rev: 0100
      Element type: Array device slot, subenclosure id: 0
        number of possible elements: 3
      Element type: Power supply, subenclosure id: 0
        number of possible elements: 2
      Element type: Cooling, subenclosure id: 0
        number of possible elements: 2
      Element type: Temperature sensor, subenclosure id: 0
        number of possible elements: 2
      Element type: Audible alarm, subenclosure id: 0
        number of possible elements: 1
      Element type: Enclosure, subenclosure id: 0
        number of possible elements: 1
  $ cat config.hex status.hex > both.hex
  $ sg_ses --inhex=both.hex --status --page=es \
  >   | awk '/Overall descriptor/ {skip = 1} /Element [0-9]+ descriptor/ {skip = 0} !skip' \
  >   | grep -E "Element|status: |Ident=1|Off=1|Fail=1|speed=|Temperature=|warning=1|Mute=1|Crit=1|insert=1"
      Element type: Array device slot, subenclosure id: 0 [ti=0]
        Element 0 descriptor:
          Predicted failure=0, Disabled=0, Swap=0, status: OK
          Ready to insert=0, RMV=0, Ident=1, Report=0
        Element 1 descriptor:
          Predicted failure=0, Disabled=0, Swap=0, status: OK
          Ready to insert=0, RMV=0, Ident=1, Report=0
        Element 2 descriptor:
          Predicted failure=0, Disabled=0, Swap=0, status: Not installed
          Ready to insert=1, RMV=0, Ident=0, Report=0
      Element type: Power supply, subenclosure id: 0 [ti=1]
        Element 0 descriptor:
          Predicted failure=0, Disabled=0, Swap=0, status: OK
        Element 1 descriptor:
          Predicted failure=0, Disabled=0, Swap=0, status: Not available
          DC overcurrent=0, Hot swap=0, Fail=0, Requested on=0, Off=1
      Element type: Cooling, subenclosure id: 0 [ti=2]
        Element 0 descriptor:
          Predicted failure=0, Disabled=0, Swap=0, status: OK
          Off=0, Actual speed=5280 rpm, Fan at second lowest speed
        Element 1 descriptor:
          Predicted failure=0, Disabled=0, Swap=0, status: Critical
          Ident=0, Do not remove=0, Hot swap=0, Fail=1, Requested on=1
          Off=0, Actual speed=900 rpm, Fan at third lowest speed
      Element type: Temperature sensor, subenclosure id: 0 [ti=3]
        Element 0 descriptor:
          Predicted failure=0, Disabled=0, Swap=0, status: OK
          Temperature=31 C
        Element 1 descriptor:
          Predicted failure=0, Disabled=0, Swap=0, status: Noncritical
          Ident=0, Fail=0, OT failure=0, OT warning=1, UT failure=0
          Temperature=48 C
      Element type: Audible alarm, subenclosure id: 0 [ti=4]
        Element 0 descriptor:
          Predicted failure=0, Disabled=0, Swap=0, status: OK
          Tone indicator: Info=0, Non-crit=1, Crit=1, Unrecov=0
      Element type: Enclosure, subenclosure id: 0 [ti=5]
        Element 0 descriptor:
          Predicted failure=0, Disabled=0, Swap=0, status: OK

An enclosure that claims a longer status page than it sends:

  $ export VK_EMU_ROOT="$PWD/liar"
  $ mkdir liar
  $ cat > liar/scenario.json <<'JSON'
  > { "controllers": [ { "host": 0, "prefix": "vka", "family": 7, "srl": 36, "ports": 4,
  >     "enclosures": [ { "position": 0, "fans": [ {} ], "page_length": { "2": 4000 } } ] } ] }
  > JSON
  $ vk_encl_tool show 0 0
  (0x0B:0x007E): Return data error, is not a requested page code
  [1]
