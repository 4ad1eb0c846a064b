The controller reports: the adapters of the machine, the details of the
open adapter (or the software's revisions without one).

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out | grep -v '^Stat:'; return $s; }
  $ mkdir -p "$UBO_EMU_ROOT"

Without an adapter, the details are the revisions of the software:

  $ echo '{"ubo": {"adapters": []}}' > "$UBO_EMU_ROOT/scenario.json"
  $ cli 'controller details'
  
  Executing: controller details 
  Component Revisions
  -------------------
                  CLI: 4.1-0 (Build #7420)
                  API: 4.1-0 (Build #7420)
  
  [1]

A machine without adapters lists none:

  $ cli 'controller list'
  
  Executing: controller list 
  
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  
  Command Error: <The requested controller does not exist.>
  
  [1]

  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [
  >   {"info": {"serial": 11259375, "serial_signature": 4210749441, "features": 2309,
  >    "alarm_on": true, "model": "Raider 9", "board_oem": 3},
  >    "nvram": {"battery": "low"}},
  >   {"info": {"serial": 74565, "serial_signature": 4210749441}}]}}
  > JSON

Two adapters; the first has an alarm, a low battery and a maker whose
reports speak of channels; both carry genuine serial numbers, whose last six
digits are shown (blank-padded):

  $ cli 'controller list'
  
  Executing: controller list 
  
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  ubo0               Raider 9               read/write         No
  ubo1               UBO-2200S              read/write         No
  
  
  [1]
  $ cli 'open ubo0 : controller details'
  
  Executing: open "ubo0" 
  
  
  Executing: controller details 
  Controller Information
  ----------------------
           Remote Computer: .
               Device Name: UBO0
           Controller Type: Raider 9
               Access Mode: READ-WRITE
  Controller Serial Number: Last Six Digits = ABCDEF
        Number of Channels: 1
       Devices per Channel: 15
  Controller Physical Slot: 0
            Controller CPU: i960 H series
         Controller Memory: 0 Mbytes
             Battery State: Low
  
       Adapter Alarm State: Event Alarm Off
  
  Component Revisions
  -------------------
                  CLI: 4.1-0 (Build #7420)
                  API: 4.1-0 (Build #7420)
      Miniport Driver: 4.1-0 (Build #7420)
  Controller Software: 4.1-0 (Build #7420)
  
  [1]

The second adapter answers no supplementary information, so it never
reports a physical slot, and no slot line is printed:

  $ cli 'open ubo1 : controller details'
  
  Executing: open "ubo1" 
  
  
  Executing: controller details 
  Controller Information
  ----------------------
           Remote Computer: .
               Device Name: UBO1
           Controller Type: UBO-2200S
               Access Mode: READ-WRITE
  Controller Serial Number: Last Six Digits =  12345
           Number of Buses: 1
           Devices per Bus: 15
            Controller CPU: i960 H series
         Controller Memory: 0 Mbytes
             Battery State: Ok
  
  Component Revisions
  -------------------
                  CLI: 4.1-0 (Build #7420)
                  API: 4.1-0 (Build #7420)
      Miniport Driver: 4.1-0 (Build #7420)
  Controller Software: 4.1-0 (Build #7420)
  
  [1]

The channels of the open adapter, one row per bus; without an open adapter
the command asks for one and prints no headings:

  $ cli 'controller show channels'
  
  Executing: controller show channels 
  Command Error: <Adapter must be opened before this command is used.>
  
  [1]
  $ echo '{"ubo": {"adapters": [{"info": {"buses": 2, "channels": [
  >   {"host_id": 7, "transfer": 10}, {"host_id": 6, "transfer": 11}]}}]}}' \
  >   > "$UBO_EMU_ROOT/scenario.json"
  $ cli 'open ubo0 : controller show channels'
  
  Executing: open "ubo0" 
  
  
  Executing: controller show channels 
  
  Ch#  Host ID  Targets  Type       Max Usage
  ---  -------  -------  ---------  ---------
    0    7       15      Ultra320   NoInfo   
    1    6       15      SATA       NoInfo   
  
  [1]

The adapters of another machine: a machine name of 52 characters, the most
the listing takes, is accepted (and the remote listing is not offered here);
one more is refused:

  $ m=$(printf 'M%.0s' {1..52})
  $ cli "controller list \\\\$m"
  
  Executing: controller list "\\MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM" 
  
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  
  Command Error: <The requested function is not currently available on this operating system.>
  
  [1]
  $ cli "controller list \\\\${m}X"
  
  Executing: controller list "\\MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMX" 
  Command Error: <The specified controller name is invalid.>
  
  [1]

An adapter that announces supplementary information (its own model name)
whose driver declines that request has none, and shows the built-in name;
one whose driver fails it still has its row, and the list ends with the
failure:

  $ for errno in ENOTTY EIO; do
  >   cat > "$UBO_EMU_ROOT/scenario.json" <<JSON
  > {"ubo": {"adapters": [{"info": {"model": "Raider 9"},
  >   "faults": [{"type": "errno", "errno": "$errno", "skip": 1, "count": 1}]}, {}]}}
  > JSON
  >   cli 'controller list'
  > done
  
  Executing: controller list 
  
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  ubo0               UBO-2200S              read/write         No
  ubo1               UBO-2200S              read/write         No
  
  
  
  Executing: controller list 
  
  Adapter Name       Adapter Type           Availability       Clustering
  ------------       -----------------      ------------       ------------
  ubo0               UBO-2200S              read/write         No
  ubo1               UBO-2200S              read/write         No
  
  Command Error: <The driver could not execute the requested IOCTL SENDFIB,   5=Input/output error.>
  
  [1]
