The command language in plain mode: ambiguous words, contexts and their
prompt, help requests, comments, command scripts and their limits.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ run() { ubocli-emu -s | tail -n +6; }

A prefix shared by two commands is ambiguous; the error repeats the line
and points under the column reached. "h" is a prefix of help and of
history_size:

  $ printf 'con\nh\nxyz\ncontainer frob\n' | run
  CLI > 
  Parsing Error: <Ambiguous command>
  >>> con
  >>>    ^
  CLI > 
  Parsing Error: <Ambiguous command>
  >>> h
  >>> ^
  CLI > 
  Parsing Error: <Unrecognized command>
  >>> xyz
  >>> ^
  CLI > 
  Parsing Error: <Unrecognized subcommand>
  >>> container frob
  >>>           ^
  CLI >  (no-eol)

A group typed alone becomes the context, with its own prompt; an empty
line leaves it:

  $ printf 'container\n\ncontainer\ncreate\n\n\n\n' | run
  CLI > 
  _container > 
  CLI > 
  _container > 
  _container create > 
  _container > 
  CLI > 
  CLI >  (no-eol)

Every command that runs is echoed first with its canonical text; inside a
context the context's words lead. Switches go between the command words and
the positional parameters, and a boolean switch alone reads as TRUE:

  $ printf 'container list /full\ncontainer\nlist /all=no\n' | run | grep Executing
  Executing: container list /full=TRUE 
  Executing: container list /all=FALSE 
  $ printf 'container list /full 2*(1+2)\n' | run | grep Executing
  Executing: container list /full=TRUE 6 

Text left over is refused, and so are unknown switches and a value-taking
switch without its value:

  $ printf 'container list 0 /full\ncontainer list /x\ncontainer scrub /io_delay 1\n' | run
  CLI > 
  Too many parameters
  CLI > 
  Parsing Error: <Unrecognized switch>
  >>> container list /x
  >>>                 ^
  CLI > 
  Parsing Error: <Expecting "=" after switch
  >
  >>> container scrub /io_delay 1
  >>>                           ^
  CLI >  (no-eol)

Help requests: an unknown switch of help, and the FORMAT line of a
command with its switches:

  $ printf 'help /x\ncontainer create volume ?\n' | run
  CLI > 
  Parsing Error: <Unrecognized switch for HELP command>
  >>> help /x
  >>>       ^
  CLI > 
  container create volume - Creates a volume set.
    FORMAT - container create volume {free_space} [{free_space}...]
      /cache - Enables the container's RAW mode cache.
      /label - Specifies the label to assign to the volume set to be created.
  CLI >  (no-eol)

Lines starting with "!" do nothing; "@" runs a script file:

  $ printf '! a comment\n@missing\n' | run
  CLI > 
  CLI > 
  The file 'missing' was not found.
  CLI >  (no-eol)

A script runs like typed lines; from its 4,098th line on it is stopped:

  $ yes '! x' | head -4097 > lines4097
  $ yes '! x' | head -4098 > lines4098
  $ printf '@lines4097\n@lines4098\n' | run
  CLI > 
  CLI > 
  Execution of 'lines4098' was terminated by user.
  CLI >  (no-eol)

A script that runs itself stops at the nesting limit:

  $ echo '@self' > self
  $ printf '@self\n' | run
  CLI > 
  The file 'self' was not run: scripts nest at most 16 deep.
  CLI >  (no-eol)

A number that does not fit in 64 bits is no number: wrapped, 2^64 would
name container 0. Each such value is refused where it stands, and the
container and the history size stay as they were:

  $ mkdir wrap
  $ cat > wrap/scenario.json <<'JSON'
  > {"ubo": {"adapters": [{"disks": [{"bus": 0, "target": 0, "capacity": 2097280}],
  >   "containers": [{"number": 0, "type": "volume", "label": "old",
  >                   "members": [{"disk": 0, "size": 204800}]}]}]}}
  > JSON
  $ printf '%s\n' 'open ubo0' 'container delete 18446744073709551616' \
  >   'container set label 18446744073709551616 x' 'task resume 99999999999999999999' \
  >   'history_size 99999999999999999999' 'container delete -4294967296' 'container list' |
  >   UBO_EMU_ROOT="$PWD/wrap" run
  CLI > 
  Executing: open "ubo0" 
  
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find container>
  >>> container delete 18446744073709551616
  >>>                  ^
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find container>
  >>> container set label 18446744073709551616 x
  >>>                     ^
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find integer>
  >>> task resume 99999999999999999999
  >>>             ^
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find integer>
  >>> history_size 99999999999999999999
  >>>              ^
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find container>
  >>> container delete -4294967296
  >>>                  ^
  UBO0> 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB 
   old
  
  
  UBO0>  (no-eol)

