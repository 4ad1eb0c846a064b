The full-screen terminal on a pseudo-terminal whose description has a
meta-mode sequence (xterm's smm, ESC [ ? 1034 h): the program reads every
key with its eighth bit, yet never sends that sequence, which would change
what the terminal's Alt key sends for the shell after the program too (nor
its meta-off sequence, having nothing to undo). The bytes 128 to 255 are
keys of their own that the line editor ignores (0x83 is no Ctrl-C, 0xE8 no
h): the line they were typed on is empty, and Enter shows the next prompt
with nothing between. Ctrl-C at the prompt still ends the program by its
interrupt signal. The waits below only guard against a hang.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cat > pty_keys.py <<'PY'
  > import os, pty, re, select, sys, time
  > pid, fd = pty.fork()
  > if pid == 0:
  >     os.environ["TERM"] = "xterm"
  >     os.execvp("ubocli-emu", ["ubocli-emu"])
  > out = b""
  > def read_until(done, guard=120):
  >     global out
  >     end = time.monotonic() + guard
  >     while not done(out) and time.monotonic() < end:
  >         if select.select([fd], [], [], 1)[0]:
  >             try:
  >                 data = os.read(fd, 4096)
  >             except OSError:  # the program has ended
  >                 return
  >             if not data:
  >                 return
  >             out += data
  > read_until(lambda o: o.count(b"CLI >") == 1)
  > mark = len(out)
  > os.write(fd, bytes(range(128, 256)) + b"\r")
  > read_until(lambda o: o.count(b"CLI >") == 2)
  > between = out[mark:out.rfind(b"CLI >")]
  > print("between the prompts:", re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", between))
  > os.write(fd, b"\x03")
  > read_until(lambda o: False)
  > status = os.waitpid(pid, 0)[1]
  > print("ended by signal", os.WTERMSIG(status) if os.WIFSIGNALED(status) else None)
  > print("meta on sent:", out.count(b"\x1b[?1034h"), "meta off sent:", out.count(b"\x1b[?1034l"))
  > PY
  $ timeout 300 "$PYTHON" pty_keys.py
  between the prompts: b'\r'
  ended by signal 2
  meta on sent: 0 meta off sent: 0

With its input a pipe and its output a file (a screen that may be shown on
a terminal later) the sequence is never sent either, and the eighth bit is
still kept: 0x83 is no Ctrl-C, so the session ends with its input.

  $ printf 'x\203y\n' | TERM=xterm timeout 60 ubocli-emu > screen.out; echo "status $?"
  status 1
  $ "$PYTHON" -c 'import sys; out = open("screen.out", "rb").read(); print("meta on sent:", out.count(b"\x1b[?1034h"), "meta off sent:", out.count(b"\x1b[?1034l"))'
  meta on sent: 0 meta off sent: 0
