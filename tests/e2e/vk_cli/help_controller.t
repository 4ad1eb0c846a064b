The help of the controller object /cx. Without a sub-topic it prints
everything, followed by the notes.
  $ vk_help_tool help /cx
  
    /cx show 
    /cx show Attribute [Attribute ...]           where Attribute is:
             allunitstatus|autocarve(CorvikSX/SE/SA)|bios|firmware|driver|
             autorebuild(CorvikSX/SE only)|carvesize(CorvikSX/SE/SA)|drivestatus|
             exportjbod|ctlbus(CorvikSX/SE/SA)|memory|model|serial|monitor|
             pcb|achip|pchip|numdrives|numports|numunits|unitstatus|
             ondegrade(DelmireS only)|spinup|stagger
    /cx show all          where all means Attributes and configurations.
    /cx show diag              
    /cx show alarms [reverse]  
    /cx show events [reverse]  
    /cx show AENs [reverse]  
    /cx show rebuild                                          (Corvane series)
    /cx show rebuildrate                                                   
    /cx show rebuildmode                                      (see note 3)
    /cx show verify                                           (Corvane series)
    /cx show verifyrate                                                    
    /cx show verifymode                                       (see note 3)
    /cx show selftest                                         (Corvane series)
    /cx show phy                                              (see note 4)
    /cx show dpmstat [type=<inst|ra|ext>]
             (CorvikSX/SE/SA for type=inst and type=ra; CorvikSE/SA for type=ext)
  
    /cx add type=<RaidType> disk=<p:p|p-p|p:p-p> (where p = port or drive number)
         [stripe=<size>] [nocache|nowrcache] [nordcache|rdcachebasic] (see note)
         [group=<3|4|5|6|7|8|9|10|11|12|13|14|15|16>] (group=13-16 GavrinSA only)
         [name=string (Corvane series)] [ignoreECC] [autoverify|noautoverify]
         [v0=n|vol=a:b:c:d]  (n,a,b,c,d = size of volume in GB)  (Corvane series)
         [noqpolicy] [noscan] [pellum=<protect|balance|perform>] (CorvikSX/SE/SA)
         [tavrel=<all|rebuild|disable>]  (CorvikSE/SA only)
         RaidType = { raid0, raid1, raid5, raid10, raid50, single,
                                            spare, raid6 (FostrelSE and GavrinSA) }
    /cx add rebuild=ddd:hh:duration                           (Corvane series)
    /cx add verify=ddd:hh:duration                            (Corvane series)
    /cx add selftest=ddd:hh                                   (Corvane series)
  
    /cx del rebuild=slot_id                                   (Corvane series)
    /cx del verify=slot_id                                    (Corvane series)
    /cx del selftest=slot_id                                  (Corvane series)
  
    /cx set ondegrade=cacheoff|follow                         (DelmireS only)
    /cx set spinup=nn                                         (Corvane series)
    /cx set stagger=nn                                        (Corvane series)
    /cx set autocarve=on|off                                  (CorvikSX/SE/SA)
    /cx set carvesize=[1024..32768]                           (CorvikSX/SE/SA)
    /cx set rebuild=enable|disable|<1..5>  (enable|disable for Corvane series)
    /cx set rebuildrate=<1..5>
    /cx set rebuildmode=<adaptive|lowlatency>                 (see note 3)
    /cx set verify=enable|disable|<1..5>   (enable|disable for Corvane series)
    /cx set verify=advanced|basic|<1..5>                      (CorvikSE/SA only)
    /cx set verifyrate=<1..5>
    /cx set verifymode=<adaptive|lowlatency>                  (see note 3)
    /cx set selftest=enable|disable [task=UDMA|SMART]         (Corvane series)
    /cx set autorebuild=on|off                                (CorvikSX/SE/SA)
    /cx set autodetect=on|off disk=<p:-p>|all                 (Corvane series)
    /cx set dpmstat=on|off                                    (CorvikSX/SE/SX)
    /cx set verify=basic [pref=ddd:hh]   where hh= {00..23} and
                        ddd = {mon|tue|wed|thu|fri|sat|sun}   (CorvikSE/SX only)
  
    /cx update fw=filename_with_path [force]                  (Corvane series)
    /cx flush 
    /cx commit                    (Windows only) (Also known as shutdown)
    /cx start mediascan                                  (Tarsis/Umbrel only)
    /cx stop mediascan                                   (Tarsis/Umbrel only)
    /cx rescan [noscan] NOTE: Does not import non-JBOD on Tarsis/Umbrel models.
  
    Note:
    (1) 'nowrcache' and 'nocache' disable the write cache and they behave
        identically.
    (2) 'nordcache' is an override to the read cache default; use to
        disable the read cache.  For Read Cache Basic use rdcachebasic.
        Read Cache is supported in the FostrelSE or newer controllers with 
        Release 9.5.2 or later.
    (3) 'rebuildmode' and 'verifymode' are supported in the FostrelSE or newer
        controllers with Release 9.5.2 or later.
    (4) '/cx show phy' is supported in the FostrelSE or newer controllers
        with Release 9.5.2 or later.
  
  $ cmp <(vk_help_tool help /cx) <(VK_CLI_STYLE=old vk_help_tool help /cx) && echo same
  same

