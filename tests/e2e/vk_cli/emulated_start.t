An emulated machine that cannot be read stops the program at its start,
the reason on standard error and status 1, in every mode; the sandbox must
be named by an absolute path.

  $ mkdir -p cut family dir/scenario.json
  $ echo '{"controllers": [' > cut/scenario.json
  $ echo '{"controllers": [{"host": 0, "family": 5}]}' > family/scenario.json

  $ VK_EMU_ROOT="$PWD/cut" vk_cli-emu show; echo "status $?"
  vk-emu: */cut/scenario.json: [json.exception.parse_error.101] parse error at line 2, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal (glob)
  status 1
  $ VK_EMU_ROOT="$PWD/family" vk_cli-emu </dev/null; echo "status $?"
  vk-emu: */family/scenario.json: controllers[0].family: expected 3, 4, 6, 7, 8 or 9 (glob)
  status 1
  $ echo show > cmds
  $ VK_EMU_ROOT="$PWD/dir" vk_cli-emu -f cmds; echo "status $?"
  vk-emu: */dir/scenario.json: Is a directory (glob)
  status 1

  $ VK_EMU_ROOT=relative vk_cli-emu show; echo "status $?"
  vk-emu: VK_EMU_ROOT must be an absolute path: relative
  status 1
  $ ls
  cmds
  cut
  dir
  family
