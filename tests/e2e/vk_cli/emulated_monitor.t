Unit and controller policies, drive statistics, event capture and phys on the
emulated hardware; each command is its own process, so what one sets the next
reads back.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 8, "bus": "0x2200",
  >    "perf_monitor": {"enabled": true, "max_commands": 1, "max_long_commands": 4,
  >                     "tick_ns": 1000},
  >    "event_capture": {"segments": 2},
  >    "phys": [{}, {}, {"device": "enclosure"}, {"speeds": 1}],
  >    "drives": [
  >      {"port": 0, "stats": {
  >         "samples": [{"start": 100, "end": 1100, "bytes": 4096, "queue": 3}],
  >         "average": {"iops": 850, "kbps": 3400, "response": 2, "queue": 4},
  >         "histogram": [5, 0, 2], "counters": [800, 400, 0, 100, 50, 0, 2]}},
  >      {"port": 1, "interface": "sas"}],
  >    "units": [{"unit": 0, "ports": [0]}]},
  >   {"host": 1, "family": 7, "srl": 35, "bus": "0x1100"}]}
  > JSON

The read cache of a unit, under the driver lock; firmware of SRL 35 has none:

  $ for m in off intelligent basic; do vk_monitor_tool read-cache 0 0 $m; done
  read cache: off
  read cache: intelligent
  read cache: basic
  $ vk_monitor_tool read-cache 1 0
  error: (0x0B:0x0002): Feature not supported
  [1]

The PCI reset policy "default" is stored as 0x0100 and reads back as default:

  $ vk_monitor_tool pci-reset 0
  pci reset: hard
  $ vk_monitor_tool pci-reset 0 default
  pci reset: default
  $ grep -A1 '"0x403"' root/scenario.json
          "0x403": {
            "58": 256
  $ vk_monitor_tool pci-reset 0
  pci reset: default

PCI Express bandwidth from the bus word: x8 at 500 MB/s, x4 at 250 MB/s:

  $ vk_monitor_tool bandwidth 0
  bandwidth: 4000 MB/s
  $ vk_monitor_tool bandwidth 1
  bandwidth: 1000 MB/s

A drive's statistics: one sample from tick 100 to 1100 of 1 microsecond,
4096 bytes at queue depth 3 gives 1000 IOPS, 4000 KB/s, 1 ms; clearing the
extended counters:

  $ vk_monitor_tool stats 0 0
  instant: 1000 IOPS, 3.906 MB/s, 1 ms, queue 3
  average: 850 IOPS, 3.320 MB/s, 2 ms, queue 4
  bin 1: 5
  bin 3: 2
  sectors read 800 written 400, commands read 100 write 50 flush 2
  $ vk_monitor_tool clear 0 0 2
  $ vk_monitor_tool stats 0 0 | tail -1
  sectors read 0 written 0, commands read 0 write 0 flush 0

Event capture: 1024 events travel as 1; 0 events is refused; the segments:

  $ vk_monitor_tool capture 0
  event capture: disabled, 0 events
  $ vk_monitor_tool capture 0 1
  event capture: enabled, 1024 events
  $ vk_monitor_tool capture 0 5000
  event capture: enabled, 5000 events
  $ vk_monitor_tool capture 0 0
  error: (0x0B:0x0081): Invalid event capture size
  [1]
  $ vk_monitor_tool capture 0 off
  event capture: disabled, 0 events
  $ vk_monitor_tool segments 0
  2 segments of 32832 bytes
  segment 0: 00 01 .. 3f
  segment 1: 01 02 .. 40

Phys: the device, the port of a directly attached drive, the supported, used
and controlled link speeds. A link speed set in one process is read back in
the next; the controller refuses a speed it does not know:

  $ vk_monitor_tool phys 0
  phy0 SATA     /p0  1.5-3.0 3.0 auto
  phy1 SAS      /p1  1.5-3.0 3.0 auto
  phy2 ENCL     -    1.5-3.0 -   auto
  phy3 -        -    1.5     -   auto
  $ vk_monitor_tool link 0 1 1
  $ vk_monitor_tool phys 0 | grep phy1
  phy1 SAS      /p1  1.5-3.0 3.0 1.5
  $ vk_monitor_tool link 0 1 3
  error:  Invalid field in parameter list
  [1]
  $ vk_monitor_tool link 1 0 1
  error: (0x0B:0x0002): Feature not supported
  [1]
