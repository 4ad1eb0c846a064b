A drive's "fail_after" reads the same for family A, family B and Drovan: a
whole number, as a JSON number or as a text, counts; any other value is
refused when the scenario is loaded, in one line, and the scenario is left as
written.

  $ mkdir a b d
  $ cat > a.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0, "fail_after": @V@}]}]}
  > JSON
  $ cat > b.json <<'JSON'
  > {"ubo": {"adapters": [{"host": 0, "disks": [{"capacity": 1000, "fail_after": @V@}]}]}}
  > JSON
  $ cat > d.json <<'JSON'
  > {"drovan": {"adapters": [{"host": 2, "channels": [{"devices": [{"id": 0, "capacity": 1000000, "fail_after": @V@}]}]}]}}
  > JSON
  $ try() {  # family, value: the load's error, and what became of the drive
  >   sed "s/@V@/$2/" "$1.json" > "$1/scenario.json"
  >   cp "$1/scenario.json" written
  >   case $1 in
  >     a) VK_EMU_ROOT="$PWD/a" vk_cli-emu show > /dev/null ;;
  >     b) UBO_EMU_ROOT="$PWD/b" ubocli-emu 'open ubo0' > /dev/null ;;
  >     d) UBO_EMU_ROOT="$PWD/d" ubocli-emu 'open DVN0' > /dev/null ;;
  >   esac
  >   if cmp -s written "$1/scenario.json"; then echo "$1 $2: left as written"
  >   elif grep -q fail_after "$1/scenario.json"; then echo "$1 $2: still counting"
  >   else echo "$1 $2: failed"; fi
  > }

  $ for family in a b d; do for value in 0 '"0"' 1.5 '"soon"'; do try $family "$value"; done; done
  a 0: failed
  a "0": failed
  vk-emu: */a/scenario.json: controllers[0].drives[0].fail_after: expected an integer (glob)
  a 1.5: left as written
  vk-emu: */a/scenario.json: controllers[0].drives[0].fail_after: expected an integer (glob)
  a "soon": left as written
  b 0: failed
  b "0": failed
  ubo-emu: */b/scenario.json: ubo.adapters[0].disks[0].fail_after: expected an integer (glob)
  b 1.5: left as written
  ubo-emu: */b/scenario.json: ubo.adapters[0].disks[0].fail_after: expected an integer (glob)
  b "soon": left as written
  d 0: failed
  d "0": failed
  ubo-emu: */d/scenario.json: drovan.adapters[0].channels[0].devices[0].fail_after: expected an integer (glob)
  d 1.5: left as written
  ubo-emu: */d/scenario.json: drovan.adapters[0].channels[0].devices[0].fail_after: expected an integer (glob)
  d "soon": left as written

The counts of a Drovan fault read so too: "1" fires once (the open fails,
the next one opens), "soon" is refused.

  $ for count in '"1"' '"soon"'; do
  >   sed "s/@V@/1/; s/}]}]}]}}/}]}], \"faults\": [{\"type\": \"ioctl\", \"count\": $count}]}]}}/" d.json > d/scenario.json
  >   for run in 1 2; do
  >     UBO_EMU_ROOT="$PWD/d" ubocli-emu 'open DVN0' 2>&1 | grep -E 'Error|ubo-emu' || echo opened
  >   done
  > done
  Command Error: <The driver cannot execute the requested IOCTL.>
  opened
  ubo-emu: */d/scenario.json: drovan.adapters[0].faults[0].count: expected an integer (glob)
  ubo-emu: */d/scenario.json: drovan.adapters[0].faults[0].count: expected an integer (glob)

Every other number field of a Drovan adapter reads so too, checked at load:
a drive's capacity written as text counts, a fraction or a word is refused
(before, "12abc" read as 12 and 1.5 as 1).

  $ for cap in '"4096"' '"12abc"' 1.5; do
  >   sed "s/@V@/9/; s/\"capacity\": 1000000/\"capacity\": $cap/" d.json > d/scenario.json
  >   UBO_EMU_ROOT="$PWD/d" ubocli-emu -s 'open DVN0 : disk list' 2>&1 | grep -E '^0:00|ubo-emu'
  > done
  0:00:0   Disk            4096      512         Initialized      NO     150 
  ubo-emu: */d/scenario.json: drovan.adapters[0].channels[0].devices[0].capacity: expected an integer (glob)
  ubo-emu: */d/scenario.json: drovan.adapters[0].channels[0].devices[0].capacity: expected an integer (glob)
