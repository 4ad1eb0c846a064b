The program on an emulated machine whose controllers the program cannot
build yet: versions, the empty list, command files, the interactive shell,
the paths and the focus.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ echo '{"controllers": []}' > root/scenario.json

  $ vk_cli-emu show ver
  CLI Version = 2.01.09.004
  API Version = 2.06.01.006
  
  $ vk_cli-emu show
  
  No controller found.
  Make sure appropriate Ostrane/Varnok device driver(s) are loaded.
  
  $ vk_cli-emu quit
  $ vk_cli-emu '#'
  $ vk_cli-emu -f
  Error: (CLI:041) Invalid shell command.
  
  
  [1]

A command file echoes every line after the prompt, the focus moving the
prompt; an error ends the file with status 1 and the rest is not run:

  $ printf 'show ver\nfocus /\n\nshow\n' > cmds
  $ vk_cli-emu -fx cmds
  //vkhost> show ver
  CLI Version = 2.01.09.004
  API Version = 2.06.01.006
  
  //vkhost> focus /
  
  //vkhost> 
  //vkhost> show
  
  No controller found.
  Make sure appropriate Ostrane/Varnok device driver(s) are loaded.
  
  //vkhost> 
  $ printf 'focus /c0\nshow ver\n' > bad
  $ vk_cli-emu -f bad
  //vkhost> focus /c0
  Error: (CLI:003) Specified controller does not exist.
  
  
  [1]
  $ vk_cli-emu -f missing
  Failed to open input command file
  
  
  [1]
  $ : > empty
  $ vk_cli-emu -f empty
  //vkhost> 

The interactive shell prints its errors and goes on; words are lower-cased
(so //VKHOST names this host); a line of any length is read whole:

  $ printf 'SHOW VER\n   \n//otherhost show\n/\n/u0 show\nfocus\nfocus a b\nfocus /u0\nfocus //VKHOST\nQuit\nshow ver\n' | vk_cli-emu 2>err
  //vkhost> CLI Version = 2.01.09.004
  API Version = 2.06.01.006
  
  //vkhost> //vkhost> //vkhost> //vkhost> //vkhost> //vkhost> //vkhost> //vkhost> 
  //vkhost>  (no-eol)
  $ cat err
  Error: (CLI:054) Remote services are not supported with this software.
  
  Error: (CLI:043) Invalid shell command syntax.
  
  Error: (CLI:002) Syntax Error.
  
  Error: (CLI:042) Invalid shell command URI specified.
  
  Error: (CLI:042) Invalid shell command URI specified.
  
  Error: (CLI:044) Invalid shell command value.
  
  $ printf 'show ver' | vk_cli-emu
  //vkhost> CLI Version = 2.01.09.004
  API Version = 2.06.01.006
  
  $ head -c 3000 /dev/zero | tr '\0' x > long
  $ (cat long; printf '\nshow ver\n') | vk_cli-emu 2>&1 >/dev/null
  Error: (CLI:041) Invalid shell command.
  

A path is read word by word before its controller is looked up: one that
can name nothing is a syntax error even for a controller that is not there,
one that could name something asks for the controller:

  $ for p in /c9/x1 /c9/u0/extra /c9/p0/extra /c9/phy0/extra /c9/e0/slot0/x \
  >          /c9 /c9/u0 /c9/p0 /c9/phy0 /c9/bbu /c9/bbu/anything /c9/e0 /c9/e0/slot0 /c9/e0/x; do
  >   printf '%-17s ' $p; vk_cli-emu $p show 2>&1 | head -n 1
  > done
  /c9/x1            Error: (CLI:002) Syntax Error.
  /c9/u0/extra      Error: (CLI:002) Syntax Error.
  /c9/p0/extra      Error: (CLI:002) Syntax Error.
  /c9/phy0/extra    Error: (CLI:002) Syntax Error.
  /c9/e0/slot0/x    Error: (CLI:002) Syntax Error.
  /c9               Error: (CLI:003) Specified controller does not exist.
  /c9/u0            Error: (CLI:003) Specified controller does not exist.
  /c9/p0            Error: (CLI:003) Specified controller does not exist.
  /c9/phy0          Error: (CLI:003) Specified controller does not exist.
  /c9/bbu           Error: (CLI:003) Specified controller does not exist.
  /c9/bbu/anything  Error: (CLI:003) Specified controller does not exist.
  /c9/e0            Error: (CLI:003) Specified controller does not exist.
  /c9/e0/slot0      Error: (CLI:003) Specified controller does not exist.
  /c9/e0/x          Error: (CLI:003) Specified controller does not exist.

With the old input style the focus is refused:

  $ VK_CLI_INPUT_STYLE=OLD vk_cli-emu focus /
  Error: (CLI:055) Invalid feature, only available with VK_CLI_INPUT_STYLE=new
  
  
  [1]

A user other than root is refused in every mode:

  $ echo '{"host": {"uid": 1000}, "controllers": []}' > root/scenario.json
  $ vk_cli-emu show
  Error: (CLI:001) Only root/administrator can run this program.
  
  
  [1]
  $ vk_cli-emu -f cmds
  Error: (CLI:001) Only root/administrator can run this program.
  
  
  [1]
  $ vk_cli-emu < /dev/null
  Error: (CLI:001) Only root/administrator can run this program.
  
  
  [1]