Every step of an expression is computed as written, never wrapped: a
value the parameter cannot hold is refused whether it is written as one
number or reached by a step, and only a number standing alone keeps the
64-bit pattern of a number above the signed range (an identifier written in
hex), where no container, enclosure, drive or size takes it. Each of these
once named container 0, drive (0,0,0), a size of 4 GB or 10 MB, enclosure 0
or a history size of 0; nothing is deleted or created:

  $ printf '%s\n' 'open ubo0' 'container delete 18446744073709551615+1' \
  >   'container delete 0xFFFFFFFFFFFFFFFF+1' 'container delete 18446744073709551615/3' \
  >   'container delete 0-18446744073709551615' 'container delete 18446744073709551615' \
  >   'container create volume ((0,0,0),0xFFFFFFFF00000000*-1)' \
  >   'container create volume ((0,18446744073709551615+1,0),10M)' \
  >   'container create volume ((0,0,0),18446744073709551615+10485761)' \
  >   'enclosure show status -4294967296' 'enclosure show fan 0 0-4294967296' \
  >   'history_size 4294967296' 'history_size 18446744073709551615' 'container list' |
  >   UBO_EMU_ROOT="$PWD/wrap" run
  CLI > 
  Executing: open "ubo0" 
  
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find container>
  >>> container delete 18446744073709551615+1
  >>>                  ^
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find container>
  >>> container delete 0xFFFFFFFFFFFFFFFF+1
  >>>                  ^
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find container>
  >>> container delete 18446744073709551615/3
  >>>                  ^
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find container>
  >>> container delete 0-18446744073709551615
  >>>                  ^
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find container>
  >>> container delete 18446744073709551615
  >>>                  ^
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find free_space>
  >>> container create volume ((0,0,0),0xFFFFFFFF00000000*-1)
  >>>                         ^
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find free_space>
  >>> container create volume ((0,18446744073709551615+1,0),10M)
  >>>                         ^
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find free_space>
  >>> container create volume ((0,0,0),18446744073709551615+10485761)
  >>>                         ^
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find enclosure>
  >>> enclosure show status -4294967296
  >>>                       ^
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find fan>
  >>> enclosure show fan 0 0-4294967296
  >>>                      ^
  UBO0> 
  Executing: history_size 4,294,967,296  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: history_size 18,446,744,073,709,551,615  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB 
   old
  
  
  UBO0>  (no-eol)

A number given for a 32-bit word (a task, a bus, a number of blinks) that
the word cannot hold is refused in the same way, rather than kept as its
low bits, another task, bus or count:

  $ printf '%s\n' 'open ubo0' 'task list 4294967296' 'task resume 4294967296' \
  >   'controller reset_scsi_bus 4294967296' 'disk blink 0 4294967296' |
  >   UBO_EMU_ROOT="$PWD/wrap" run
  CLI > 
  Executing: open "ubo0" 
  
  UBO0> 
  Executing: task list 4,294,967,296  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: task resume 4,294,967,296  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: controller reset_scsi_bus 4,294,967,296  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: disk blink (ID=0) 4,294,967,296  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0>  (no-eol)

So are the other numbers a word holds: an I/O delay, a chunk size (the
sum here is 2^32 + 64 KB), a serial number's words, a partition index, a
memory address, a memory dump's length (a signed word: 2,147,483,648 bytes
and up came in negative and wrote an empty file, saying nothing), the
seconds of taskcount (whose milliseconds fill a 32-bit
word, so neither -1 nor a count past 4,294,967 seconds is a wait), and a
size in bytes given as a negative number. Nothing is changed:

  $ mkdir wide && cat > wide/scenario.json <<'JSON'
  > {"ubo": {"adapters": [{"host": 0,
  >   "disks": [{"bus": 0, "target": 0, "capacity": 4194304},
  >             {"bus": 0, "target": 1, "capacity": 4194304}],
  >   "containers": [{"number": 0, "type": "volume", "members": [{"disk": 0, "size": 204800}]}]}]}}
  > JSON
  $ printf '%s\n' 'open ubo0' 'container set io_delay 0 4294967316' \
  >   'container create stripe /chunk_size=4294967296+65536 ((0,0,0),10M) (0,1,0)' \
  >   'config serial_number set 4294967297 4294967298' 'config setdead 0 4294967296' \
  >   'config dump_memory 4294967296 16 dumpfile' 'config dump_memory 0 2147483648 dumpfile' \
  >   'config dump_memory 0 4294967295 dumpfile' 'config taskcount -1' \
  >   'config taskcount 4294968' 'container reconfigure /partition_size=-1 0' 'container list' |
  >   UBO_EMU_ROOT="$PWD/wide" ubocli-emu -s pmv | tail -n +6
  CLI > 
  Executing: open "ubo0" 
  
  UBO0> 
  Executing: container set io_delay 0 4,294,967,316  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: container create stripe /chunk_size=4,295,032,832  ((BUS=0,ID=0,LUN=0),10,485,760 ) (BUS=0,ID=1,LUN=0) 
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: config serial_number set 4,294,967,297  4,294,967,298  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: config setdead 0 4,294,967,296  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: config dump_memory 4,294,967,296  16  "dumpfile" 
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: config dump_memory 0  2,147,483,648  "dumpfile" 
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: config dump_memory 0  4,294,967,295  "dumpfile" 
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: config taskcount -1  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: config taskcount 4,294,968  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: container reconfigure /partition_size=-1  0 
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB 
  
  
  UBO0>  (no-eol)
  $ test -e dumpfile -o -e wide/dumpfile || echo 'no dump file'
  no dump file

