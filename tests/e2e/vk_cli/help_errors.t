The help topic error lists every message of the catalog, in code order.
  $ vk_help_tool help error
  Error: (CLI:001) Only root/administrator can run this program.
  Error: (CLI:002) Syntax Error.
  Error: (CLI:003) Specified controller does not exist.
  Error: (CLI:004) Firmware not compatible, please make sure you are running corresponding firmware & software.
  Error: (CLI:005) Invalid command filename.
  Error: (CLI:006) Specified unit does not exist.
  Error: (CLI:007) Invalid ID specified.
  Error: (CLI:008) Invalid ID specified.  Found a specified ID already in use.
  Error: (CLI:009) Invalid port specified.
  Error: (CLI:010) Invalid number of ports/drives specified.
  Error: (CLI:011) Invalid command.
  Error: (CLI:012) Invalid argument in info command.
  Error: (CLI:013) Invalid argument in help command.
  Error: (CLI:014) Invalid argument in set command.
  Error: (CLI:015) Invalid argument in alarms command.
  Error: (CLI:016) Invalid argument in maint command.
  Error: (CLI:017) Invalid argument in sched command.
  Error: (CLI:018) Invalid unit configuration detected.
  Error: (CLI:019) Invalid operation for the current state of the specified unit.
  Error: (CLI:020) Invalid operation for the current state of the specified port.
  Error: (CLI:021) Failed to instantiate an object.
  Error: (CLI:022) Failed to add drive.
  Error: (CLI:023) No controller detected.
  Make sure respective device drivers are loaded.
  Error: (CLI:024) Invalid operation(s) for the specified controller.
  Error: (CLI:025) Invalid operation(s) for the specified unit.
  Error: (CLI:026) Invalid RAID type or invalid RAID type for controller specified.
  Error: (CLI:027) Invalid stripe size specified.
  Error: (CLI:028) Invalid AEN Code.
  Error: (CLI:029) Invalid operation on the specified controller architecture and unit type.
  Error: (CLI:030) Invalid RAID-50 disk group.
  Error: (CLI:031) Invalid controller command.
  Error: (CLI:032) Invalid controller command syntax.
  Error: (CLI:033) Invalid controller command value.
  Error: (CLI:034) Invalid port command of the controller.
  Error: (CLI:035) Invalid port command.
  Error: (CLI:036) Invalid port command syntax.
  Error: (CLI:037) Invalid port command value.
  Error: (CLI:038) Invalid unit command.
  Error: (CLI:039) Invalid unit command syntax.
  Error: (CLI:040) Invalid unit command value.
  Error: (CLI:041) Invalid shell command.
  Error: (CLI:042) Invalid shell command URI specified.
  Error: (CLI:043) Invalid shell command syntax.
  Error: (CLI:044) Invalid shell command value.
  Error: (CLI:045) Invalid unit migration path.
  Error: (CLI:046) Invalid unit migration RAID type.
  Error: (CLI:047) Invalid migration excluded drive(s).
  Error: (CLI:048) Invalid background task slot number.
  Error: (CLI:049) Invalid background task time * (glob)
  Error: (CLI:050) Invalid BBU.
  Error: (CLI:051) Invalid BBU command.
  Error: (CLI:052) Invalid BBU command syntax.
  Error: (CLI:053) Invalid BBU command value.
  Error: (CLI:054) Remote services are not supported with this software.
  Error: (CLI:055) Invalid feature, only available with VK_CLI_INPUT_STYLE=new
  Error: (CLI:056) Invalid argument in show command.
  Error: (CLI:057) Invalid argument in add command.
  Error: (CLI:058) Either BBU detection on the controller is disabled or BBU is not present.
  Error: (CLI:059) Battery Backup Unit is not present.
  Error: (CLI:060) Battery is not present.
  Error: (CLI:061) Invalid background task day * (glob)
  Error: (CLI:062) Invalid set command.
  Error: (CLI:063) Invalid set rebuild command.
  Error: (CLI:064) Invalid set verify command.
  Error: (CLI:065) Invalid set selftest command.
  Error: (CLI:066) Invalid unit show command.
  Error: (CLI:067) Invalid flush command.
  Error: (CLI:068) Invalid start command.
  Error: (CLI:069) Invalid start rebuild command.
  Error: (CLI:070) Invalid start verify command.
  Error: (CLI:071) Invalid stop command.
  Error: (CLI:072) Invalid stop rebuild command.
  Error: (CLI:073) Invalid stop verify command.
  Error: (CLI:074) Invalid pause command.
  Error: (CLI:075) Invalid pause rebuild command.
  Error: (CLI:076) Invalid resume command.
  Error: (CLI:077) Invalid resume rebuild command.
  Error: (CLI:078) Invalid unit del command.
  Error: (CLI:079) Invalid unit export command.
  Error: (CLI:080) Invalid unit set command.
  Error: (CLI:081) Invalid unit set cache command.
  Error: (CLI:082) Invalid unit set autoverify command.
  Error: (CLI:083) Invalid unit set ignoreECC command.
  Error: (CLI:084) Invalid port show command.
  Error: (CLI:085) Invalid port remove/export command.
  Error: (CLI:086) Invalid port set identify command.
  Error: (CLI:087) Invalid port set command.
  Error: (CLI:088) Failed to export a drive which belongs to a migrating unit.
  Error: (CLI:089) Invalid rescan command.
  Error: (CLI:090) Invalid show command.
  Error: (CLI:091) Invalid flush command.
  Error: (CLI:092) Invalid update command.
  Error: (CLI:093) Invalid commit command.
  Error: (CLI:094) Invalid OS architecture for the application.
  Error: (CLI:095) Invalid image filename or update command syntax.
  Error: (CLI:096) Invalid file size.
  Error: (CLI:097) Can not open the file specified.
  Error: (CLI:098) Failed to allocate the memory buffer for the specified file.
  Error: (CLI:099) Failed to read the data in the specified file.
  Error: (CLI:100) Invalid unit set name command.
  Error: (CLI:101) Specified unit name is too long.
  Error: (CLI:102) Invalid unit show name command.
  Error: (CLI:103) Invalid unit show serial command.
  Error: (CLI:104) Invalid unit show volume command.
  Error: (CLI:105) Invalid unit set identify command.
  Error: (CLI:106) Invalid unit set queuing policy command.
  Error: (CLI:107) Invalid unit show queuing policy command.
  Error: (CLI:108) Invalid unit set pellum policy command.
  Error: (CLI:109) Invalid unit show pellum policy command.
  Error: (CLI:110) Invalid unit set pellum operation.  Use this command when write cache is on.
  Error: (CLI:111) Device not found.
  Error: (CLI:112) Specified enclosure does not exist.
  Error: (CLI:113) Specified enclosure slot does not exist.
  Error: (CLI:114) Specified enclosure fan does not exist.
  Error: (CLI:115) Invalid enclosure command syntax.
  Error: (CLI:116) Invalid enclosure command.
  Error: (CLI:117) Invalid enclosure show command.
  Error: (CLI:118) Invalid door command syntax.
  Error: (CLI:119) Invalid door command.
  Error: (CLI:120) Invalid slot command syntax.
  Error: (CLI:121) Invalid slot command.
  Error: (CLI:122) Invalid fan command syntax.
  Error: (CLI:123) Invalid fan command.
  Error: (CLI:124) Invalid alarm command syntax.
  Error: (CLI:125) Invalid alarm command.
  Error: (CLI:126) Invalid temperature sensor command syntax.
  Error: (CLI:127) Specified enclosure temperature sensor does not exist.
  Error: (CLI:128) Invalid power supply command syntax.
  Error: (CLI:129) Specified enclosure power supply does not exist.
  Error: (CLI:130) No mapping between the enclosure number to controller.
  Error: (CLI:131) Invalid object to convert.
  Error: (CLI:132) Invalid identify command.
  Error: (CLI:133) Invalid identify command syntax.
  Error: (CLI:134) Invalid LUN carving size specified; valid range=[1024..32768].
  Error: (CLI:135) Invalid parity number specified.
  Error: (CLI:136) Invalid phy specified.
  Error: (CLI:137) Invalid phy command.
  Error: (CLI:138) Invalid phy show command.
  Error: (CLI:139) A configuration of mixed SATA and SAS drives is not supported
  by the current controller.
  Error: (CLI:140) Number of specified drives exceeds limit for a unit.
  Error: (CLI:141) JBOD unit creation with SAS drive is not supported.
  Error: (CLI:142) SMART data is not supported for this drive type.
  Error: (CLI:143) Invalid port or drive ID specified.
  Error: (CLI:144) Invalid drive(s) specified.
  Error: (CLI:145) Invalid input- LUN size must be between 1TB and 32TB.
  Error: (CLI:146) Invalid performance statistics type in command.
  Error: (CLI:147) Invalid 32-bit hex value as input mask.
  Error: (CLI:148) Basic/Advanced Verify not supported.
  Error: (CLI:149) Feature not supported.
  Error: (CLI:150) Rate input must be numeric and in the range of [1..5].
  Error: (CLI:151) Invalid input for drive coercion factor.
         Valid range is [1..50], default: 1 if < 45GB, 5 if >= 45GB.
  Error: (CLI:152) Invalid set capture mode command; valid=[full|stopped].
  Error: (CLI:153) Invalid event capture debug command.
         Valid mask type = [hostmask|intmask|intunmask].
  Error: (CLI:154) Specified enclosure alarm does not exist.
  Error: (CLI:155) Invalid enclosure alarm command.
  Error: (CLI:156) Invalid alarm state change request.
  Error: (CLI:157) The Mute setting is not supported for the alarm specified.
  Error: (CLI:158) Invalid Mode Page Control input [valid: ignore|honor].
  Error: (CLI:159) Invalid bkgd task mode input [valid: adaptive|lowlatency].
  Error: (CLI:160) Invalid set read cache command [valid: basic|intelligent|off].
  Error: (CLI:161) Invalid Advanced Event Capture set command.
  Error: (CLI:162) Invalid AEC set capture cmd [valid: enable|disable|start|stop|debug].
  Error: (CLI:163) Invalid AEC num events input [valid: <1024..1000000>].
  Error: (CLI:164) Number of specified volumes exceeded [max=4].
  Error: (CLI:165) Invalid set Auto Export command input [valid: on|off].
  Error: (CLI:166) Invalid set Force Halt Timer input [valid: off|<1..65534>].
  Error: (CLI:167) Invalid set Force Peer Read command input [valid: on|off].
  Error: (CLI:168) Invalid set PCI Reset policy input [valid: hard|soft|default].
  $ cmp <(vk_help_tool help error) <(VK_CLI_STYLE=old vk_help_tool help error) && echo same
  same
