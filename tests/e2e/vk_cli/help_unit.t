The help of units, ports, phys and the battery backup unit.

/cx/ux without a sub-topic, in both styles:
  $ vk_help_tool help /cx/ux
  
    /cx/ux show
    /cx/ux show Attribute [Attribute ...]       where Attribute is:
                initializestatus|rebuildstatus|verifystatus|
                cache|wrcache(1)|rdcache(2)|name(Corvane series)|
                qpolicy(CorvikSX/SE/SA)|volumes(Corvane series)|
                serial(Corvane series)|status|pellum(CorvikSX/SE/SA)|
                autoverify(Corvane series)|ignoreECC(Corvane series)|
                identify(CorvikSX/SE/SA)|tavrel(CorvikSE/SA only)|
                parity(RAID-6 only)
    /cx/ux show all
  
    /cx/ux start rebuild disk=<p:-p...> [ignoreECC] 
    /cx/ux start verify
  
    /cx/ux pause rebuild                                 (Tarsis/Umbrel only)
    /cx/ux resume rebuild                                (Tarsis/Umbrel only)
    /cx/ux stop verify
  
    /cx/ux flush
    /cx/ux del [noscan] [quiet]
  
    /cx/ux set autoverify=on|off                         (Corvane series)
    /cx/ux set cache=on|off [quiet]
    /cx/ux set wrcache=on|off [quiet]                    (see note 1)
    /cx/ux set rdcache=basic|intelligent|off             (see note 2)
    /cx/ux set ignoreECC=on|off                          (Corvane series)
    /cx/ux set name=string                               (Corvane series)
    /cx/ux set qpolicy=on|off                            (CorvikSX/SE/SA)
    /cx/ux set pellum=protect|balance|perform [quiet]  (CorvikSX/SE/SA)
    /cx/ux set identify=on|off                           (CorvikSX/SE/SA)
    /cx/ux set tavrel=all|rebuild|disable         (CorvikSE/SA only)
                                  [quiet] for 'disable' option
  
    /cx/ux remove [noscan] [quiet]
  
    /cx/ux migrate type=<RaidType> [disk=<p:-p..>]          (Corvane series)
       [group=<3|4|5|6|7|8|9|10|11|12|13|14|15|16>] (group=13-16 GavrinSA only)
       [stripe=<size>] [noscan] [nocache] [autoverify]
       RaidType = { raid0, raid1, raid5, raid10, raid50, single,
                                                 raid6 (FostrelSE and GavrinSA) }
  
    Note:
    (1) 'wrcache' and 'cache' affect the write cache and they behave
        identically.  'wrcache' was introduced with 'rdcache'.
    (2) 'nordcache' is an override to the read cache default; use to
        disable the read cache.  For Read Cache Basic use rdcachebasic.
        Read Cache is supported in the FostrelSE or newer controllers with
        Release 9.5.2 or later.
  
  $ cmp <(vk_help_tool help /cx/ux) <(VK_CLI_STYLE=old vk_help_tool help /cx/ux) && echo same
  same
  $ vk_help_tool help /cx/ux show
  
    /cx/ux show
    /cx/ux show Attribute [Attribute ...]       where Attribute is:
                initializestatus|rebuildstatus|verifystatus|
                cache|wrcache(1)|rdcache(2)|name(Corvane series)|
                qpolicy(CorvikSX/SE/SA)|volumes(Corvane series)|
                serial(Corvane series)|status|pellum(CorvikSX/SE/SA)|
                autoverify(Corvane series)|ignoreECC(Corvane series)|
                identify(CorvikSX/SE/SA)|tavrel(CorvikSE/SA only)|
                parity(RAID-6 only)
    /cx/ux show all
  
    Note:
    (1) 'wrcache' and 'cache' affect the write cache and they behave
        identically.  'wrcache' was introduced with 'rdcache'.
    (2) 'nordcache' is an override to the read cache default; use to
        disable the read cache.  For Read Cache Basic use rdcachebasic.
        Read Cache is supported in the FostrelSE or newer controllers with
        Release 9.5.2 or later.
  
  $ vk_help_tool help /cx/ux start
    /cx/ux start rebuild disk=<p:-p...> [ignoreECC] 
    /cx/ux start verify
  
  $ vk_help_tool help /cx/ux pause
    /cx/ux pause rebuild                                 (Tarsis/Umbrel only)
  
  $ vk_help_tool help /cx/ux resume
    /cx/ux resume rebuild                                (Tarsis/Umbrel only)
  
  $ vk_help_tool help /cx/ux stop
    /cx/ux stop verify
  
  $ vk_help_tool help /cx/ux flush
    /cx/ux flush
  
  $ vk_help_tool help /cx/ux del
    /cx/ux del [noscan] [quiet]
  
  $ vk_help_tool help /cx/ux set
    /cx/ux set autoverify=on|off                         (Corvane series)
    /cx/ux set cache=on|off [quiet]
    /cx/ux set wrcache=on|off [quiet]                    (see note 1)
    /cx/ux set rdcache=basic|intelligent|off             (see note 2)
    /cx/ux set ignoreECC=on|off                          (Corvane series)
    /cx/ux set name=string                               (Corvane series)
    /cx/ux set qpolicy=on|off                            (CorvikSX/SE/SA)
    /cx/ux set pellum=protect|balance|perform [quiet]  (CorvikSX/SE/SA)
    /cx/ux set identify=on|off                           (CorvikSX/SE/SA)
    /cx/ux set tavrel=all|rebuild|disable         (CorvikSE/SA only)
                                  [quiet] for 'disable' option
  
    Note:
    (1) 'wrcache' and 'cache' affect the write cache and they behave
        identically.  'wrcache' was introduced with 'rdcache'.
    (2) 'nordcache' is an override to the read cache default; use to
        disable the read cache.  For Read Cache Basic use rdcachebasic.
        Read Cache is supported in the FostrelSE or newer controllers with
        Release 9.5.2 or later.
  
  $ vk_help_tool help /cx/ux remove
    /cx/ux remove [noscan] [quiet]
  $ vk_help_tool help /cx/ux migrate
  
    /cx/ux migrate type=<RaidType> [disk=<p:-p..>]          (Corvane series)
       [group=<3|4|5|6|7|8|9|10|11|12|13|14|15|16>] (group=13-16 GavrinSA only)
       [stripe=<size>] [noscan] [nocache] [autoverify]
       RaidType = { raid0, raid1, raid5, raid10, raid50, single,
                                                 raid6 (FostrelSE and GavrinSA) }
  

