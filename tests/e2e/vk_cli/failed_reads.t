Reads that fail on the way to a change or a report: the command fails with
the read's error, never as if the read had answered "nothing there". Each
row is one fresh run of the program with one fault added (fault_table.py
beside this file): its exit status, the first line it wrote to standard
error, DONE when it printed "Done." and CHANGED when the machine differs
afterwards. The fault "none" (a write to the parameter the command only
reads) never fires: its rows show the command as it runs without a fault.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ table() { "${PYTHON:-python3}" "$TESTDIR/fault_table.py" "$@"; }
  $ cat > refused <<'EOF'
  > none      {"type": "param", "op": "set"}
  > param     {"type": "param", "op": "get", "count": 1}
  > EOF

A drive of a unit being migrated stays where it is (p2); a drive in no unit
(p3) is taken out. When the unit of the drive cannot be read, the removal
is refused with that read's error rather than let through:

  $ cat > migrating.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 8,
  >   "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
  >   "units": [{"unit": 0, "type": "raid5", "ports": [0, 1, 2],
  >              "source": {"type": "raid1", "ports": [0, 1]}}]}]}
  > JSON
  $ cat > removals <<'EOF'
  > {"table":"0x202","id":11} /c0/p2 remove quiet
  > {"table":"0x203","id":11} /c0/p3 remove quiet
  > EOF
  $ table migrating.json 0 refused removals
  none      /c0/p2 remove quiet  1 Error: (CLI:088) Failed to export a drive which belongs to a migrating unit.
  none      /c0/p3 remove quiet  0 DONE CHANGED
  param     /c0/p2 remove quiet  1  Parameter index does not exist
  param     /c0/p3 remove quiet  1  Parameter index does not exist

An import (a rescan that finds a foreign configuration on new drives) and a
split make new units. When the type of a new unit cannot be read, the units
the controller made stay (CHANGED), and the command fails with that read's
error instead of ending "Done." without the unit:

  $ cat > imports.json <<'JSON'
  > {"controllers": [{"host": 0, "family": 8,
  >   "drives": [{"port": 0}, {"port": 1},
  >              {"port": 2, "detected": false, "foreign": {"type": "raid1", "ports": [2, 3]}},
  >              {"port": 3, "detected": false}],
  >   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]}
  > JSON
  $ cat > new-units <<'EOF'
  > {"table":"0x301","id":9} /c0 rescan noscan
  > {"table":"0x301","id":9} /c0/u0 migrate type=single
  > EOF
  $ table imports.json 0 refused new-units
  none      /c0 rescan noscan    0 DONE CHANGED
  none      /c0/u0 migrate type=single 0 DONE CHANGED
  param     /c0 rescan noscan    1  Parameter index does not exist CHANGED
  param     /c0/u0 migrate type=single 1  Parameter index does not exist CHANGED
