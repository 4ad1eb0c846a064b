An emulated machine that cannot be read stops the program at its start,
the reason on standard error and status 1; the sandbox must be named by an
absolute path.

  $ mkdir -p cut host dir/scenario.json
  $ echo '{"ubo": {"adapters": [' > cut/scenario.json
  $ echo '{"ubo": {"adapters": [{"host": 1}, {"host": 1}]}}' > host/scenario.json

  $ UBO_EMU_ROOT="$PWD/cut" ubocli-emu 'open ubo0'; echo "status $?"
  ubo-emu: */cut/scenario.json: [json.exception.parse_error.101] parse error at line 2, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal (glob)
  status 1
  $ UBO_EMU_ROOT="$PWD/host" ubocli-emu -s </dev/null; echo "status $?"
  ubo-emu: */host/scenario.json: ubo.adapters[1].host: used twice (glob)
  status 1
  $ UBO_EMU_ROOT="$PWD/dir" ubocli-emu 'open ubo0'; echo "status $?"
  ubo-emu: */dir/scenario.json: Is a directory (glob)
  status 1

  $ UBO_EMU_ROOT=relative ubocli-emu 'open ubo0'; echo "status $?"
  ubo-emu: UBO_EMU_ROOT must be an absolute path: relative
  status 1
  $ ls
  cut
  dir
  host