/cx/px without a sub-topic, in both styles:
  $ vk_help_tool help /cx/px
  
    /cx/px show                                                      
    /cx/px show Attribute [Attribute ...]       where Attribute is:  
                status|model|firmware|serial|capacity|smart(SATA only)|
                ncq|identify|lspeed|(CorvikSX/SE/SA only)
                driveinfo|ports|connections|drvintf|wwn|(GavrinSA only)
                rasect|pohrs|temperature|spindlespd|(CorvikSE/SA only)
    /cx/px show all                                                  
    /cx/px show dpmstat [type=<inst|ra|lct|histdata|ext>]
            (CorvikSX/SE/SA, except for type=ext which is CorvikSE/SA only)
            (default: same as type=ra)
  
  
    /cx/px remove [quiet]
  
    /cx/px set identify=on|off                      (CorvikSX/SE/SA)
    /cx/px set dpmstat=clear [type=<ra|lct|ext>]
           (CorvikSX/SE/SA, except for type=ext which is CorvikSE/SA only)
           (default: same as type=ra)
  
  $ cmp <(vk_help_tool help /cx/px) <(VK_CLI_STYLE=old vk_help_tool help /cx/px) && echo same
  same
  $ vk_help_tool help /cx/px show
  
    /cx/px show                                                      
    /cx/px show Attribute [Attribute ...]       where Attribute is:  
                status|model|firmware|serial|capacity|smart(SATA only)|
                ncq|identify|lspeed|(CorvikSX/SE/SA only)
                driveinfo|ports|connections|drvintf|wwn|(GavrinSA only)
                rasect|pohrs|temperature|spindlespd|(CorvikSE/SA only)
    /cx/px show all                                                  
    /cx/px show dpmstat [type=<inst|ra|lct|histdata|ext>]
            (CorvikSX/SE/SA, except for type=ext which is CorvikSE/SA only)
            (default: same as type=ra)
  
  
  $ vk_help_tool help /cx/px remove
  
    /cx/px remove [quiet]
  
  $ vk_help_tool help /cx/px set
  
    /cx/px set identify=on|off                      (CorvikSX/SE/SA)
    /cx/px set dpmstat=clear [type=<ra|lct|ext>]
           (CorvikSX/SE/SA, except for type=ext which is CorvikSE/SA only)
           (default: same as type=ra)
  

/cx/phyx without a sub-topic, in both styles:
  $ vk_help_tool help /cx/phyx
  
    /cx/phyx show
  
    /cx/phyx set link=<auto|1.5|3.0>
  
    (These commands are for the GavrinSA and FostrelSE with Release 9.5.2 or later.)
  
  $ cmp <(vk_help_tool help /cx/phyx) <(VK_CLI_STYLE=old vk_help_tool help /cx/phyx) && echo same
  same
  $ vk_help_tool help /cx/phyx show
  
    /cx/phyx show
  
    (These commands are for the GavrinSA and FostrelSE with Release 9.5.2 or later.)
  
  $ vk_help_tool help /cx/phyx set
  
    /cx/phyx set link=<auto|1.5|3.0>
  
    (These commands are for the GavrinSA and FostrelSE with Release 9.5.2 or later.)
  

