A program started with a standard descriptor closed (cron and some service
managers close standard output) has it opened on /dev/null before anything
else opens a file: the command runs and its status is its own, what it
prints goes nowhere, and no file the program opens (the scenario's lock)
takes the descriptor's place.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir root
  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1], "name": "data"}]}]}
  > JSON
  $ lock() { wc -c < root/.scenario.lock; }

Standard output closed: the name is set, status 0, and the lock file holds
only its count of write-backs (8 bytes), not what the program printed:

  $ vk_cli-emu /c0/u0 set name=nn1 >&-
  $ lock
  8
  $ grep -c '"nn1"' root/scenario.json
  1

Standard error closed, a command that fails: status 1, and nothing more
in the lock file:

  $ vk_cli-emu /c0/u9 show 2>&-
  [1]
  $ lock
  8

Standard input closed: the shell reads an empty input and ends, as at the
end of any input; all three closed, a change still runs to its end:

  $ vk_cli-emu <&-
  //vkhost>  (no-eol)
  $ vk_cli-emu /c0/u0 set name=nn2 <&- >&- 2>&-
  $ lock
  8
  $ grep -c '"nn2"' root/scenario.json
  1
