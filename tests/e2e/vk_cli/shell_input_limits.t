What the shell takes as a line: at most 4,096 characters. A longer line is
refused whole, holding no more of it than that: the interactive shell says
so and reads on after it, a command file stops there with status 1. A
directory is no command file.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ echo '{"controllers": []}' > root/scenario.json

  $ { printf 'show ver%4088s\n' ''; printf 'show ver%4089s\n' ''; printf 'show ver\n'; } | vk_cli-emu 2>&1; echo "status $?"
  //vkhost> CLI Version = 2.01.09.004
  API Version = 2.06.01.006
  
  //vkhost> Command line too long: at most 4096 characters are accepted; nothing of it was run.
  
  //vkhost> CLI Version = 2.01.09.004
  API Version = 2.06.01.006
  
  //vkhost> status 0

A stream without line ends is one line however long it grows:

  $ head -c 10000000 /dev/zero | vk_cli-emu 2>&1; echo "status $?"
  //vkhost> Command line too long: at most 4096 characters are accepted; nothing of it was run.
  
  status 0
  $ timeout 20 vk_cli-emu -f /dev/zero; echo "status $?"
  Command line too long: at most 4096 characters are accepted; nothing of it was run.
  
  
  status 1

  $ { printf 'show ver\n'; printf 'show ver%4089s\n' ''; printf 'show ver\n'; } > cmds
  $ vk_cli-emu -f cmds; echo "status $?"
  //vkhost> show ver
  CLI Version = 2.01.09.004
  API Version = 2.06.01.006
  
  Command line too long: at most 4096 characters are accepted; nothing of it was run.
  
  
  status 1

  $ mkdir commands
  $ vk_cli-emu -f commands; echo "status $?"
  Failed to open input command file
  
  
  status 1
  $ vk_cli-emu -f missing; echo "status $?"
  Failed to open input command file
  
  
  status 1
