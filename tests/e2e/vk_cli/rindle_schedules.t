The weekly task schedule of the newer controller families: its tables, tasks
added with the add verb and the old-style sched command, removed with del,
and the refusals of bad task times and days.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"host": {"time": 1231423407},
  >  "controllers": [
  >   {"host": 0, "family": 4,
  >    "schedule": {"rebuild": true,
  >                 "slots": [{"slot": 1, "rebuild": {"start": "Wed 01:00", "hours": 3}},
  >                           {"slot": 2, "rebuild": {"start": 10065, "hours": 1}},
  >                           {"slot": 3, "selftest": "Tue 14:00",
  >                            "verify": {"start": "Fri 22:30", "hours": 5}}]}},
  >   {"host": 1, "family": 7, "srl": 36,
  >    "schedule": {"slots": [
  >      {"slot": 0, "rebuild": {"start": "Sun 01:00", "hours": 1},
  >       "verify": {"start": "Sat 23:00", "hours": 6}},
  >      {"slot": 1, "rebuild": {"start": "Mon 01:00", "hours": 1}},
  >      {"slot": 2, "rebuild": {"start": "Tue 01:00", "hours": 1}},
  >      {"slot": 3, "rebuild": {"start": "Wed 01:00", "hours": 1}},
  >      {"slot": 4, "rebuild": {"start": "Thu 01:00", "hours": 1}},
  >      {"slot": 5, "rebuild": {"start": "Fri 01:00", "hours": 1}},
  >      {"slot": 6, "rebuild": {"start": "Sat 01:00", "hours": 1}}]}},
  >   {"host": 2, "family": 3}]}
  > JSON

The three tables. A start of 10065 is past the end of the week's last quarter
hour: shown as empty.

  $ vk_cli-emu /c0 show rebuild verify selftest
  
  Rebuild Schedule for Controller /c0
  ========================================================
  Slot\tDay\tHour\t\tDuration\tStatus (esc)
  --------------------------------------------------------
  1\t-  \t-   \t\t-          \tenabled (esc)
  2\tWed\t1:00am\t\t 3 hr(s)\tenabled (esc)
  3\t-  \t-   \t\t-          \tenabled (esc)
  4\t-  \t-   \t\t-          \tenabled (esc)
  5\t-  \t-   \t\t-          \tenabled (esc)
  6\t-  \t-   \t\t-          \tenabled (esc)
  7\t-  \t-   \t\t-          \tenabled (esc)
  
  Verify Schedule for Controller /c0
  ========================================================
  Slot\tDay\tHour\t\tDuration\tStatus (esc)
  --------------------------------------------------------
  1\t-  \t-   \t\t-          \tdisabled (esc)
  2\t-  \t-   \t\t-          \tdisabled (esc)
  3\t-  \t-   \t\t-          \tdisabled (esc)
  4\tFri\t10:00pm\t\t 5 hr(s)\tdisabled (esc)
  5\t-  \t-   \t\t-          \tdisabled (esc)
  6\t-  \t-   \t\t-          \tdisabled (esc)
  7\t-  \t-   \t\t-          \tdisabled (esc)
  
  
  Selftest Schedule for Controller /c0
  ========================================================
  Slot\tDay\tHour\t\tUDMA\t\tSMART (esc)
  --------------------------------------------------------
  1\t-  \t-   \t\tdisabled   \tdisabled (esc)
  2\t-  \t-   \t\tdisabled   \tdisabled (esc)
  3\t-  \t-   \t\tdisabled   \tdisabled (esc)
  4\tTue\t2:00pm\t\tdisabled   \tdisabled (esc)
  5\t-  \t-   \t\tdisabled   \tdisabled (esc)
  6\t-  \t-   \t\tdisabled   \tdisabled (esc)
  7\t-  \t-   \t\tdisabled   \tdisabled (esc)
  
  $ vk_cli-emu /c1 show verify
  /c1 basic verify weekly preferred start: Sunday, 12:00AM
  

