The remote and mail commands reach network services this host does not
offer; the handlers still check their switches and report what the
services answer. Their rows belong to other host systems, so the program
offers them here only with clusterforall.

  $ export UBO_EMU_ROOT="$CRAMTMP/ubo"
  $ run() { ubocli-emu -s "$@" | tail -n +6; }

Without clusterforall the commands are not offered:

  $ echo 'remote list' | run
  CLI > 
  Parsing Error: <Unrecognized command>
  >>> remote list
  >>> ^
  CLI >  (no-eol)

remote list prints its headings, then the services' answer; a name
together with /netware=TRUE is refused before any call:

  $ printf 'remote list\nremote list /netware=TRUE NAME\n' | run clusterforall
  CLI > 
  Executing: remote list 
  
  Lock Status    Computer
  --------------------------------------
  Command Error: <The requested function is not currently available on this operating system.>
  
  CLI > 
  Executing: remote list /netware=TRUE "NAME" 
  
  Lock Status    Computer
  --------------------------------------
  Command Error: <Both a Windows Domain name and the /netware switch were specified.  Please reenter the command with only the /netware switch or a Windows Domain name.>
  
  CLI >  (no-eol)

remote add knows three protocols in any case; any other is refused before
the call:

  $ printf 'remote add pc1 ipx\nremote add pc1 spx\nremote add pc1 NETBEUI\n' | run clusterforall
  CLI > 
  Executing: remote add "pc1" "ipx" 
  Command Error: <The protocol string was invalid.  Try "TCPIP", "SPX", or "NETBEUI".>
  
  CLI > 
  Executing: remote add "pc1" "spx" 
  Command Error: <The requested function is not currently available on this operating system.>
  
  CLI > 
  Executing: remote add "pc1" "NETBEUI" 
  Command Error: <The requested function is not currently available on this operating system.>
  
  CLI >  (no-eol)

A Windows domain and the NetWare domain together are refused; one of them
alone reaches the service:

  $ printf 'remote lock /domain=dom /netware=TRUE pc1\nremote lock /domain=dom /netware=FALSE pc1\nremote unlock /netware=TRUE pc1\nremote delete /domain=dom /netware=TRUE pc1\n' | run clusterforall
  CLI > 
  Executing: remote lock /domain="dom" /netware=TRUE "pc1" 
  Command Error: <You may specify only a Windows NT domain or a Netware domain.  Please try again with only the /domain switch or the /netware switch.>
  
  CLI > 
  Executing: remote lock /domain="dom" /netware=FALSE "pc1" 
  Command Error: <The requested function is not currently available on this operating system.>
  
  CLI > 
  Executing: remote unlock /netware=TRUE "pc1" 
  Command Error: <The requested function is not currently available on this operating system.>
  
  CLI > 
  Executing: remote delete /domain="dom" /netware=TRUE "pc1" 
  Command Error: <You may specify only a Windows NT domain or a Netware domain.  Please try again with only the /domain switch or the /netware switch.>
  
  CLI >  (no-eol)

The event switches select no mail messages here, so set and clear say so
and show prints nothing, with no error line; the server and test commands
report the services' answer:

  $ printf 'mail set message /all a b\nmail clear message /battery\nmail show message\nmail test someone\nmail show server\nremote users pc1\nremote scan\n' | run clusterforall
  CLI > 
  Executing: mail set message /all=TRUE "a" "b" 
  
  No mail messages were set because no messages were specified.
  
  CLI > 
  Executing: mail clear message /battery=TRUE 
  
  No mail messages were cleared because none were specified.
  
  CLI > 
  Executing: mail show message 
  
  CLI > 
  Executing: mail test "someone" 
  Command Error: <The requested function is not currently available on this operating system.>
  
  CLI > 
  Executing: mail show server 
  Command Error: <The requested function is not currently available on this operating system.>
  
  CLI > 
  Executing: remote users "pc1" 
  Command Error: <The requested function is not currently available on this operating system.>
  
  CLI > 
  Executing: remote scan 
  Command Error: <The requested function is not currently available on this operating system.>
  
  CLI >  (no-eol)
