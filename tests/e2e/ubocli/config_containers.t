The engineering set's container commands: the host's disk number of a
container (this host has no disk administrator, so none), and marking a
container's partition dead, which the adapter records.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ mkdir -p "$UBO_EMU_ROOT"
  $ run() { ubocli-emu -s pmv | tail -n +6; }
  $ failed() { "${PYTHON:-python3}" -c 'import json,sys; d=json.load(open(sys.argv[1])); print([m.get("failed", False) for m in d["ubo"]["adapters"][0]["containers"][0]["members"]])' "$UBO_EMU_ROOT/scenario.json"; }
  $ cat > "$UBO_EMU_ROOT/scenario.json" <<'JSON'
  > {"ubo": {"adapters": [{"host": 0,
  >    "disks": [{"bus": 0, "target": 0, "capacity": 204928},
  >              {"bus": 0, "target": 1, "capacity": 204928}],
  >    "containers": [
  >      {"number": 1, "type": "mirror", "members": [{"disk": 0, "size": 1000}, {"disk": 1, "size": 1000}]}]}]}}
  > JSON

  $ printf 'config diskadmin 1\nopen ubo0\nconfig diskadmin 1\nconfig diskadmin 7\n' | run
  CLI > 
  Executing: config diskadmin 1 
  Command Error: <Adapter must be opened before this command is used.>
  
  CLI > 
  Executing: open "ubo0" 
  
  UBO0> 
  Executing: config diskadmin 1 
  No Disk Administrator number
  
  UBO0> 
  Executing: config diskadmin 7 
  Command Error: <The specified container was not found.>
  
  UBO0>  (no-eol)

setdead prints nothing; the first partition table entry of the mirror's
disks is its first member's:

  $ failed
  [False, False]
  $ printf 'config setdead 1 0\nopen ubo0\nconfig setdead 1 0\n' | run
  CLI > 
  Executing: config setdead 1 0  
  Command Error: <Adapter must be opened before this command is used.>
  
  CLI > 
  Executing: open "ubo0" 
  
  UBO0> 
  Executing: config setdead 1 0  
  
  UBO0>  (no-eol)
  $ failed
  [True, False]
