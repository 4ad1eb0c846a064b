A program started with a standard descriptor closed (cron and some service
managers close standard output) has it opened on /dev/null before anything
else opens a file: the commands run and the status is their own, what the
program prints goes nowhere, and no file it opens (the scenario's lock)
takes the descriptor's place.

  $ export UBO_EMU_ROOT="$PWD/root"
  $ mkdir root
  $ cat > root/scenario.json <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"bus": 0, "target": 0, "capacity": 2097280}],
  >   "containers": [{"number": 0, "type": "volume", "label": "old",
  >                   "members": [{"disk": 0, "size": 204800}]}]}]}}
  > JSON
  $ lock() { wc -c < root/.scenario.lock; }

Standard output closed: the label is set, `exit` ends with status 0, and
the lock file holds only its count of write-backs (8 bytes), not what the
program printed:

  $ printf 'open ubo0\ncontainer set label 0 new1\nexit\n' | ubocli-emu -s >&-
  $ lock
  8
  $ grep -c '"new1"' root/scenario.json
  1

Standard error closed, and standard input: the commands of the command line
run, and the status is 1 as after any of them; all three closed, the same:

  $ ubocli-emu 'open ubo0 : container set label 0 new2' 2>&- <&- > out
  [1]
  $ grep -A1 'set label' out
  Executing: container set label 0 "new2" 
  
  $ ubocli-emu 'open ubo0 : container set label 0 new3' <&- >&- 2>&-
  [1]
  $ lock
  8
  $ grep -c '"new3"' root/scenario.json
  1

At its prompt with standard input closed, the program reads an empty input
and ends as at the end of any input (status 1):

  $ ubocli-emu -s <&- > out
  [1]
  $ tail -1 out
  CLI >  (no-eol)

The real program, not only the emulated one (whose emulator opens the
descriptors too): with standard output closed, the CLI log file started
first gets a descriptor of its own rather than standard output's, so it
holds what it holds when standard output is open, each line once:

  $ mkdir closed open
  $ (cd closed && ubocli 'logfile start cli.log : history_size 5 : logfile end' >&-)
  [1]
  $ (cd open && ubocli 'logfile start cli.log : history_size 5 : logfile end' > /dev/null)
  [1]
  $ cmp closed/cli.log open/cli.log && cat closed/cli.log
  File cli.log receiving all output.
  
  
  COMMAND: history_size 5  
  Executing: history_size 5  
  \t\tHistory size has been set to 5 (esc)
  
  
  COMMAND: logfile end 
  Executing: logfile end 