/cx/bbu without a sub-topic, in both styles:
  $ vk_help_tool help /cx/bbu
  
    /cx/bbu show                                             (Corvane series)
    /cx/bbu show Attribute [Attribute ...]       where Attribute is:
            batinst|bootloader|cap|fw|lasttest|pcb|ready|serial|status
            [temp|tempstat]|tempval|volt
    /cx/bbu show all                                         (Corvane series)
  
    /cx/bbu test [quiet]                                     (Corvane series)
    /cx/bbu enable                                           (Corvane series)
    /cx/bbu disable [quiet]                                  (Corvane series)
  
  $ cmp <(vk_help_tool help /cx/bbu) <(VK_CLI_STYLE=old vk_help_tool help /cx/bbu) && echo same
  same
  $ vk_help_tool help /cx/bbu show
  
    /cx/bbu show                                             (Corvane series)
    /cx/bbu show Attribute [Attribute ...]       where Attribute is:
            batinst|bootloader|cap|fw|lasttest|pcb|ready|serial|status
            [temp|tempstat]|tempval|volt
    /cx/bbu show all                                         (Corvane series)
  
  
  $ vk_help_tool help /cx/bbu installbat
    /cx/bbu installBat                                       (Corvane series)
  
  $ vk_help_tool help /cx/bbu test
    /cx/bbu test [quiet]                                     (Corvane series)
  
  $ vk_help_tool help /cx/bbu enable
    /cx/bbu enable                                           (Corvane series)
  
  $ vk_help_tool help /cx/bbu disable
    /cx/bbu disable [quiet]                                  (Corvane series)
  

Every word after a path is a sub-topic of that path.
  $ vk_help_tool help /cx/ux set show
    /cx/ux set autoverify=on|off                         (Corvane series)
    /cx/ux set cache=on|off [quiet]
    /cx/ux set wrcache=on|off [quiet]                    (see note 1)
    /cx/ux set rdcache=basic|intelligent|off             (see note 2)
    /cx/ux set ignoreECC=on|off                          (Corvane series)
    /cx/ux set name=string                               (Corvane series)
    /cx/ux set qpolicy=on|off                            (CorvikSX/SE/SA)
    /cx/ux set pellum=protect|balance|perform [quiet]  (CorvikSX/SE/SA)
    /cx/ux set identify=on|off                           (CorvikSX/SE/SA)
    /cx/ux set tavrel=all|rebuild|disable         (CorvikSE/SA only)
                                  [quiet] for 'disable' option
  
    Note:
    (1) 'wrcache' and 'cache' affect the write cache and they behave
        identically.  'wrcache' was introduced with 'rdcache'.
    (2) 'nordcache' is an override to the read cache default; use to
        disable the read cache.  For Read Cache Basic use rdcachebasic.
        Read Cache is supported in the FostrelSE or newer controllers with
        Release 9.5.2 or later.
  
  
    /cx/ux show
    /cx/ux show Attribute [Attribute ...]       where Attribute is:
                initializestatus|rebuildstatus|verifystatus|
                cache|wrcache(1)|rdcache(2)|name(Corvane series)|
                qpolicy(CorvikSX/SE/SA)|volumes(Corvane series)|
                serial(Corvane series)|status|pellum(CorvikSX/SE/SA)|
                autoverify(Corvane series)|ignoreECC(Corvane series)|
                identify(CorvikSX/SE/SA)|tavrel(CorvikSE/SA only)|
                parity(RAID-6 only)
    /cx/ux show all
  
    Note:
    (1) 'wrcache' and 'cache' affect the write cache and they behave
        identically.  'wrcache' was introduced with 'rdcache'.
    (2) 'nordcache' is an override to the read cache default; use to
        disable the read cache.  For Read Cache Basic use rdcachebasic.
        Read Cache is supported in the FostrelSE or newer controllers with
        Release 9.5.2 or later.
  
  $ vk_help_tool help /ex/phyx show
  
    /cx/phyx show
  
    (These commands are for the GavrinSA and FostrelSE with Release 9.5.2 or later.)
  
  $ vk_help_tool help /cx/ux get
  Error: (CLI:013) Invalid argument in help command.
  
  
  [1]
  $ vk_help_tool help /cx/bbu installBat
  Error: (CLI:013) Invalid argument in help command.
  
  
  [1]
  $ vk_help_tool help /cx/px show ncq
  
    /cx/px show                                                      
    /cx/px show Attribute [Attribute ...]       where Attribute is:  
                status|model|firmware|serial|capacity|smart(SATA only)|
                ncq|identify|lspeed|(CorvikSX/SE/SA only)
                driveinfo|ports|connections|drvintf|wwn|(GavrinSA only)
                rasect|pohrs|temperature|spindlespd|(CorvikSE/SA only)
    /cx/px show all                                                  
    /cx/px show dpmstat [type=<inst|ra|lct|histdata|ext>]
            (CorvikSX/SE/SA, except for type=ext which is CorvikSE/SA only)
            (default: same as type=ra)
  
  
  Error: (CLI:013) Invalid argument in help command.
  
  
  [1]