Adding takes the first free slot; 10065 is not free. The task is written
through the management log and read back by the next process:

  $ vk_cli-emu /c0 add rebuild=sun:0:24
  Adding scheduled rebuild to slot 1 for [Sun, 12:00AM, 24hr(s)] ... Done.
  
  $ vk_cli-emu /c0 add rebuild=sat:12:1 rebuild=SAT:13:1
  Adding scheduled rebuild to slot 4 for [Sat, 12:00PM, 1hr(s)] ... Done.
  Adding scheduled rebuild to slot 5 for [Sat, 1:00PM, 1hr(s)] ... Done.
  
  $ vk_cli-emu /c0 add verify=mon:3:2 selftest=sat:23
  Adding scheduled verify to slot 1 for [Mon, 3:00AM, 2hr(s)] ... Done.
  [Sat, 11:00PM] ... Done.
  
  $ vk_cli-emu /c0 show rebuild
  
  Rebuild Schedule for Controller /c0
  ========================================================
  Slot\tDay\tHour\t\tDuration\tStatus (esc)
  --------------------------------------------------------
  1\tSun\t12:00am\t\t24 hr(s)\tenabled (esc)
  2\tWed\t1:00am\t\t 3 hr(s)\tenabled (esc)
  3\t-  \t-   \t\t-          \tenabled (esc)
  4\tSat\t12:00pm\t\t 1 hr(s)\tenabled (esc)
  5\tSat\t1:00pm\t\t 1 hr(s)\tenabled (esc)
  6\t-  \t-   \t\t-          \tenabled (esc)
  7\t-  \t-   \t\t-          \tenabled (esc)
  
  $ head -1 root/var/log/vk_mgmt.log
  Thu Jan  8 14:03:27 2009 CLI [Set Rebuild Task(controller=0, slot=0, start=Sun.00:00, duration=1440): Success]
  $ grep -o 'Set .*' root/var/log/vk_mgmt.log
  Set Rebuild Task(controller=0, slot=0, start=Sun.00:00, duration=1440): Success]
  Set Rebuild Task(controller=0, slot=3, start=Sat.12:00, duration=60): Success]
  Set Rebuild Task(controller=0, slot=4, start=Sat.13:00, duration=60): Success]
  Set Verify Task(controller=0, slot=0, start=Mon.03:00, duration=120): Success]
  Set Selftest Task(controller=0, slot=0, start=Sat.23:00): Success]

A full schedule is said so, and is no error:

  $ vk_cli-emu /c1 add rebuild=mon:1:1
  Rebuild schedule full - delete one or more slots before adding.
  
  

Bad task times and days: no duration (49), a duration after the hour of a
selftest (17), an unknown day (61), an hour out of range, tested before the
day (49), nothing at all (48); slots outside 1..7 and a slot that is no
number (48):

  $ for w in rebuild=sun:2 selftest=sat:23:2 rebuild=xyz:2:4 rebuild=xyz:25:4 \
  >          rebuild=sun:1:25 rebuild= verify=sun:x:1; do
  >   vk_cli-emu /c0 add $w 2>&1 | head -1; done
  Error: (CLI:049) Invalid background task time * (glob)
  Error: (CLI:017) Invalid argument in sched command.
  Error: (CLI:061) Invalid background task day * (glob)
  Error: (CLI:049) Invalid background task time * (glob)
  Error: (CLI:049) Invalid background task time * (glob)
  Error: (CLI:048) Invalid background task slot number.
  Error: (CLI:049) Invalid background task time * (glob)
  $ for w in rebuild=0 verify=8 selftest=abc rebuild=-1; do
  >   vk_cli-emu /c0 del $w 2>&1 | head -1; done
  Error: (CLI:048) Invalid background task slot number.
  Error: (CLI:048) Invalid background task slot number.
  Error: (CLI:048) Invalid background task slot number.
  Error: (CLI:048) Invalid background task slot number.

