Configurations drives carry from another controller, on an emulated
family-7 controller: a change reads them by their shape alone, never by
what the controller holds, and an import brings one in only when all its
drives, a migration's source drives too, are there and free, once however
many of its drives carry it.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ scenario() { "${PYTHON:-python3}" -c "
  > import json, sys
  > drives = [{'port': p} for p in range(8)]
  > for p in map(int, sys.argv[1].split(',')): drives[p]['detected'] = False
  > for p, f in json.loads(sys.argv[2]).items(): drives[int(p)]['foreign'] = f
  > print(json.dumps({'controllers': [{'host': 0, 'family': 7, 'drives': drives,
  >     'units': [{'unit': 0, 'type': 'raid1', 'ports': [0, 1]}]}]}))" "$@" > root/scenario.json; }

Drive 2, not yet detected, carries a RAID-5 migrating from a mirror on
drives 5 and 6. A unit of those two drives is made all the same (the change
failed with "Invalid configuration in unit descriptor"), and the import
then finds the source drives in use:

  $ scenario 2,3,4 '{"2": {"type": "raid5", "ports": [2, 3, 4], "source": {"type": "raid1", "ports": [5, 6]}}}'
  $ vk_cli-emu /c0 add type=raid1 disk=5:6
  Creating new unit on controller /c0 ... Done. The new unit is /c0/u1.
  Setting AutoVerify=ON for the new unit ... Done.
  Setting default Pellum policy to [balance] for the new unit ... Done.
  Setting default Command Queuing policy for unit /c0/u1 to [on] ... Done.
  
  $ vk_cli-emu /c0 rescan
  Rescanning controller /c0 for units and drives ...Done.
  Found the following unit(s): [none].
  Found the following drive(s): [/c0/p2, /c0/p3, /c0/p4].
  

A source drive of unit 0 is as much in use (the import made a unit sharing
it, and the rescan failed):

  $ scenario 2,3,4 '{"2": {"type": "raid5", "ports": [2, 3, 4], "source": {"type": "raid1", "ports": [1, 2]}}}'
  $ vk_cli-emu /c0 rescan
  Rescanning controller /c0 for units and drives ...Done.
  Found the following unit(s): [none].
  Found the following drive(s): [/c0/p2, /c0/p3, /c0/p4].
  
  $ vk_cli-emu /c0 show unitstatus
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-1    OK             -       -       -       931.513   ON     OFF    
  

Both members of a mirror carry it, neither yet detected: one unit (the
import made two of it, and the rescan failed):

  $ scenario 2,3 '{"2": {"type": "raid1", "ports": [2, 3]}, "3": {"type": "raid1", "ports": [2, 3]}}'
  $ vk_cli-emu /c0 rescan
  Rescanning controller /c0 for units and drives ...Done.
  Found the following unit(s): [/c0/u1].
  Found the following drive(s): [none].
  
  $ vk_cli-emu /c0 show unitstatus
  
  Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy
  ------------------------------------------------------------------------------
  u0    RAID-1    OK             -       -       -       931.513   ON     OFF    
  u1    RAID-1    OK             -       -       -       931.513   ON     OFF    
  
