The settings of the newer controller families: the rebuild=, verify= and
selftest= set keywords, basic verify with its preferred start, the
force-drive-cache and AV-mode policies, and what each family has of the
ignore-FUA-write and cache-on-degrade policies and of the port count.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"host": {"time": 1231423407},
  >  "controllers": [
  >   {"host": 0, "family": 4, "ports": 8,
  >    "schedule": {"rebuild_rate": 2, "slots": [{"slot": 0, "selftest": "Sun 01:00"}]}},
  >   {"host": 1, "family": 6, "ports": 4, "params": {"0x403": {"10": 2}}},
  >   {"host": 2, "family": 7, "srl": 36, "ports": 4,
  >    "schedule": {"verify": 2,
  >                 "slots": [{"slot": 0, "verify": {"start": "Sat 23:00", "hours": 6}}]}},
  >   {"host": 3, "family": 8, "ports": 5}]}
  > JSON

Rates, the schedule switches and the refusals of the rebuild= and verify=
words:

  $ vk_cli-emu /c0 set rebuild=3
  Setting Rebuild task rate on /c0 to [3] (Balanced Rebuild and I/O) ... Done.
  
  $ vk_cli-emu /c0 set rebuild=3x
  Error: (CLI:150) Rate input must be numeric and in the range of [1..5].
  
  
  [1]
  $ vk_cli-emu /c0 set rebuild=3 now
  Error: (CLI:014) Invalid argument in set command.
  
  
  [1]
  $ vk_cli-emu /c0 set rebuild=enable now
  Error: (CLI:063) Invalid set rebuild command.
  
  
  [1]
  $ vk_cli-emu /c0 set rebuild=sometimes
  Error: (CLI:063) Invalid set rebuild command.
  
  
  [1]
  $ vk_cli-emu /c0 set rebuild=disable
  Disabling scheduled rebuilds on controller /c0 ... Done.
  
  $ vk_cli-emu /c0 set verify=4
  Setting Verify task rate on /c0 to [4] (Faster Verify) ... Done.
  
  $ vk_cli-emu /c0 set verify=enable
  Enabling scheduled verifies on controller /c0 ...  Done.
  
  $ vk_cli-emu /c0 set verify=often
  Error: (CLI:064) Invalid set verify command.
  
  
  [1]
  $ vk_cli-emu /c0 set verify=basic
  Error: (CLI:148) Basic/Advanced Verify not supported.
  
  
  [1]
  $ vk_cli-emu /c0 set verify=advanced
  Error: (CLI:148) Basic/Advanced Verify not supported.
  
  
  [1]

Basic verify on a controller that has it: without a preferred start it is
Saturday, shown as midnight (the start stored is one minute past); the
preferred start is read back by the next process:

  $ vk_cli-emu /c2 set verify=basic
  Setting /c2 basic verify preferred time to [Sat, 12:00AM] ... Done.
  
  $ vk_cli-emu /c2 show verify
  /c2 basic verify weekly preferred start: Saturday, 12:00AM
  
  $ grep -o 'Disable Verify.*' root/var/log/vk_mgmt.log
  Disable Verify Schedule(controller=2): Success]
  $ vk_cli-emu /c2 set verify=basic pref=sun:0
  Setting /c2 basic verify preferred time to [Sun, 12:00AM] ... Done.
  
  $ vk_cli-emu /c2 set verify=basic pref=sun:12
  Setting /c2 basic verify preferred time to [Sun, 12:00PM] ... Done.
  
  $ vk_cli-emu /c2 set verify=basic pref=SAT:13
  Setting /c2 basic verify preferred time to [Sat, 1:00PM] ... Done.
  
  $ vk_cli-emu /c2 show verify
  /c2 basic verify weekly preferred start: Saturday, 1:00PM
  
  $ for w in pref=sunday:2 pref=sun: pref=sun12 when=sun:2 pref=sun:24 pref=sun:1x \
  >          pref=xyz:2 'pref=sun:2 now'; do
  >   vk_cli-emu /c2 set verify=basic $w 2>&1 | head -1; done
  Error: (CLI:064) Invalid set verify command.
  Error: (CLI:064) Invalid set verify command.
  Error: (CLI:064) Invalid set verify command.
  Error: (CLI:064) Invalid set verify command.
  Error: (CLI:049) Invalid background task time * (glob)
  Error: (CLI:049) Invalid background task time * (glob)
  Error: (CLI:061) Invalid background task day * (glob)
  Error: (CLI:017) Invalid argument in sched command.

