The pages of the old verb syntax. The old output style adds the introductory
sentences and the notes.
  $ vk_help_tool help info
  
    info 
    info c<c> [driver|model|firmware|bios|monitor|serial|pcb|pchip|achip
               numports|numunits|numdrives|unitstatus|drivestatus|allunitstatus
               ondegrade|spinup|stagger]
    info c<c> u<u> [status|rebuildstatus|verifystatus|initializestatus]
    info c<c> p<p> [status|model|serial|capacity|smart|firmware]
    info c<c> diag
  
  $ VK_CLI_STYLE=old vk_help_tool help info
  
    This command will show you various pieces of information about controllers
  
    info 
    info c<c> [driver|model|firmware|bios|monitor|serial|pcb|pchip|achip
               numports|numunits|numdrives|unitstatus|drivestatus|allunitstatus
               ondegrade|spinup|stagger]
    info c<c> u<u> [status|rebuildstatus|verifystatus|initializestatus]
    info c<c> p<p> [status|model|serial|capacity|smart|firmware]
    info c<c> diag
    c - the controller id
    u - the unit id
    p - the port id
    - If u is specified, item can be one of the following:
      status, rebuildstatus, verifystatus, initializestatus
    - If p is specified, item can be one of the following: 
      status, model, serial, capacity, smart
    - If neither u or p is specified, item can be one of the following
      driver, model, firmware, bios, monitor, serial, pcb, pchip, achip,
      numports, numunits, numdrives, unitstatus, drivestatus
  
  
  $ vk_help_tool help set
  
    set rebuild c<c> <1..5> 
    set cache c<c> u<u> on|off
    set verify  c<c> <1..5>                (Note: Corvane series)
    set autoverify c<c> u<u> on|off        (Note: Corvane series)
    set overwriteECC c<c> u<u> on|off      (Note: Corvane series)
  
  $ VK_CLI_STYLE=old vk_help_tool help set
  
    This command will adjust and display certain settings on the controllers
  
  
    set rebuild c<c> <1..5> 
    set cache c<c> u<u> on|off
    set verify  c<c> <1..5>                (Note: Corvane series)
    set autoverify c<c> u<u> on|off        (Note: Corvane series)
    set overwriteECC c<c> u<u> on|off      (Note: Corvane series)
    c - the controller id
    u - the unit id
    - If set is called without a sub-command and only a specified
      controller, it will display all the settings for that controller.
    - The rebuild and verify sub-commands apply to Corvane controllers only while
    - The autoverify and overwriteECC sub-commands apply to Corvane controllers only.
  
  $ vk_help_tool help sched
  
    sched rebuild c<c> 
    sched rebuild c<c> add d<d> h<h> t<t> 
    sched rebuild c<c> remove <n> 
    sched rebuild c<c> enable|disable
    sched verify c<c> 
    sched verify c<c> add d<d> h<h> t<t> 
    sched verify c<c> remove <n> 
    sched verify c<c> enable|disable
    sched selftest c<c>
    sched selftest c<c> add d<d> h<h> 
    sched selftest c<c> remove <n> 
    sched selftest c<c> enable|disable [s<s>]
  
  $ VK_CLI_STYLE=old vk_help_tool help sched
  
    This command will set the schedule on the controllers
  
  
    sched rebuild c<c> 
    sched rebuild c<c> add d<d> h<h> t<t> 
    sched rebuild c<c> remove <n> 
    sched rebuild c<c> enable|disable
    sched verify c<c> 
    sched verify c<c> add d<d> h<h> t<t> 
    sched verify c<c> remove <n> 
    sched verify c<c> enable|disable
    sched selftest c<c>
    sched selftest c<c> add d<d> h<h> 
    sched selftest c<c> remove <n> 
    sched selftest c<c> enable|disable [s<s>]
    c - the controller id
    d - the day of the schedule (0=Sunday - 6=Saturday)
    h - the hour of the schedule (0=12am - 23=11pm)
    t - the duration of the schedule (1 - 24)
    n - the schedule slot you want to remove (1 - 7)
    s - the selftest task you wish to enable or disable (see list below)
        0 - Upgrade UDMA mode
        1 - Check S.M.A.R.T. threshholds
    - If nothing is specified after the controller number, then either the
      rebuild, verify or selftest schedule will be displayed
  
  
  $ vk_help_tool help quit
  
    quit
      Synonyms: q exit
  
  $ VK_CLI_STYLE=old vk_help_tool help quit
  
    This command quits the CLI
  
  
    quit
      Synonyms: q exit
  
  $ vk_help_tool help maint
  
  maint             
    rescan [c<c> ...] [noscan] NOTE: Does not import non-JBOD on Tarsis/Umbrel models.
    remove c<c> u<u> [noscan] 
    remove c<c> p<p>  
    deleteunit c<c> u<u> [noscan] 
    createunit c<c> r<RaidType> p<p:-p..> [k<stripe>] [noscan] [nocache] [g<3|4|5|6|7|8|9|10|11|12>] [autoverify] [ignoreECC]
          RaidType = { raid0, raid1, raid5, raid10, raid50, single, spare } 
    rebuild c<c> u<u> p<p:-p...> [ignoreECC] 
    rebuild c<c> u<u> pause  (Tarsis/Umbrel only)
    rebuild c<c> u<u> resume  (Tarsis/Umbrel only)
    flush c<c> [u<u>] 
    verify c<c> u<u> [stop]
    mediascan c<c> start|stop (Tarsis/Umbrel only)
    commit c<c>             (Windows only) (Also known as shutdown)
  
  $ VK_CLI_STYLE=old vk_help_tool help maint
  
    This command will perform certain maintenance functions on the controllers
  
  
  maint             
    rescan [c<c> ...] [noscan] NOTE: Does not import non-JBOD on Tarsis/Umbrel models.
    remove c<c> u<u> [noscan] 
    remove c<c> p<p>  
    deleteunit c<c> u<u> [noscan] 
    createunit c<c> r<RaidType> p<p:-p..> [k<stripe>] [noscan] [nocache] [g<3|4|5|6|7|8|9|10|11|12>] [autoverify] [ignoreECC]
          RaidType = { raid0, raid1, raid5, raid10, raid50, single, spare } 
    rebuild c<c> u<u> p<p:-p...> [ignoreECC] 
    rebuild c<c> u<u> pause  (Tarsis/Umbrel only)
    rebuild c<c> u<u> resume  (Tarsis/Umbrel only)
    flush c<c> [u<u>] 
    verify c<c> u<u> [stop]
    mediascan c<c> start|stop (Tarsis/Umbrel only)
    commit c<c>             (Windows only) (Also known as shutdown)
  
    c - the controller id
    u - the unit id
    p - the port id, use '-' to specify a range, eg 1:4-7
    - For createunit, RAID50 & 'single disk' are not valid for Tarsis/Umbrel series models.
    - For createunit, the k argument (stripe) is only valid for the following:
      raid0, raid10, raid5, and raid50
      raid0, raid10, and raid5
      Valid values for the k argument (stripe) are the following (in KB):
      64, 128, 256, 512, 1024. *NOTE* RAID5 on Tarsis/Umbrel series models, can only be 64.
      Corvane currently only supports 16, 64, 256.
      64, 128, 256, 512, 1024.  *NOTE* RAID5 can only be 64.
      k64 is default stripe size if not specified.
    - If no unit is specified for flush, it will flush the cache on all units
    - For remove if p is specified, it will remove a drive from the controller,
      if u is specified, it will remove a unit, and all the drives that make up
      the unit, from the controller
    - The "noscan" option for createunit, deleteunit and remove prevents CLI from
      notifying the operating system of the unit change.  *NOTE* for remove, if a
      port p is specified, "noscan" cannot be used.
    - For createunit (RAID 50 only), the g option specifies number of disks per group.
  
  

The alarms page exists only in the old style.
  $ VK_CLI_STYLE=old vk_help_tool help alarms
  
    This command will display alarms for each controller
  
  
    alarms
    alarms c<c> [c<c> ...]
  
  $ vk_help_tool help alarms
  Error: (CLI:013) Invalid argument in help command.
  
  
  [1]

q and exit are the quit page; several words print their pages in turn.
  $ vk_help_tool help q exit
  
    quit
      Synonyms: q exit
  
  
    quit
      Synonyms: q exit
  
  $ vk_help_tool help info set
  
    info 
    info c<c> [driver|model|firmware|bios|monitor|serial|pcb|pchip|achip
               numports|numunits|numdrives|unitstatus|drivestatus|allunitstatus
               ondegrade|spinup|stagger]
    info c<c> u<u> [status|rebuildstatus|verifystatus|initializestatus]
    info c<c> p<p> [status|model|serial|capacity|smart|firmware]
    info c<c> diag
  
  
    set rebuild c<c> <1..5> 
    set cache c<c> u<u> on|off
    set verify  c<c> <1..5>                (Note: Corvane series)
    set autoverify c<c> u<u> on|off        (Note: Corvane series)
    set overwriteECC c<c> u<u> on|off      (Note: Corvane series)
  
