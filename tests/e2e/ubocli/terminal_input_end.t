The full-screen terminal ends when its input ends, as plain mode does and
with the same status, and waits for a key without spinning: each start
below must end well within its time limit and use almost no processor time.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ export TERM=xterm
  $ run() {
  >   /usr/bin/time -f '%U %S' -o cpu timeout 30 ubocli-emu "$@" >/dev/null 2>&1
  >   echo "status $?"
  >   tail -n 1 cpu | awk '{ print ($1 + $2 < 3) ? "idle" : "busy: " $0 }'
  > }

  $ run -s </dev/null
  status 1
  idle
  $ run </dev/null
  status 1
  idle
  $ printf 'open ubo0\n' | run
  status 1
  idle
  $ run --help </dev/null
  status 1
  idle

A byte above 127 is a key of its own, which the line editor ignores: 0x83
is no Ctrl-C, so the line runs and the session ends with its input, as
does a line with a UTF-8 letter in it:

  $ printf 'x\203y\n' | run
  status 1
  idle
  $ printf 'x\304\203y\n' | run
  status 1
  idle