Adding a timed verify while basic verify is on warns first; advanced verify
runs the timed tasks again:

  $ vk_cli-emu /c2 add verify=mon:1:2
  WARNING: A background verify task will be added to the schedule,
  however, this operation is associated with Advanced Verify only,
  and not Basic Verify.
  
  Adding scheduled verify to slot 2 for [Mon, 1:00AM, 2hr(s)] ... Done.
  
  $ vk_cli-emu /c2 set verify=advanced
  Enabling scheduled verifies on controller /c2 ...  Done.
  
  $ vk_cli-emu /c2 show verify
  
  Verify Schedule for Controller /c2
  ========================================================
  Slot\tDay\tHour\t\tDuration\tAdvVerify (esc)
  --------------------------------------------------------
  1\tSat\t11:00pm\t\t 6 hr(s)\ton (esc)
  2\tMon\t1:00am\t\t 2 hr(s)\ton (esc)
  3\t-  \t-   \t\t-          \ton (esc)
  4\t-  \t-   \t\t-          \ton (esc)
  5\t-  \t-   \t\t-          \ton (esc)
  6\t-  \t-   \t\t-          \ton (esc)
  7\t-  \t-   \t\t-          \ton (esc)
  
  

The selftest tasks, all or one of them:

  $ vk_cli-emu /c0 set selftest=enable task=udma
  Sending commands to enable UDMA selftest ... Done. 
  
  
  $ vk_cli-emu /c0 show selftest | sed -n 6p
  1\tSun\t1:00am\t\tenabled   \tdisabled (esc)
  $ vk_cli-emu /c0 set selftest=enable
  Sending commands to enable all selftests ... Done. 
  
  
  $ vk_cli-emu /c0 set selftest=disable task=smart
  Sending commands to disable SMART selftest ... Done.  
  
  
  $ vk_cli-emu /c0 show selftest | sed -n 6p
  1\tSun\t1:00am\t\tenabled   \tdisabled (esc)
  $ for w in 'selftest=on task=udma' 'selftest=enable task=all' 'selftest=enable udma' \
  >          'selftest=enable task=udma now'; do
  >   vk_cli-emu /c0 set $w 2>&1 | head -1; done
  Error: (CLI:065) Invalid set selftest command.
  Error: (CLI:065) Invalid set selftest command.
  Error: (CLI:065) Invalid set selftest command.
  Sending commands to enable UDMA selftest ... Error: (CLI:017) Invalid argument in sched command.

Force drive cache on and AV mode; a state byte of 2 reads as "on" for AV
mode:

  $ vk_cli-emu /c0 set forcedrivecacheon=on
  Enabling controller /c0 force drive cache on policy ... Done.
  
  $ vk_cli-emu /c0 show forcedrivecacheon
  /c0 Force Drive Cache On       = ON
  
  $ vk_cli-emu /c0 set forcedrivecacheon=off
  Disabling controller /c0 force drive cache on policy ... Done.
  
  $ vk_cli-emu /c0 show forcedrivecacheon
  /c0 Force Drive Cache On       = OFF
  
  $ vk_cli-emu /c0 set forcedrivecacheon=on now
  Error: (CLI:062) Invalid set command.
  
  
  [1]
  $ vk_cli-emu /c0 set forcedrivecacheon=yes
  Error: (CLI:062) Invalid set command.
  
  
  [1]
  $ vk_cli-emu /c1 show avmode
  /c1 AV Mode Policy = on
  
  $ vk_cli-emu /c0 set avmode=maybe
  Error: (CLI:033) Invalid controller command value.
  
  
  [1]
  $ vk_cli-emu /c0 set avmode
  Error: (CLI:033) Invalid controller command value.
  
  
  [1]
  $ vk_cli-emu /c0 set avmode=on now
  Enabling AV Mode Policy on /c0... Done.
  
  $ vk_cli-emu /c0 show avmode
  /c0 AV Mode Policy = on
  
  $ vk_cli-emu /c0 set avmode=off
  Disabling AV Mode Policy on /c0... Done.
  
  $ vk_cli-emu /c0 show avmode
  /c0 AV Mode Policy = off
  

