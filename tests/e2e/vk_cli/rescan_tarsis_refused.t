A family-3 controller that refuses the port scans of a rescan. Each empty
port is scanned on its own; ports 1 and 2 hold drives the controller does not
know yet.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ cat > root/scenario.json <<'JSON'
  > {"controllers": [
  >   {"host": 0, "family": 3,
  >    "drives": [{"port": 0}, {"port": 1, "status": 0}, {"port": 2, "status": 0}],
  >    "faults": [{"type": "firmware_error", "opcode": 6, "error": "0x00C4"}]},
  >   {"host": 1, "family": 3,
  >    "drives": [{"port": 0}, {"port": 1, "status": 0}, {"port": 2, "status": 0}],
  >    "faults": [{"type": "firmware_error", "opcode": 6, "error": "0x00C4", "count": 1}]}]}
  > JSON

Every scan refused: the rescan has found nothing and fails with the
controller's answer to the first scan; the management log says so.

  $ vk_cli-emu /c0 rescan
  Rescanning controller /c0 for units and drives ...Failed.
  (0x0E:0x00C4): Invalid port map
  
  
  [1]
  $ grep -c "Rescan Controller(controller=0, make os aware=yes): Failed" root/var/log/vk_mgmt.log
  1

Only the first scan refused: the rescan goes on with the other port, then
fails with the refusal, since a drive may sit behind the port it could not
scan (here it does). The drive the other scan found stays known:

  $ vk_cli-emu /c1 rescan
  Rescanning controller /c1 for units and drives ...Failed.
  (0x0E:0x00C4): Invalid port map
  
  
  [1]
  $ vk_cli-emu /c1 show 2>&1 | grep '^p[12] '
  p1     NOT-PRESENT      -      -           -             -
  p2     OK               -      931.51 GB   1953525168    D1002
