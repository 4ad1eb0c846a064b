The drive performance monitor of a controller (its switch, configuration and
the statistics tables over all its ports) and advanced event capture (its
settings, event masks and the file of captured segments).

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 7, "srl": 36, "ports": 3,
  >    "drives": [{"port": 0, "stats": {"average": {"iops": 120, "kbps": 1536,
  >                                                 "response": 7, "queue": 3},
  >                                     "counters": [1, 2, 3, 4, 5, 6, 100000000]}},
  >               {"port": 1}],
  >    "units": [{"unit": 0, "ports": [0], "type": "single"}],
  >    "perf_monitor": {"enabled": true, "capability": 3, "max_commands": 8,
  >                     "max_long_commands": 4, "tick_ns": 1000},
  >    "event_capture": {"segment_size": 4096, "segments": 3}},
  >   {"host": 1, "family": 8, "ports": 2, "drives": [{"port": 1}],
  >    "perf_monitor": {"max_commands": 8}},
  >   {"host": 2, "family": 4, "drives": [{"port": 0}]},
  >   {"host": 3, "family": 3}]}
  > JSON

The monitor exists from family 6 on.

  $ vk_cli-emu /c2 show pmstat
  Error: (CLI:149) Feature not supported.
  
  
  [1]

show pmstat alone: the configuration and the instantaneous table; a drive of
no unit gets no figures, an empty port none either.

  $ vk_cli-emu /c0 show pmstat
  Drive Performance Monitor Configuration for /c0 ...
  Performance Monitor: ON
  Version: 1
  Capability: 3
  Max commands for averaging: 8
  Max latency commands to save: 4
  Requested data: Instantaneous Drive Statistics
  
                                 Queue           Xfer         Resp
  Port   Status           Unit   Depth   IOPs    Rate(MB/s)   Time(ms)
  ------------------------------------------------------------------------
  p0     OK               u0     0       0       0.000        0         
  p1     OK               -      -       -       -            -         
  p2     NOT-PRESENT      -      -       -       -            -         
  

The running average, with dpmstat for pmstat. Without a capability the
Capability line is left out; family 8 lists only the ports with a drive, and
shows the figures of a drive of no unit.

  $ vk_cli-emu /c0 show dpmstat type=ra
  Drive Performance Monitor Configuration for /c0 ...
  Performance Monitor: ON
  Version: 1
  Capability: 3
  Max commands for averaging: 8
  Max latency commands to save: 4
  Requested data: Running Average Drive Statistics
  
                                 Queue           Xfer         Resp
  Port   Status           Unit   Depth   IOPs    Rate(MB/s)   Time(ms)
  ------------------------------------------------------------------------
  p0     OK               u0     3       120     1.500        7         
  p1     OK               -      -       -       -            -         
  p2     NOT-PRESENT      -      -       -       -            -         
  
  $ vk_cli-emu /c1 show pmstat type=inst
  Drive Performance Monitor Configuration for /c1 ...
  Performance Monitor: OFF
  Version: 1
  Max commands for averaging: 8
  Max latency commands to save: 0
  Requested data: Instantaneous Drive Statistics
  
                                 Queue           Xfer         Resp
  Port   Status           Unit   Depth   IOPs    Rate(MB/s)   Time(ms)
  ------------------------------------------------------------------------
  p1     OK               -      0       0       0.000        0         
  

The extended counters, without the configuration block; a counter above
99999999 does not fit its column.

  $ vk_cli-emu /c0 show pmstat type=ext
  Extended Drive Statistics for /c0 ...
  
                    Sectors                            Commands           
         -----------------------------  ---------------------------------------  
  Port   Read      Write     Write-FUA  Read      Write     Write-FUA  Flush
  ------------------------------------------------------------------------------
  p0     1         2         3          4         5         6          ########  
  p1     0         0         0          0         0         0          0         
  p2     0         0         0          0         0         0          0         
  