Family 4 alone has the ignore-FUA-write and cache-on-degrade policies; both
cache words set the one policy:

  $ vk_cli-emu /c0 set ignorefuawrite=on
  Enabling controller /c0 ignore FUA write policy ... Done.
  
  $ vk_cli-emu /c0 show ignorefuawrite
  /c0 Ignore FUA on Write Policy = ON
  
  $ vk_cli-emu /c0 set ignorefuawrite=on now
  Error: (CLI:062) Invalid set command.
  
  
  [1]
  $ vk_cli-emu /c0 set ignorefuawrite=yes
  Error: (CLI:062) Invalid set command.
  
  
  [1]
  $ vk_cli-emu /c0 set ondegrade=cacheoff
  Disabling Cache On Degrade Policy on /c0... Done.
  
  $ vk_cli-emu /c0 set ondegrade=wrcacheoff
  Disabling Cache On Degrade Policy on /c0... Done.
  
  $ vk_cli-emu /c0 show ondegrade
  /c0 Cache on Degrade Policy = Cache Off
  
  $ vk_cli-emu /c0 set ondegrade=follow
  Unsetting Disable Cache On Degrade Policy on /c0... Done.
  
  $ vk_cli-emu /c0 show ondegrade
  /c0 Cache on Degrade Policy = Follow Unit Policy
  
  $ vk_cli-emu /c0 set ondegrade=off
  Error: (CLI:033) Invalid controller command value.
  
  
  [1]
  $ for c in 1 2 3; do
  >   vk_cli-emu /c$c set ondegrade=follow 2>&1 | head -1
  >   vk_cli-emu /c$c set ignorefuawrite=on 2>&1 | head -1
  >   vk_cli-emu /c$c show ondegrade ignorefuawrite; done
  Error: (CLI:024) Invalid operation(s) for the specified controller.
  Error: (CLI:024) Invalid operation(s) for the specified controller.
  /c1 Cache on Degrade Policy = Not Supported
  /c1 Ignore FUA on Write Policy = Not Supported
  
  Error: (CLI:024) Invalid operation(s) for the specified controller.
  Error: (CLI:024) Invalid operation(s) for the specified controller.
  /c2 Cache on Degrade Policy = Not Supported
  /c2 Ignore FUA on Write Policy = Not Supported
  
  Error: (CLI:024) Invalid operation(s) for the specified controller.
  Error: (CLI:024) Invalid operation(s) for the specified controller.
  /c3 Cache on Degrade Policy = Not Supported
  /c3 Ignore FUA on Write Policy = Not Supported
  

Family 8 counts connections against its limit of 128; the others count
ports:

  $ for c in 0 1 2 3; do vk_cli-emu /c$c show numports | head -1; done
  /c0 Number of Ports = 8
  /c1 Number of Ports = 4
  /c2 Number of Ports = 4
  /c3 Connections = 0 of 128

A policy that cannot be read says so and ends the command:

  $ "${PYTHON:-python3}" - <<'PY'
  > import json
  > s = json.load(open('root/scenario.json'))
  > s['controllers'][0]['faults'] = [{"type": "param", "table": "0x403", "id": 23, "op": "get"}]
  > json.dump(s, open('root/scenario.json', 'w'))
  > PY
  $ vk_cli-emu /c0 show model forcedrivecacheon
  /c0 Model = VK-F4
  Failed.
   Parameter index does not exist
  
  
  [1]