A sub-topic selects its block; add, show and set are followed by the notes.
  $ vk_help_tool help /cx show
  
    /cx show 
    /cx show Attribute [Attribute ...]           where Attribute is:
             allunitstatus|autocarve(CorvikSX/SE/SA)|bios|firmware|driver|
             autorebuild(CorvikSX/SE only)|carvesize(CorvikSX/SE/SA)|drivestatus|
             exportjbod|ctlbus(CorvikSX/SE/SA)|memory|model|serial|monitor|
             pcb|achip|pchip|numdrives|numports|numunits|unitstatus|
             ondegrade(DelmireS only)|spinup|stagger
    /cx show all          where all means Attributes and configurations.
    /cx show diag              
    /cx show alarms [reverse]  
    /cx show events [reverse]  
    /cx show AENs [reverse]  
    /cx show rebuild                                          (Corvane series)
    /cx show rebuildrate                                                   
    /cx show rebuildmode                                      (see note 3)
    /cx show verify                                           (Corvane series)
    /cx show verifyrate                                                    
    /cx show verifymode                                       (see note 3)
    /cx show selftest                                         (Corvane series)
    /cx show phy                                              (see note 4)
    /cx show dpmstat [type=<inst|ra|ext>]
             (CorvikSX/SE/SA for type=inst and type=ra; CorvikSE/SA for type=ext)
  
    Note:
    (1) 'nowrcache' and 'nocache' disable the write cache and they behave
        identically.
    (2) 'nordcache' is an override to the read cache default; use to
        disable the read cache.  For Read Cache Basic use rdcachebasic.
        Read Cache is supported in the FostrelSE or newer controllers with 
        Release 9.5.2 or later.
    (3) 'rebuildmode' and 'verifymode' are supported in the FostrelSE or newer
        controllers with Release 9.5.2 or later.
    (4) '/cx show phy' is supported in the FostrelSE or newer controllers
        with Release 9.5.2 or later.
  
  $ vk_help_tool help /cx add
    /cx add type=<RaidType> disk=<p:p|p-p|p:p-p> (where p = port or drive number)
         [stripe=<size>] [nocache|nowrcache] [nordcache|rdcachebasic] (see note)
         [group=<3|4|5|6|7|8|9|10|11|12|13|14|15|16>] (group=13-16 GavrinSA only)
         [name=string (Corvane series)] [ignoreECC] [autoverify|noautoverify]
         [v0=n|vol=a:b:c:d]  (n,a,b,c,d = size of volume in GB)  (Corvane series)
         [noqpolicy] [noscan] [pellum=<protect|balance|perform>] (CorvikSX/SE/SA)
         [tavrel=<all|rebuild|disable>]  (CorvikSE/SA only)
         RaidType = { raid0, raid1, raid5, raid10, raid50, single,
                                            spare, raid6 (FostrelSE and GavrinSA) }
    /cx add rebuild=ddd:hh:duration                           (Corvane series)
    /cx add verify=ddd:hh:duration                            (Corvane series)
    /cx add selftest=ddd:hh                                   (Corvane series)
  
    Note:
    (1) 'nowrcache' and 'nocache' disable the write cache and they behave
        identically.
    (2) 'nordcache' is an override to the read cache default; use to
        disable the read cache.  For Read Cache Basic use rdcachebasic.
        Read Cache is supported in the FostrelSE or newer controllers with 
        Release 9.5.2 or later.
    (3) 'rebuildmode' and 'verifymode' are supported in the FostrelSE or newer
        controllers with Release 9.5.2 or later.
    (4) '/cx show phy' is supported in the FostrelSE or newer controllers
        with Release 9.5.2 or later.
  
  $ vk_help_tool help /cx set
    /cx set ondegrade=cacheoff|follow                         (DelmireS only)
    /cx set spinup=nn                                         (Corvane series)
    /cx set stagger=nn                                        (Corvane series)
    /cx set autocarve=on|off                                  (CorvikSX/SE/SA)
    /cx set carvesize=[1024..32768]                           (CorvikSX/SE/SA)
    /cx set rebuild=enable|disable|<1..5>  (enable|disable for Corvane series)
    /cx set rebuildrate=<1..5>
    /cx set rebuildmode=<adaptive|lowlatency>                 (see note 3)
    /cx set verify=enable|disable|<1..5>   (enable|disable for Corvane series)
    /cx set verify=advanced|basic|<1..5>                      (CorvikSE/SA only)
    /cx set verifyrate=<1..5>
    /cx set verifymode=<adaptive|lowlatency>                  (see note 3)
    /cx set selftest=enable|disable [task=UDMA|SMART]         (Corvane series)
    /cx set autorebuild=on|off                                (CorvikSX/SE/SA)
    /cx set autodetect=on|off disk=<p:-p>|all                 (Corvane series)
    /cx set dpmstat=on|off                                    (CorvikSX/SE/SX)
    /cx set verify=basic [pref=ddd:hh]   where hh= {00..23} and
                        ddd = {mon|tue|wed|thu|fri|sat|sun}   (CorvikSE/SX only)
  
    Note:
    (1) 'nowrcache' and 'nocache' disable the write cache and they behave
        identically.
    (2) 'nordcache' is an override to the read cache default; use to
        disable the read cache.  For Read Cache Basic use rdcachebasic.
        Read Cache is supported in the FostrelSE or newer controllers with 
        Release 9.5.2 or later.
    (3) 'rebuildmode' and 'verifymode' are supported in the FostrelSE or newer
        controllers with Release 9.5.2 or later.
    (4) '/cx show phy' is supported in the FostrelSE or newer controllers
        with Release 9.5.2 or later.
  
  $ vk_help_tool help /cx del
    /cx del rebuild=slot_id                                   (Corvane series)
    /cx del verify=slot_id                                    (Corvane series)
    /cx del selftest=slot_id                                  (Corvane series)
  
  $ vk_help_tool help /cx update
    /cx update fw=filename_with_path [force]                  (Corvane series)
  $ vk_help_tool help /cx flush
    /cx flush 
  $ vk_help_tool help /cx commit
    /cx commit                    (Windows only) (Also known as shutdown)
  $ vk_help_tool help /cx shutdown
    /cx commit                    (Windows only) (Also known as shutdown)
  $ vk_help_tool help /cx start
    /cx start mediascan                                  (Tarsis/Umbrel only)
  $ vk_help_tool help /cx stop
    /cx stop mediascan                                   (Tarsis/Umbrel only)
  $ vk_help_tool help /cx rescan
    /cx rescan [noscan] NOTE: Does not import non-JBOD on Tarsis/Umbrel models.
  
  $ vk_help_tool help /cx remove
    /cx remove u<u> [noscan] 
    /cx remove p<p>  
  $ vk_help_tool help /cx export
    /cx remove u<u> [noscan] 
    /cx remove p<p>  
  $ vk_help_tool help /cx deleteunit
    /cx deleteunit u<u> [noscan] 
  $ vk_help_tool help /cx createunit
    /cx createunit r<RaidType> p<p:-p..> [k<stripe>] [noscan] [nocache] 
                               [g<3|4|5|6|7|8>] [autoverify] [ignoreECC]
         RaidType = { raid0, raid1, raid5, raid10, raid50, single, spare } 
  

