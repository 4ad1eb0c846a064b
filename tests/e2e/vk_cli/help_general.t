The general help page and the pages of the top-level commands.

Without a topic the general page is printed; outside the interactive mode it
does not list the focus command.
  $ vk_help_tool help
  
  Ostrane/Varnok CLI (version 2.01.09.004)
  
  
  Commands  Description
  -------------------------------------------------------------------
  show      Displays information about controller(s), unit(s) and port(s).
  flush     Flush write cache data to units in the system.
  rescan    Rescan all empty ports for new unit(s) and disk(s).
  update    Update controller firmware from an image file.
  commit    Commit dirty DCB to storage on controller(s).     (Windows only)
  /cx       Controller specific commands.
  /cx/ux    Unit specific commands.
  /cx/px    Port specific commands.
  /cx/phyx  Phy specific commands.
  /cx/bbu   BBU specific commands.                               (Corvane only)
  /cx/ex    Enclosure specific commands.                       (GavrinSA only)
  /ex       Enclosure specific commands.                      (CorvikSX/SE only)
  
  Certain commands are qualified with constraints of controller type/model
  support.  Please consult the vk_cli documentation for explanation of the
  controller-qualifiers.
  
  Type help <command> to get more details about a particular command.
  For more detail information see vk_cli's documentation. 
  

In the interactive mode (and for help on the root object) it does.
  $ vk_help_tool --focus help
  
  Ostrane/Varnok CLI (version 2.01.09.004)
  
  
  Commands  Description
  -------------------------------------------------------------------
  focus     Changes from one object to another.  For Interactive Mode Only!
  show      Displays information about controller(s), unit(s) and port(s).
  flush     Flush write cache data to units in the system.
  rescan    Rescan all empty ports for new unit(s) and disk(s).
  update    Update controller firmware from an image file.
  commit    Commit dirty DCB to storage on controller(s).     (Windows only)
  /cx       Controller specific commands.
  /cx/ux    Unit specific commands.
  /cx/px    Port specific commands.
  /cx/phyx  Phy specific commands.
  /cx/bbu   BBU specific commands.                               (Corvane only)
  /cx/ex    Enclosure specific commands.                       (GavrinSA only)
  /ex       Enclosure specific commands.                      (CorvikSX/SE only)
  
  Certain commands are qualified with constraints of controller type/model
  support.  Please consult the vk_cli documentation for explanation of the
  controller-qualifiers.
  
  Type help <command> to get more details about a particular command.
  For more detail information see vk_cli's documentation. 
  

The page is the same in the old output style, and any case of the word selects that style.
  $ cmp <(vk_help_tool help) <(VK_CLI_STYLE=old vk_help_tool help) && echo same
  same
  $ cmp <(VK_CLI_STYLE=OlD vk_help_tool help info) <(VK_CLI_STYLE=old vk_help_tool help info) && echo same
  same

Each word after help is a topic of its own, printed in turn.
  $ vk_help_tool help show flush update rescan commit focus
  
    show          
    show ver      
    show alarms [reverse]
    show events [reverse]
    show AENs [reverse]
    show diag     
    show rebuild                                              (Corvane series)
    show verify                                               (Corvane series)
    show selftest                                             (Corvane series)
  
  
    flush      
  
  
    update fw=filename_with_path [force]                  (Corvane series)
  
  
    rescan [noscan]
  
  
    commit                        (Windows only) (Also known as shutdown)
  
  
    focus URI    
  

A word that is no topic is refused and prints nothing on standard output.
  $ vk_help_tool help xyz
  Error: (CLI:013) Invalid argument in help command.
  
  
  [1]
  $ vk_help_tool help xyz 2>/dev/null; echo "status $?"
  status 1
  $ vk_help_tool help SHOW 2>/dev/null; echo "status $?"
  status 1

Pages printed for earlier words stay printed.
  $ vk_help_tool help flush xyz
  
    flush      
  
  Error: (CLI:013) Invalid argument in help command.
  
  
  [1]
