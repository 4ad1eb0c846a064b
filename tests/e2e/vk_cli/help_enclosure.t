The help of enclosures and their elements, in both path forms.
  $ vk_help_tool help /cx/ex
  
    /cx/ex show                                      (GavrinSA only)  
    /cx/ex show Attribute [Attribute]               where Attribute is:
                controllers|protocol|fans|slots|temp|pwrs|alms
    /cx/ex show all       where all means Attributes and configurations.
  
    Note:
    Identify commands apply to enclosure elements, not enclosures.
    For help on enclosure element identify, use 'help /cx/ex/elementx',
    where element={fan, slot, temp, pwrs...}
  
  $ cmp <(vk_help_tool help /cx/ex) <(VK_CLI_STYLE=old vk_help_tool help /cx/ex) && echo same
  same
  $ vk_help_tool help /cx/ex show
  
    /cx/ex show                                      (GavrinSA only)  
    /cx/ex show Attribute [Attribute]               where Attribute is:
                controllers|protocol|fans|slots|temp|pwrs|alms
    /cx/ex show all       where all means Attributes and configurations.
  
    Note:
    Identify commands apply to enclosure elements, not enclosures.
    For help on enclosure element identify, use 'help /cx/ex/elementx',
    where element={fan, slot, temp, pwrs...}
  
  $ vk_help_tool help /cx/ex set
  Error: (CLI:013) Invalid argument in help command.
  
  
  [1]
  $ vk_help_tool help /ex
  
    /ex show                                      (CorvikSX/SE only)    
    /ex show Attribute [Attribute]               where Attribute is:
             controllers|protocol|fans|slots|temp
    /ex show all       where all means Attributes and configurations.
  
  $ cmp <(vk_help_tool help /ex) <(VK_CLI_STYLE=old vk_help_tool help /ex) && echo same
  same
  $ vk_help_tool help /ex show
  
    /ex show                                      (CorvikSX/SE only)    
    /ex show Attribute [Attribute]               where Attribute is:
             controllers|protocol|fans|slots|temp
    /ex show all       where all means Attributes and configurations.
  
  $ vk_help_tool help /ex set
  Error: (CLI:013) Invalid argument in help command.
  
  
  [1]
  $ vk_help_tool help /cx/ex/slotx
  
    /cx/ex/slotx show                                           
    /cx/ex/slotx show identify                       (GavrinSA only)
  
  
    /cx/ex/slotx set identify=on|off            (CorvikSX/SE/SX only)
  
  $ cmp <(vk_help_tool help /cx/ex/slotx) <(VK_CLI_STYLE=old vk_help_tool help /cx/ex/slotx) && echo same
  same
  $ vk_help_tool help /cx/ex/slotx show
  
    /cx/ex/slotx show                                           
    /cx/ex/slotx show identify                       (GavrinSA only)
  
  $ vk_help_tool help /cx/ex/slotx set
  
    /cx/ex/slotx set identify=on|off            (CorvikSX/SE/SX only)
  
  $ vk_help_tool help /ex/slotx
  
    /ex/slotx show                                           
    /ex/slotx show identify                         (CorvikSX/SE only)
  
  
    /ex/slotx set identify=on|off                (CorvikSX/SE/SX only)
  
  $ cmp <(vk_help_tool help /ex/slotx) <(VK_CLI_STYLE=old vk_help_tool help /ex/slotx) && echo same
  same
  $ vk_help_tool help /ex/slotx show
  
    /ex/slotx show                                           
    /ex/slotx show identify                         (CorvikSX/SE only)
  
  $ vk_help_tool help /ex/slotx set
  
    /ex/slotx set identify=on|off                (CorvikSX/SE/SX only)
  
  $ vk_help_tool help /cx/ex/fanx
  
    /cx/ex/fanx show
    /cx/ex/fanx show identify
  
  
    /cx/ex/fanx set identify=<on|off>
    /cx/ex/fanx set speed=<0|1|2|3|4|5|6|7>
  
    Note: Fan speed 0 = off; Fan speed 7 = highest.
  
  $ cmp <(vk_help_tool help /cx/ex/fanx) <(VK_CLI_STYLE=old vk_help_tool help /cx/ex/fanx) && echo same
  same
  $ vk_help_tool help /cx/ex/fanx show
  
    /cx/ex/fanx show
    /cx/ex/fanx show identify
  
  $ vk_help_tool help /cx/ex/fanx set
  
    /cx/ex/fanx set identify=<on|off>
    /cx/ex/fanx set speed=<0|1|2|3|4|5|6|7>
  
    Note: Fan speed 0 = off; Fan speed 7 = highest.
  
  $ vk_help_tool help /ex/fanx
  
    /ex/fanx show
  
  $ cmp <(vk_help_tool help /ex/fanx) <(VK_CLI_STYLE=old vk_help_tool help /ex/fanx) && echo same
  same
  $ vk_help_tool help /ex/fanx show
  
    /ex/fanx show
  
  $ vk_help_tool help /ex/fanx set
  Error: (CLI:013) Invalid argument in help command.
  
  
  [1]
  $ vk_help_tool help /cx/ex/tempx
  
    /cx/ex/tempx show
    /cx/ex/tempx show identify
  
  $ cmp <(vk_help_tool help /cx/ex/tempx) <(VK_CLI_STYLE=old vk_help_tool help /cx/ex/tempx) && echo same
  same
  $ vk_help_tool help /cx/ex/tempx show
  
    /cx/ex/tempx show
    /cx/ex/tempx show identify
  
  $ vk_help_tool help /cx/ex/tempx set
  
    /cx/ex/tempx set identify
  
  $ vk_help_tool help /ex/tempx
  
    /ex/tempx show
  
  $ cmp <(vk_help_tool help /ex/tempx) <(VK_CLI_STYLE=old vk_help_tool help /ex/tempx) && echo same
  same
  $ vk_help_tool help /ex/tempx show
  
    /ex/tempx show
  
  $ vk_help_tool help /ex/tempx set
  Error: (CLI:013) Invalid argument in help command.
  
  
  [1]
  $ vk_help_tool help /cx/ex/pwrsx
  
    /cx/ex/pwsx show
    /cx/ex/pwsx show identify
  
  
    /cx/ex/pwsx set identify=<on|off>
  
  $ cmp <(vk_help_tool help /cx/ex/pwrsx) <(VK_CLI_STYLE=old vk_help_tool help /cx/ex/pwrsx) && echo same
  same
  $ vk_help_tool help /cx/ex/pwrsx show
  
    /cx/ex/pwsx show
    /cx/ex/pwsx show identify
  
  $ vk_help_tool help /cx/ex/pwrsx set
  
    /cx/ex/pwsx set identify=<on|off>
  
  $ vk_help_tool help /cx/ex/almx
  
  For FostrelSE w/ CCU or SAF-TE support:
    /ex/almx show
    /ex/almx set alarm=<mute|unmute|off>
  
  
  For GavrinSA and FostrelSE with SES support:
    /cx/ex/almx show
    /cx/ex/almx set alarm=<mute|unmute|off>
  
  $ cmp <(vk_help_tool help /cx/ex/almx) <(VK_CLI_STYLE=old vk_help_tool help /cx/ex/almx) && echo same
  same
  $ vk_help_tool help /cx/ex/almx show
  
  For FostrelSE w/ CCU or SAF-TE support:
    /ex/almx show
  
  
  For GavrinSA and FostrelSE with SES support:
    /cx/ex/almx show
  $ vk_help_tool help /cx/ex/almx set
  
  For FostrelSE w/ CCU or SAF-TE support:
    /ex/almx set alarm=<mute|unmute|off>
  
  
  For GavrinSA and FostrelSE with SES support:
    /cx/ex/almx set alarm=<mute|unmute|off>
  
  $ vk_help_tool help /cx/ex/slotx identify
  Error: (CLI:013) Invalid argument in help command.
  
  
  [1]
