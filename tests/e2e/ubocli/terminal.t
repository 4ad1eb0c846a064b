The full-screen terminal, driven in tmux as a user drives it: the prompt
and the status line, a long output paged with space, Enter and Q, a long
line wrapped on 80 columns, the insert/overwrite indicator, the history on
the arrow keys, a resize of the pane, and the terminal given back when the
program ends, also on SIGTERM. Each step waits until the screen shows the
whole state the next check reads (not merely some text of it), so no check
depends on how soon the program draws; the wait's two minutes only guard
against a hang.

  $ command -v ubocli-emu >/dev/null && command -v tmux >/dev/null || exit 80
  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ SOCK="$CRAMTMP/tmux.sock"
  $ echo 'set -g default-terminal screen' > tmux.conf
  $ cat > run.sh <<'EOF'
  > sh -c 'echo $$ > pid; exec ubocli-emu'
  > echo "status=$?"
  > stty -a | tr ' ;' '\n\n' | grep -x -e icanon -e -icanon -e echo -e -echo
  > exec sleep 600
  > EOF
  $ start() { tmux -S "$SOCK" -f tmux.conf new-session -d -s t -x ${1:-80} -y ${2:-24} "sh $PWD/run.sh"; }
  $ screen() { tmux -S "$SOCK" capture-pane -p -t t; }
  $ shows() {
  >   for i in $(seq 1200); do screen > shot; eval "$1" && return 0; sleep 0.1; done
  >   echo "the screen never met: $1"; cat shot; return 1
  > }
  $ wait_for() { want=$1; shows 'grep -qF -- "$want" shot'; }
  $ prompt_last() { want=$1; shows '[ "$(tail -2 shot | head -1)" = "CLI >" ] && grep -qF -- "$want" shot'; }
  $ line_last() { want=$1; shows '[ "$(grep "^CLI >" shot | tail -1)" = "$want" ]'; }
  $ ended() { shows '[ "$(grep -v "^$" shot | tail -1)" = echo ]'; }
  $ press() { tmux -S "$SOCK" send-keys -t t "$@"; }

The banner, the prompt, and the indicator at the right end of the status
line:

  $ start; shows 'grep -q "^CLI >" shot && tail -1 shot | grep -qF "<INS>"'
  $ screen | head -6
  --------------------------------------------------------------------------------
  Brannic UBO RAID Controller Command Line Interface
  Copyright 1998-2006 Telmora Corp. All rights reserved.
  --------------------------------------------------------------------------------
  
  CLI >
  $ screen | tail -1
                                                                          <INS>

A long output stops at the page prompt on the last output row; space shows
the next screenful, Enter one more line, Q ends the output:

  $ press help Enter; wait_for "( <SPACEBAR>"
  $ screen | sed -n 23p
  ( <SPACEBAR>:next screen, <Enter>:next line, <C>:Continuous, <Q>:Quit Early )
  $ before=$(screen | sed -n 22p)
  $ press Space; shows '[ "$(sed -n 22p shot)" != "$before" ] && sed -n 23p shot | grep -qF "( <SPACEBAR>"'
  $ [ "$(screen | sed -n 22p)" != "$before" ] && echo next screen
  next screen
  $ before=$(screen | sed -n 22p)
  $ press Enter; shows '[ "$(sed -n 21p shot)" = "$before" ] && sed -n 23p shot | grep -qF "( <SPACEBAR>"'
  $ [ "$(screen | sed -n 21p)" = "$before" ] && echo one more line
  one more line
  $ press q; shows '! grep -q SPACEBAR shot && [ "$(tail -2 shot | head -1)" = "CLI >" ]'
  $ screen | grep -c "SPACEBAR"
  0
  [1]
  $ screen | tail -2
  CLI >
                                                                          <INS>

A line of 200 characters is wrapped on 80 columns, as typed and as echoed
in the parse error:

  $ press $(printf 'x%.0s' $(seq 200)) Enter; prompt_last "Unrecognized command"
  $ screen | grep -E '^(CLI > |>>> )?x+$' | awk '{ print length($0) }'
  80
  80
  46
  80
  80
  44

The insert key switches the indicator; the arrow keys bring back earlier
lines:

  $ press IC; wait_for "<OVR>"
  $ screen | tail -1
                                                                          <OVR>
  $ press IC; wait_for "<INS>"
  $ press "help /x" Enter; prompt_last "Unrecognized switch"
  $ press Up; line_last "CLI > help /x"
  $ press Up; shows 'grep "^CLI >" shot | tail -1 | grep -q "^CLI > xxxxxxxx"'
  $ press Down; line_last "CLI > help /x"
  $ screen | grep '^CLI > ' | tail -1
  CLI > help /x

A larger pane: the status line moves to the new bottom and right end, and
the line being edited is drawn again at the top:

  $ tmux -S "$SOCK" resize-window -t t -x 100 -y 30
  $ shows '[ "$(head -1 shot)" = "CLI > help /x" ] && [ "$(sed -n 30p shot)" = "$(printf "%92s<INS>" "")" ]'
  $ tmux -S "$SOCK" display -p -t t '#{pane_width}x#{pane_height}'
  100x30
  $ screen | head -1
  CLI > help /x
  $ screen | sed -n 30p
                                                                                              <INS>

Ctrl-C at the page prompt ends the program with status 1; the terminal is
back in its line mode with echo:

  $ press C-u Enter; press help Enter; wait_for "( <SPACEBAR>"
  $ press C-c; ended
  $ screen | grep -v '^$' | tail -3
  status=1
  icanon
  echo
  $ tmux -S "$SOCK" kill-server

A pane of another size than the terminal description's 80 x 24 from the
start: the status line is its last row, the indicator at its right end.
SIGTERM restores the terminal before the program dies of it:

  $ SOCK="$CRAMTMP/tmux2.sock"
  $ start 60 15; shows 'grep -q "^CLI >" shot && tail -1 shot | grep -qF "<INS>"'
  $ screen | wc -l
  15
  $ screen | tail -1
                                                      <INS>
  $ kill -TERM $(cat pid); ended
  $ screen | grep -v '^$' | tail -3
  status=143
  icanon
  echo
  $ tmux -S "$SOCK" kill-server

A machine the emulator cannot use stops the program before it takes the
terminal: the error shows on the screen as it was, and the terminal stays
in its line mode with echo:

  $ SOCK="$CRAMTMP/tmux3.sock"
  $ export UBO_EMU_ROOT="$CRAMTMP/broken"; mkdir "$UBO_EMU_ROOT"
  $ echo '{"ubo": {"adapters": [{"host": "x"}]}}' > "$UBO_EMU_ROOT/scenario.json"
  $ start; ended
  $ screen | grep -v '^$' | tail -3
  status=1
  icanon
  echo
  $ screen | tr -d '\n' | grep -o 'ubo-emu: .*scenario.json: ubo.adapters\[0\].host: expected an integer'
  ubo-emu: */broken/scenario.json: ubo.adapters[0].host: expected an integer (glob)
  $ tmux -S "$SOCK" kill-server