Words after show pmstat: a type= word is needed, with a known type.

  $ vk_cli-emu /c0 show pmstat foo
  Error: (CLI:056) Invalid argument in show command.
  
  
  [1]
  $ vk_cli-emu /c0 show pmstat foo type=ra
  Error: (CLI:146) Invalid performance statistics type in command.
  
  
  [1]

A monitor state that cannot be read ends the show without a table.

  $ cp root/scenario.json good.json
  $ "${PYTHON:-python3}" - <<'PY'
  > import json
  > s = json.load(open("root/scenario.json"))
  > s["controllers"][0]["faults"] = [{"type": "param", "table": 9, "id": 4, "error": "0x010E"}]
  > json.dump(s, open("root/scenario.json", "w"))
  > PY
  $ vk_cli-emu /c0 show pmstat
  Drive Performance Monitor Configuration for /c0 ...
  Performance Monitor: ...API pmstat enable state interface failed.
  
A switch the controller refuses ends with " ... Failed." and fails the
command.

  $ vk_cli-emu /c0 set pmstat=on
  Setting Drive Performance Monitoring on /c0 to [on] ... Failed.
   Invalid operation for specified port
  
  
  [1]
  $ cp good.json root/scenario.json

  $ vk_cli-emu /c0 set pmstat=on extra
  Error: (CLI:014) Invalid argument in set command.
  
  
  [1]
  $ vk_cli-emu /c0 set pmstat=maybe
  Error: (CLI:014) Invalid argument in set command.
  
  
  [1]
  $ vk_cli-emu /c0 set dpmstat=off
  Setting Drive Performance Monitoring on /c0 to [off] ... Done.
  
  $ vk_cli-emu /c0 show pmstat | sed -n 2p
  Performance Monitor: OFF

Event capture: enabled with the default of 1024 events (sent as 1) or with
a number from 1024 to 1000000.

  $ vk_cli-emu /c0 show capture
  Advanced Event Capture settings:
    State = Disabled
    Control = Stopped
    Mode = undefined
    #events to capture = 0
  
  $ vk_cli-emu /c0 set capture=enable
  Setting event capture on /c0 to [enable], #events=1024 ... Done.
  
  $ vk_cli-emu /c0 show capture
  Advanced Event Capture settings:
    State = Enabled
    Control = Stopped
    Mode = undefined
    #events to capture = 1024
  
  $ vk_cli-emu /c0 set capture=enable numevents=2048
  Setting event capture on /c0 to [enable], #events to [2048] ... Done.
  
  $ for n in 1023 1000001 abc; do vk_cli-emu /c0 set capture=enable numevents=$n; done
  Error: (CLI:163) Invalid AEC num events input [valid: <1024..1000000>].
  
  
  Error: (CLI:163) Invalid AEC num events input [valid: <1024..1000000>].
  
  
  Error: (CLI:163) Invalid AEC num events input [valid: <1024..1000000>].
  
  
  [1]
  $ vk_cli-emu /c0 set capture=enable count=2048
  Error: (CLI:161) Invalid Advanced Event Capture set command.
  
  
  [1]

Mode, start and stop. A word after start or stop is refused before the
family is looked at.

  $ vk_cli-emu /c0 set capturemode=full
  Setting event capture mode on /c0 to [full] ... Done.
  
  $ vk_cli-emu /c0 set capturemode=never
  Error: (CLI:152) Invalid set capture mode command; valid=[full|stopped].
  
  
  [1]
  $ vk_cli-emu /c0 set capture=start
  Setting event capture on /c0 to [start] ... Done.
  
  $ vk_cli-emu /c0 show capturemode
  Advanced Event Capture settings:
    State = Enabled
    Control = Started
    Mode = capture until full
    #events to capture = 2048
  
  $ vk_cli-emu /c3 set capture=start x
  Error: (CLI:162) Invalid AEC set capture cmd [valid: enable|disable|start|stop|debug].
  
  
  [1]
  $ vk_cli-emu /c3 set capture=bogus
  Error: (CLI:024) Invalid operation(s) for the specified controller.
  
  
  [1]
  $ vk_cli-emu /c0 set capture=bogus
  Error: (CLI:162) Invalid AEC set capture cmd [valid: enable|disable|start|stop|debug].
  
  
  [1]