The controller takes one sub-topic; the word after it is a topic again.
  $ vk_help_tool help /cx show set
  
    /cx show 
    /cx show Attribute [Attribute ...]           where Attribute is:
             allunitstatus|autocarve(CorvikSX/SE/SA)|bios|firmware|driver|
             autorebuild(CorvikSX/SE only)|carvesize(CorvikSX/SE/SA)|drivestatus|
             exportjbod|ctlbus(CorvikSX/SE/SA)|memory|model|serial|monitor|
             pcb|achip|pchip|numdrives|numports|numunits|unitstatus|
             ondegrade(DelmireS only)|spinup|stagger
    /cx show all          where all means Attributes and configurations.
    /cx show diag              
    /cx show alarms [reverse]  
    /cx show events [reverse]  
    /cx show AENs [reverse]  
    /cx show rebuild                                          (Corvane series)
    /cx show rebuildrate                                                   
    /cx show rebuildmode                                      (see note 3)
    /cx show verify                                           (Corvane series)
    /cx show verifyrate                                                    
    /cx show verifymode                                       (see note 3)
    /cx show selftest                                         (Corvane series)
    /cx show phy                                              (see note 4)
    /cx show dpmstat [type=<inst|ra|ext>]
             (CorvikSX/SE/SA for type=inst and type=ra; CorvikSE/SA for type=ext)
  
    Note:
    (1) 'nowrcache' and 'nocache' disable the write cache and they behave
        identically.
    (2) 'nordcache' is an override to the read cache default; use to
        disable the read cache.  For Read Cache Basic use rdcachebasic.
        Read Cache is supported in the FostrelSE or newer controllers with 
        Release 9.5.2 or later.
    (3) 'rebuildmode' and 'verifymode' are supported in the FostrelSE or newer
        controllers with Release 9.5.2 or later.
    (4) '/cx show phy' is supported in the FostrelSE or newer controllers
        with Release 9.5.2 or later.
  
  
    set rebuild c<c> <1..5> 
    set cache c<c> u<u> on|off
    set verify  c<c> <1..5>                (Note: Corvane series)
    set autoverify c<c> u<u> on|off        (Note: Corvane series)
    set overwriteECC c<c> u<u> on|off      (Note: Corvane series)
  
  $ vk_help_tool help /cx get
  Error: (CLI:013) Invalid argument in help command.
  
  
  [1]
