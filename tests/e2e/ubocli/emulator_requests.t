The emulated adapter answers every request it is sent: the debugger's break
point on a machine that keeps no settings yet is counted. A count it could not
read is refused when the scenario is loaded, naming the field; one written as
text counts on from its value.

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
  $ UBO_EMU_ROOT="$CRAMTMP/odd" ubocli-emu pmv 'open ubo0 : config break : container list' 2>&1 | sed "s|$CRAMTMP|TMP|"; echo "status ${PIPESTATUS[0]}"
  ubo-emu: TMP/odd/scenario.json: ubo.adapters[0].settings.break_points: expected an integer
  status 1
  $ echo '{"ubo": {"adapters": [{"host": 0, "settings": {"break_points": "0x10"}}]}}' > "$CRAMTMP/odd/scenario.json"
  $ UBO_EMU_ROOT="$CRAMTMP/odd" ubocli-emu pmv 'open ubo0 : config break' > /dev/null
  [1]
  $ grep break_points "$CRAMTMP/odd/scenario.json"
            "break_points": 17