The event masks: hexadecimal, with or without "0x"; at most eight digits.

  $ vk_cli-emu /c0 set capture=debug hostmask=0xffff
  Setting event capture host mask to [0x0000ffff] ... Done.
  
  $ vk_cli-emu /c0 show capture=debug hostmask
  /c0 event capture host mask = 0x0000ffff
  
  $ vk_cli-emu /c0 set capture=debug intmask=0x89abcdef
  Setting event capture internal mask to [0x89abcdef] ... Done.
  
  $ vk_cli-emu /c0 set capture=debug intunmask=1f
  Setting event capture internal unmask to [0x0000001f] ... Done.
  
  $ vk_cli-emu /c0 show capture=debug intmask
  /c0 event capture internal I/O mask = 0x89abcdef
  
  $ vk_cli-emu /c0 show capture=debug intunmask
  /c0 event capture internal I/O unmask = 0x0000001f
  
  $ echo "/c0 set capture=debug hostmask=0xFFFF" > cmds
  $ vk_cli-emu -f cmds
  //vkhost> /c0 set capture=debug  hostmask=0xFFFF
  Error: (CLI:002) Syntax Error.
  
  
  [1]
  $ vk_cli-emu /c0 set capture=debug hostmask=123456789
  Error: (CLI:147) Invalid 32-bit hex value as input mask.
  
  
  [1]
  $ vk_cli-emu /c0 set capture=debug hostmask=0x123456789
  Error: (CLI:147) Invalid 32-bit hex value as input mask.
  
  
  [1]
  $ vk_cli-emu /c0 set capture=debug
  Error: (CLI:153) Invalid event capture debug command.
         Valid mask type = [hostmask|intmask|intunmask].
  
  
  [1]
  $ vk_cli-emu /c0 show capture=debug
  Error: (CLI:056) Invalid argument in show command.
  
  
  [1]

get capture writes the segments, byte for byte, into evtcapture_c0.dat in
the current directory, readable by the user alone; the controller's
segment i holds byte (i + j) mod 256 at offset j.

  $ vk_cli-emu /c0 get capture
  Saving event capture data to evtcapture_c0.dat ... Done (3 segment(s)).
  
  
  $ "${PYTHON:-python3}" -c 'import sys; sys.stdout.buffer.write(bytes((i + j) % 256 for i in range(3) for j in range(4096)))' > expected.dat
  $ cmp evtcapture_c0.dat expected.dat && stat -c '%s %a' evtcapture_c0.dat
  12288 600

It also runs from the controller's focus; each capture word saves once.

  $ printf 'focus /c0\nget capture capture\n' > cmds
  $ vk_cli-emu -f cmds
  //vkhost> focus /c0
  
  //vkhost/c0> get capture capture
  Saving event capture data to evtcapture_c0.dat ... Done (3 segment(s)).
  
  Saving event capture data to evtcapture_c0.dat ... Done (3 segment(s)).
  
  
  //vkhost/c0> 
  $ vk_cli-emu /c0 get foo
  Error: (CLI:033) Invalid controller command value.
  
  
  [1]

Nothing captured: no file.

  $ vk_cli-emu /c1 get capture
  No events have been captured
  
  
  [1]
  $ ls evtcapture_c1.dat
  ls: cannot access 'evtcapture_c1.dat': No such file or directory
  [2]

A symbolic link planted at the file's name is refused, not followed: its
target stays as it was.

  $ echo "keep me" > target
  $ rm evtcapture_c0.dat
  $ ln -s target evtcapture_c0.dat
  $ vk_cli-emu /c0 get capture
  Too many levels of symbolic links
  
  
  [1]
  $ cat target
  keep me
