The access library on the emulated hardware: discovery, families, driver
versions, and a parameter changed by one process and read back by the next.

  $ export VK_EMU_ROOT="$PWD/root"

The built-in default scenario is seeded on first use:

  $ vk_access_tool list
  controllers: 3
  c0 /dev/vka0 family 4 driver 2.26.08.006
  c1 /dev/vka1 family 7 driver 2.26.08.006
  c2 /dev/vke0 family 3 driver 1.26.00.039
  $ test -f root/scenario.json && echo seeded
  seeded

A setting written in one process is what the next process reads:

  $ vk_access_tool get 0 0x403 7 1
  00
  $ vk_access_tool set 0 0x403 7 1 3
  $ vk_access_tool get 0 0x403 7 1
  03

The firmware refuses what it does not know, and the family rule refuses the
SRL of a Tarsis controller:

  $ vk_access_tool get 0 0x403 99 4
   Parameter index does not exist
  [1]
  $ vk_access_tool srl 2
  (0x0B:0x0002): Feature not supported
  [1]
  $ vk_access_tool srl 1
  36

With VK_EMU_TRACE set, the emulator names every request it answers, and how,
on standard error:

  $ VK_EMU_TRACE=1 vk_access_tool get 0 0x403 99 4 2>&1 >/dev/null | grep 'id 99'
  vk-emu: c0 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x403 id 99 -> firmware error 0x10C
  $ VK_EMU_TRACE=1 vk_access_tool get 0 0x403 7 1 2>&1 >/dev/null | grep 'id 7'
  vk-emu: c0 0x108 firmware command pass-through / 0x52 GET_PARAM table 0x403 id 7 -> ok

A 64-bit host on procfs: hosts take nodes from the top, parameter commands
count three host words, and a driver that is not loaded gives no controller.

  $ export VK_EMU_ROOT="$PWD/root64"
  $ mkdir -p root64
  $ cat > root64/scenario.json <<'JSON'
  > {
  >   "host": { "machine": "x86_64", "kernel": "3.10.0", "style": "procfs" },
  >   "drivers": [ { "prefix": "vka" }, { "prefix": "vke", "loaded": false } ],
  >   "controllers": [
  >     { "host": 0, "family": 8, "srl": 40 },
  >     { "host": 1, "family": 6 },
  >     { "host": 2, "family": 3 }
  >   ]
  > }
  > JSON
  $ vk_access_tool list
  controllers: 2
  c0 /dev/vka15 family 8 driver 2.26.08.006
  c1 /dev/vka14 family 6 driver 2.26.08.006
  $ vk_access_tool srl 0
  40
  $ vk_access_tool set 1 0x403 7 1 2 && vk_access_tool get 1 0x403 7 1
  02

A fault from the scenario: the driver stays busy, the transport gives up.

  $ cat > root64/scenario.json <<'JSON'
  > {
  >   "host": { "machine": "x86_64", "kernel": "3.10.0", "style": "procfs" },
  >   "controllers": [ { "host": 0, "family": 8,
  >     "faults": [ { "type": "busy", "opcode": "0x52" } ] } ]
  > }
  > JSON
  $ vk_access_tool get 0 0x402 11 4
  (0x09:0x0010): Device or resource busy
  [1]

Another device whose name begins with the driver's, at a lower major, and the
VM driver's own names: the driver's line of its own name still wins, and no
controller of the VM driver takes the place of c0.

  $ export VK_EMU_ROOT="$PWD/shadow"
  $ mkdir -p shadow
  $ cat > shadow/scenario.json <<'JSON'
  > { "host": { "char_devices": [ { "major": 250, "name": "vkafake" } ] },
  >   "controllers": [ { "host": 0, "family": 4 }, { "host": 1, "family": 7 },
  >                    { "host": 3, "prefix": "vkavm", "family": 7 } ] }
  > JSON
  $ vk_access_tool list
  controllers: 2
  c0 /dev/vka0 family 4 driver 2.26.08.006
  c1 /dev/vka1 family 7 driver 2.26.08.006