A count, size, time, address or id holds no negative value: a negative
number is refused like any other number its word cannot hold, not taken
as 4,294,967,295 (a memory dump of -1 bytes wrote an empty file and said
nothing), and a blink's count of cycles takes -1 alone. A container
number of -1 gets the answer 4,294,967,295 gets, and a number above the
signed range is echoed as written:

  $ mkdir neg && cat > neg/scenario.json <<'JSON'
  > {"ubo": {"adapters": [{"host": 0,
  >   "disks": [{"bus": 0, "target": 0, "capacity": 4194304},
  >             {"bus": 0, "target": 1, "capacity": 4194304}],
  >   "enclosures": [{"fans": [{"state": 1}, {"state": 2}], "slots": [{"target": 0}]}],
  >   "containers": [{"number": 0, "type": "volume", "members": [{"disk": 0, "size": 204800}]}]}]}}
  > JSON
  $ printf '%s\n' 'open ubo0' 'config dump_memory 0 -1 dumpfile' 'config setdead 0 -1' \
  >   'config serial_number set -1 1' 'config serial_number set 1 -1' \
  >   'diagnostic moderation set Timer -1' 'diagnostic moderation set Count -1' \
  >   'disk set smart /report_count=-1 1' 'container scrub /io_delay=-1 0' \
  >   'container set io_delay 0 -1' 'disk blink 1 -2' 'container delete -1' \
  >   'container delete 4294967295' \
  >   'enclosure show fan -1' 'enclosure show fan 0 -2' \
  >   'container reconfigure /partition_size=9223372036854775808 9' 'container list' |
  >   UBO_EMU_ROOT="$PWD/neg" ubocli-emu -s pmv | tail -n +6
  CLI > 
  Executing: open "ubo0" 
  
  UBO0> 
  Executing: config dump_memory 0  -1  "dumpfile" 
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: config setdead 0 -1  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: config serial_number set -1  1  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: config serial_number set 1  -1  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: diagnostic moderation set Timer -1  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: diagnostic moderation set Count -1  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: disk set smart /report_count=-1  (ID=1) 
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: container scrub /io_delay=-1  0 
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: container set io_delay 0 -1  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Executing: disk blink (ID=1) -2  
  Command Error: <Bad parameter, expecting to find integer.>
  
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find container>
  >>> container delete -1
  >>>                  ^
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find container>
  >>> container delete 4294967295
  >>>                  ^
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find enclosure>
  >>> enclosure show fan -1
  >>>                    ^
  UBO0> 
  Parsing Error: <Bad parameter, expecting to find fan>
  >>> enclosure show fan 0 -2
  >>>                      ^
  UBO0> 
  Executing: container reconfigure /partition_size=9,223,372,036,854,775,808  9 
  Command Error: <The specified container was not found.>
  
  UBO0> 
  Executing: container list 
  Num          Total  Oth Chunk          Scsi   Partition    
  Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  
  ----- ------ ------ --- ------ ------- ------ -------------
   0    Volume  100MB            UnMap'd 0:00:0 64.0KB: 100MB 
  
  
  UBO0>  (no-eol)
  $ test -e dumpfile -o -e neg/dumpfile || echo 'no dump file'
  no dump file

Where a negative number means something it is kept: -1 as a component
is every component of its kind, and a blink of -1 lasts until a blink of
0 stops it (a negative history size keeps every line: history_size.t).
The sleep of taskcount takes its whole range (2,147,484 seconds are more
milliseconds than a signed 32-bit timeout holds):

  $ printf '%s\n' 'open ubo0' 'enclosure show fan 0 -1' 'disk blink 1 -1' 'disk blink 1 0' \
  >   'config taskcount 2147484' | UBO_EMU_ROOT="$PWD/neg" ubocli-emu -s pmv | tail -n +6
  CLI > 
  Executing: open "ubo0" 
  
  UBO0> 
  Executing: enclosure show fan 0 -1 
  
  Enclosure
  ID (B:ID:L) Fan Status       
  ----------- --- -------------
   0  0:06:0   0   OK           
   0  0:06:0   1   BAD          
  
  UBO0> 
  Executing: disk blink (ID=1) -1  
  
  UBO0> 
  Executing: disk blink (ID=1) 0  
  
  UBO0> 
  Executing: config taskcount 2,147,484  
  CT_CREATE_ONE         0
  CT_CREATE_TWO         0
  CT_MERGE_ONE          0
  CT_MERGE_TWO          0
  CT_MIRROR_SCRUB_ONE   0
  CT_MIRROR_CORRUPT_ONE 0
  CT_RAID5_SCRUB_ONE    0
  CT_CCOPY              0
  CT_ZERO               0
  
  UBO0>  (no-eol)
