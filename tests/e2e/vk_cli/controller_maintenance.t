Controller-wide maintenance on an emulated older controller: rescans, the
commit and the rebuild task rate, with the lines they leave in the
management log.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"host": {"time": 1231423407},
  >  "controllers": [
  >   {"host": 0, "family": 3, "model": "TR-3008", "ports": 4,
  >    "drives": [{"port": 0, "capacity": 1000000}, {"port": 1, "capacity": 1000000},
  >               {"port": 2, "capacity": 1000000, "detected": false}],
  >    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]}
  > JSON

A rescan names what the controller found; noscan leaves the operating
system out of it, and every noscan word is one rescan:

  $ vk_cli-emu /c0 rescan
  Rescanning controller /c0 for units and drives ...Done.
  Found the following unit(s): [none].
  Found the following drive(s): [/c0/p2].
  
  $ vk_cli-emu /c0 rescan noscan help
  Rescanning controller /c0 for units and drives ...Done.
  Found the following unit(s): [none].
  Found the following drive(s): [/c0/p2].
    /cx rescan [noscan] NOTE: Does not import non-JBOD on Tarsis/Umbrel models.
  
  
  $ vk_cli-emu /c0 rescan now
  Error: (CLI:032) Invalid controller command syntax.
  
  
  [1]

At the top, rescan covers every controller; with the old input style the
controllers can be named, and every word is checked first:

  $ vk_cli-emu rescan noscan
  Rescanning controller /c0 for units and drives ...Done.
  Found the following unit(s): [none].
  Found the following drive(s): [/c0/p2].
  
  $ vk_cli-emu rescan c0
  Error: (CLI:089) Invalid rescan command.
  
  
  [1]
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu rescan C0 noscan
  Rescanning controller /c0 for units and drives ...Done.
  Found the following unit(s): [none].
  Found the following drive(s): [/c0/p2].
  
  
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu maint rescan c0 c1
  Rescanning controller /c0 for units and drives ...Done.
  Found the following unit(s): [none].
  Found the following drive(s): [/c0/p2].
  Error: (CLI:003) Specified controller does not exist.
  
  
  [1]
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu rescan c0 now
  Error: (CLI:016) Invalid argument in maint command.
  
  
  [1]

The commit, and the rebuild task rate set the old way:

  $ vk_cli-emu /c0 commit
  Committing transactions on controller /c0 ...Done.
  
  
  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu set rebuild c0 3
  Setting Rebuild task rate on /c0 to [3] (Balanced Rebuild and I/O) ... Done.
  
  

Only the rescans and the rate are logged:

  $ cat root/var/log/vk_mgmt.log
  Thu Jan  8 14:03:27 2009 CLI [Rescan Controller(controller=0, make os aware=yes): Success]
  Thu Jan  8 14:03:27 2009 CLI [    Rescan found drive on port2]
  Thu Jan  8 14:03:27 2009 CLI [Rescan Controller(controller=0, make os aware=no): Success]
  Thu Jan  8 14:03:27 2009 CLI [    Rescan found drive on port2]
  Thu Jan  8 14:03:27 2009 CLI [Rescan Controller(controller=0, make os aware=no): Success]
  Thu Jan  8 14:03:27 2009 CLI [    Rescan found drive on port2]
  Thu Jan  8 14:03:27 2009 CLI [Rescan Controller(controller=0, make os aware=no): Success]
  Thu Jan  8 14:03:27 2009 CLI [    Rescan found drive on port2]
  Thu Jan  8 14:03:27 2009 CLI [Rescan Controller(controller=0, make os aware=yes): Success]
  Thu Jan  8 14:03:27 2009 CLI [    Rescan found drive on port2]
  Thu Jan  8 14:03:27 2009 CLI [Set Rebuild Rate(controller=0, rate=3): Success]
