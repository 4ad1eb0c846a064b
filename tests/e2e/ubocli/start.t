The program in plain mode, started from the command line: the banner and
the prompt, the end of standard input, the usage text, commands given as
arguments and split at the separator, and the options it refuses.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ cli() { ubocli-emu "$@" > out; s=$?; tail -n +6 out; return $s; }

With -s the banner, framed by two rules of 80 dashes, goes to standard
output and the prompt follows; the end of standard input ends the program
with status 1:

  $ ubocli-emu -s < /dev/null
  --------------------------------------------------------------------------------
  Brannic UBO RAID Controller Command Line Interface
  Copyright 1998-2006 Telmora Corp. All rights reserved.
  --------------------------------------------------------------------------------
  
  CLI >  (no-eol)
  [1]
  $ echo "rule $(ubocli-emu -s < /dev/null | head -1 | tr -d '\n' | wc -c)"
  rule 80

-h prints the usage and ends with status 0:

  $ ubocli-emu -h
  
  
  ubocli {-d [c]} {-h} {-k} {-s}
  
  General description of the cli, i.e. what is it?
  
      -d [c] Deliminator change from default of ':'.
      -h     Help for command line arguments for cli.
      -k     Keep going when finished with command line arguments.
      -s     Simple window processing, don't hit return to continue, etc.
  
      -l [n] Select a level of debug messages, 1=fewest messages, 5=most messages, default=no messages
  
      -f [filename] Enter a name for the debug file, default is '/var/log/dbg.api'
  
      select a module for debug messages
      -m all        Output every kind of messages
           DEBUG     - debuggin info, should be none of these
           THROW     - exceptions
      -m ADAPTER    Output all messages going to/from adapter
           AIF       - messages from adapter
           DRIVER    - messages around calls to adapter
           FIB       - all fibs to adapter
           IOCTL     - all ioctls to adapter
           SNMP      - snmp
      -m infra      Output infra-structure
           LOCK      - locks on adapters
           MUTEX     - mutexes
           SEMA      - semaphores
           SIGNAL    - signal handling
           THREAD    - threads
      -m other      Output anything else
           LATER     - functions put off untill later
           MISC      - miscellaneous function calls
           MISSED    - functions inadvertenly overlooked
           TERM      - termio stuff
  
  

Commands on the command line are split at ":", each preceded by a blank
line, after the banner (left out below); the program ends with status 1
once they ran. Two separators in a row give two commands:

  $ cli 'con:help /x'
  
  Parsing Error: <Ambiguous command>
  >>> con
  >>>    ^
  
  Parsing Error: <Unrecognized switch for HELP command>
  >>> help /x 
  >>>       ^
  [1]
  $ cli 'foo::bar'
  
  Parsing Error: <Unrecognized command>
  >>> foo
  >>> ^
  
  Parsing Error: <Unrecognized command>
  >>> bar 
  >>> ^
  [1]

-d chooses the separator: one character, a character between two equal
ones, or, as the option's own value, the next argument; any other length
changes nothing:

  $ cli -d ';' 'foo;bar'
  
  Parsing Error: <Unrecognized command>
  >>> foo
  >>> ^
  
  Parsing Error: <Unrecognized command>
  >>> bar 
  >>> ^
  [1]
  $ cli '-d"|"' 'foo|bar'
  
  Parsing Error: <Unrecognized command>
  >>> foo
  >>> ^
  
  Parsing Error: <Unrecognized command>
  >>> bar 
  >>> ^
  [1]
  $ cli -d\; 'foo;bar'
  
  Parsing Error: <Unrecognized command>
  >>> foo
  >>> ^
  
  Parsing Error: <Unrecognized command>
  >>> bar 
  >>> ^
  [1]
  $ cli -dab 'foo;bar:baz'
  
  Parsing Error: <Unrecognized command>
  >>> foo;bar
  >>> ^
  
  Parsing Error: <Unrecognized command>
  >>> baz 
  >>> ^
  [1]

An option with its value longer than 29 characters is refused:

  $ ubocli-emu -F /var/log/a-debug-file-with-a-long-name -s < /dev/null
  The option '-F/var/log/a-debug-file-with-a-long-name' is too long: at most 29 characters are accepted.
  [1]

A debug log that cannot be opened at start ends the program with status 1:

  $ ubocli-emu -L3 -F /no/such/dir/dbg.api -s < /dev/null
  Command Error: <Failed to open debug file,   2=No such file or directory.>
  [1]

The hidden engineering set answers only to its access word; the word is a
setting:

  $ echo 'config ?' | ubocli-emu -s | tail -n +6 | head -4
  CLI > 
  Parsing Error: <Unrecognized command>
  >>> config ?
  >>> ^
  $ echo 'config ?' | ubocli-emu pmv -s | tail -n +6 | head -4
  CLI > 
  config break - Used to cause the controller to break.  This will cause the
                 controller to cease functioning.
  config cache_stat - Shows global statistics for the RAW mode cache.
  $ echo 'config ?' | UBOCLI_CONFIG_WORD=other ubocli-emu pmv -s | tail -n +6 | head -4
  
  Parsing Error: <Unrecognized command>
  >>> pmv 
  >>> ^
  $ echo 'config ?' | UBOCLI_CONFIG_WORD=other ubocli-emu other -s | tail -n +6 | head -4
  CLI > 
  config break - Used to cause the controller to break.  This will cause the
                 controller to cease functioning.
  config cache_stat - Shows global statistics for the RAW mode cache.