Removing writes the slot, whether or not it held a task:

  $ vk_cli-emu /c0 del rebuild=7 selftest=4 verify=4
  Removing scheduled rebuild slot [7] ... Done.
  Removing scheduled selftest slot [4] ... Done.
  Removing scheduled verify slot 4 ... Done.
  
  $ vk_cli-emu /c0 show selftest | sed -n 9p
  4\t-  \t-   \t\tdisabled   \tdisabled (esc)

The slot is the number the value begins with; what follows it is ignored:

  $ vk_cli-emu /c0 del rebuild=7x selftest=+4 verify=004
  Removing scheduled rebuild slot [7] ... Done.
  Removing scheduled selftest slot [4] ... Done.
  Removing scheduled verify slot 4 ... Done.
  

With basic verify (c1, its verify schedule in the basic state) a verify
change warns that it concerns advanced verify only; the last timed verify
stays, and an empty slot is said to be deleted already:

  $ vk_cli-emu /c1 del verify=1
  WARNING: A background verify task may be deleted from the schedule,
  however, this operation is associated with Advanced Verify only,
  and not Basic Verify.
  
  Cannot delete last scheduled task. At least one task must remain.
  
  $ vk_cli-emu /c1 del verify=2
  WARNING: A background verify task may be deleted from the schedule,
  however, this operation is associated with Advanced Verify only,
  and not Basic Verify.
  
  Task has already been deleted.
  

