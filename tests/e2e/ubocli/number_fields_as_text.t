A number field reads the same written as a JSON number or as the same
number in text, in every family: each row loads the scenario once with the
field as a number and once as text, and compares what the program lists.

  $ cat > a.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": @port@}, {"port": 3}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [@ports@, 3]}]}]}
  > JSON
  $ cat > b.json <<'JSON'
  > {"ubo": {"adapters": [{"host": 0,
  >   "disks": [{"bus": @bus@, "target": @target@, "lun": @lun@, "capacity": @capacity@,
  >              "block_size": @block_size@}],
  >   "enclosures": [{"id": @enclosure_id@}],
  >   "containers": [{"number": 1, "type": "volume", "members": [{"disk": 0, "size": 40000}]}]}]}}
  > JSON
  $ cat > d.json <<'JSON'
  > {"drovan": {"adapters": [{"host": 2, "channels": [{"devices": [{"id": 0, "capacity": 1000000}]},
  >   {"devices": [{"id": @id@, "capacity": 1000000, "fail_after": 0}, {"id": 6, "capacity": 1000000}]}],
  >   "arrays": [{"raid": "raid1", "members": [{"channel": @channel@, "id": 5}, {"channel": 1, "id": 6}]}]}]}}
  > JSON
  $ list() {  # family, field, value: what the program lists
  >   rm -rf "$1"; mkdir "$1"
  >   sed "s/@$2@/$3/; s/@port@/10/; s/@ports@/10/; s/@bus@/1/; s/@target@/1/; s/@lun@/2/;
  >        s/@capacity@/2097280/; s/@block_size@/4096/; s/@enclosure_id@/4660/; s/@id@/5/; s/@channel@/1/" "$1.json" > "$1/scenario.json"
  >   case $1 in
  >     a) VK_EMU_ROOT="$PWD/a" vk_cli-emu /c0 show ;;
  >     b) UBO_EMU_ROOT="$PWD/b" ubocli-emu -s 'open ubo0 : disk list : container list : enclosure show status' ;;
  >     d) UBO_EMU_ROOT="$PWD/d" ubocli-emu -s 'open DVN0 : container list' ;;
  >   esac 2>&1
  > }
  $ try() {  # family, field, number, the same number as text
  >   list "$1" "$2" "$3" > number
  >   list "$1" "$2" "$4" > text
  >   if cmp -s number text; then echo "$1 $2 $4: same"; else echo "$1 $2 $4: differs"; diff number text; fi
  > }

What the rows list: family A's unit over p10 and p3, family B's disk at
1:01:2 of 2097280 blocks of 4096 bytes with its volume, and the Drovan mirror whose drive
5 on channel 1 has failed.

  $ list a port 10 | grep -E '^(u0|p)'
  u0    RAID-1    OK             -       -       -       931.513   ON     OFF    
  p3    OK             u0   931.51 GB SATA  3   -            VKD-1000
  p10   OK             u0   931.51 GB SATA  10  -            VKD-1000
  $ list b bus 1 | grep -E '^ *1(:| )'
  1:01:2   Disk            2097280   4096        Initialized      NO     160 
   1    Volume 19.5MB            UnMap'd 1:01:2 64.0KB:19.5MB 
  $ list d id 5 | grep -E ':0[56]:'
   0    Mirror  488MB            None    1:05:0 64.0KB! 488MB 
                                         1:06:0 64.0KB: 488MB 

  $ try a port 10 '"10"'
  a port "10": same
  $ try a port 10 '"010"'
  a port "010": same
  $ try a ports 10 '"10"'
  a ports "10": same
  $ try a ports 10 '" 10 "'
  a ports " 10 ": same
  $ try b bus 1 '"1"'
  b bus "1": same
  $ try b target 1 '"1"'
  b target "1": same
  $ try b target 1 '"01"'
  b target "01": same
  $ try b lun 2 '"2"'
  b lun "2": same
  $ try b capacity 2097280 '"2097280"'
  b capacity "2097280": same
  $ try b capacity 2097280 '"0x200080"'
  b capacity "0x200080": same
  $ try b block_size 4096 '"4096"'
  b block_size "4096": same
  $ try b enclosure_id 4660 '"0x1234"'
  b enclosure_id "0x1234": same
  $ try d id 5 '"5"'
  d id "5": same
  $ try d channel 1 '"1"'
  d channel "1": same
