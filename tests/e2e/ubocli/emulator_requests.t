The emulated adapter answers every request it is sent: the debugger's break
point on a machine that keeps no settings yet is counted, and a setting it
cannot read fails that request, with the reason on standard error, while the
program carries on.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ ubocli-emu pmv 'open ubo0 : config break' | tail -n +6; echo "status ${PIPESTATUS[0]}"
  
  Executing: open "ubo0" 
  
  
  Executing: config break 
  
  status 1
  $ grep -A 2 '"settings"' "$UBO_EMU_ROOT/scenario.json"
          "settings": {
            "break_points": 1
          }

  $ mkdir -p "$CRAMTMP/odd"
  $ echo '{"ubo": {"adapters": [{"host": 0, "settings": {"break_points": "many"}}]}}' > "$CRAMTMP/odd/scenario.json"
  $ UBO_EMU_ROOT="$CRAMTMP/odd" ubocli-emu pmv 'open ubo0 : config break : container list' 2>&1 | tail -n +6; echo "status ${PIPESTATUS[0]}"
  
  Executing: open "ubo0" 
  
  
  Executing: config break 
  ubo-emu: ORVCTL_SENDFIB: [json.exception.type_error.302] type must be number, but is string
  Command Error: <The driver could not execute the requested IOCTL SENDFIB,   5=Input/output error.>
  
  
  Executing: container list 
  No containers found.
  
  status 1