The old-style sched command: nothing after the controller shows the table;
add takes d<day> h<hour> t<hours>, remove a slot number; selftest enable and
disable take all tasks or s0 / s1:

  $ vk_cli-emu sched rebuild c0 | head -4
  
  Rebuild Schedule for Controller /c0
  ========================================================
  Slot\tDay\tHour\t\tDuration\tStatus (esc)
  $ vk_cli-emu sched rebuild c0 list
  Error: (CLI:017) Invalid argument in sched command.
  
  
  [1]
  $ vk_cli-emu sched rebuild c0 add d1 h2 t3
  Adding scheduled rebuild to slot 6 for [Mon, 2:00AM, 3hr(s)] ... Done.
  
  $ vk_cli-emu sched verify c0 add d6 h23x t24
  Adding scheduled verify to slot 2 for [Sat, 11:00PM, 24hr(s)] ... Done.
  
  $ vk_cli-emu sched selftest c0 add d0 h5
  [Sun, 5:00AM] ... Done.
  
  $ vk_cli-emu sched rebuild c0 add d7 h2 t3
  Error: (CLI:049) Invalid background task time * (glob)
  
  
  [1]
  $ vk_cli-emu sched rebuild c0 add d1 h2
  Error: (CLI:049) Invalid background task time * (glob)
  
  
  [1]
  $ vk_cli-emu sched rebuild c0 add d1 h2 t3 now
  Error: (CLI:017) Invalid argument in sched command.
  
  
  [1]
  $ vk_cli-emu sched rebuild c0 remove 8
  Error: (CLI:048) Invalid background task slot number.
  
  
  [1]
  $ vk_cli-emu sched rebuild c0 remove 6 7
  Error: (CLI:017) Invalid argument in sched command.
  
  
  [1]
  $ vk_cli-emu sched rebuild c0 remove 6
  Removing scheduled rebuild slot [6] ... Done.
  
  $ vk_cli-emu sched selftest c0 enable s1
  Sending commands to enable selftest task 1...Done. 
  
  
  $ vk_cli-emu sched selftest c0 enable S2
  Error: (CLI:017) Invalid argument in sched command.
  
  
  [1]
  $ vk_cli-emu sched selftest c0 disable
  Sending commands to disable all selftest tasks ... Done.  
  
  
  $ vk_cli-emu sched selftest c0 enable
  Sending commands to enable all selftest tasks ... Done. 
  
  
  $ vk_cli-emu sched selftest c0 enable s0 s1
  Sending commands to enable selftest task 0...Error: (CLI:017) Invalid argument in sched command.
  
  
  [1]
  $ vk_cli-emu sched rebuild c0 disable
  Disabling scheduled rebuilds on controller /c0 ... Done.
  
  $ vk_cli-emu sched verify c0 enable now
  Error: (CLI:064) Invalid set verify command.
  
  
  [1]
  $ vk_cli-emu sched verify c0 enable
  Enabling scheduled verifies on controller /c0 ...  Done.
  
  $ vk_cli-emu /c0 show rebuild verify selftest
  
  Rebuild Schedule for Controller /c0
  ========================================================
  Slot\tDay\tHour\t\tDuration\tStatus (esc)
  --------------------------------------------------------
  1\tSun\t12:00am\t\t24 hr(s)\tdisabled (esc)
  2\tWed\t1:00am\t\t 3 hr(s)\tdisabled (esc)
  3\t-  \t-   \t\t-          \tdisabled (esc)
  4\tSat\t12:00pm\t\t 1 hr(s)\tdisabled (esc)
  5\tSat\t1:00pm\t\t 1 hr(s)\tdisabled (esc)
  6\t-  \t-   \t\t-          \tdisabled (esc)
  7\t-  \t-   \t\t-          \tdisabled (esc)
  
  Verify Schedule for Controller /c0
  ========================================================
  Slot\tDay\tHour\t\tDuration\tStatus (esc)
  --------------------------------------------------------
  1\tMon\t3:00am\t\t 2 hr(s)\tenabled (esc)
  2\tSat\t11:00pm\t\t24 hr(s)\tenabled (esc)
  3\t-  \t-   \t\t-          \tenabled (esc)
  4\t-  \t-   \t\t-          \tenabled (esc)
  5\t-  \t-   \t\t-          \tenabled (esc)
  6\t-  \t-   \t\t-          \tenabled (esc)
  7\t-  \t-   \t\t-          \tenabled (esc)
  
  
  Selftest Schedule for Controller /c0
  ========================================================
  Slot\tDay\tHour\t\tUDMA\t\tSMART (esc)
  --------------------------------------------------------
  1\tSat\t11:00pm\t\tenabled   \tenabled (esc)
  2\tSun\t5:00am\t\tenabled   \tenabled (esc)
  3\t-  \t-   \t\tenabled   \tenabled (esc)
  4\t-  \t-   \t\tenabled   \tenabled (esc)
  5\t-  \t-   \t\tenabled   \tenabled (esc)
  6\t-  \t-   \t\tenabled   \tenabled (esc)
  7\t-  \t-   \t\tenabled   \tenabled (esc)
  

Over all controllers the tables of the controllers that have schedules:

  $ vk_cli-emu show rebuild | grep Schedule
  Rebuild Schedule for Controller /c0
  Rebuild Schedule for Controller /c1

A write that fails leaves the progress text and ends with the library's
error; the log says it failed:

  $ "${PYTHON:-python3}" - <<'PY'
  > import json
  > s = json.load(open('root/scenario.json'))
  > s['controllers'][0]['faults'] = [{"type": "param", "table": "0x8415", "id": 3, "op": "set"}]
  > json.dump(s, open('root/scenario.json', 'w'))
  > PY
  $ vk_cli-emu /c0 add rebuild=tue:4:2
  Adding scheduled rebuild to slot 6 for  Parameter index does not exist
  
  
  [1]
  $ tail -1 root/var/log/vk_mgmt.log | grep -o 'Set .*'
  Set Rebuild Task(controller=0, slot=5, start=Tue.04:00, duration=120): Failed]

The add verb takes schedule words as they come; the first other word starts
a unit, which needs a type:

  $ vk_cli-emu /c1 add
  Error: (CLI:032) Invalid controller command syntax.
  
  
  [1]
  $ vk_cli-emu /c1 add disk=0:1 rebuild=mon:1:1
  Error: (CLI:057) Invalid argument in add command.
  
  
  [1]
