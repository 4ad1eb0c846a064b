// Built-in message table data; see message_tables.h.
// Generated data: keep the texts byte-exact.
#include "vk_cli/access/errors/message_tables.h"

namespace vk {

// Class 13: command-line errors (36 rows); each text carries its own prefix.
const MessageRow kCommandLineErrors[] = {
    {0x0000, "(0x0D:0x0000): No error."},
    {0x0001, "(0x0D:0x0001): Only root/administrator can run this program."},
    {0x0002, "(0x0D:0x0002): Syntax Error."},
    {0x0003, "(0x0D:0x0003): Specified controller does not exist."},
    {0x0004,
     "(0x0D:0x0004): Firmware not compatible, please make sure you are running corresponding "
     "firmware & software."},
    {0x0005, "(0x0D:0x0005): Invalid command filename."},
    {0x0006, "(0x0D:0x0006): Specified unit does not exist."},
    {0x0007, "(0x0D:0x0007): Invalid port specified."},
    {0x0008, "(0x0D:0x0008): Invalid number of ports specified."},
    {0x0009, "(0x0D:0x0009): Invalid command."},
    {0x000A, "(0x0D:0x000A): Invalid argument to the info command."},
    {0x000B, "(0x0D:0x000B): Invalid argument to the help command."},
    {0x000C, "(0x0D:0x000C): Invalid argument to the set command."},
    {0x000D, "(0x0D:0x000D): Invalid argument to the alarms command."},
    {0x000E, "(0x0D:0x000E): Invalid argument to the maint command."},
    {0x000F, "(0x0D:0x000F): Invalid argument to the sched command."},
    {0x0010, "(0x0D:0x0010): Invalid unit configuration for the specified operation."},
    {0x0011, "(0x0D:0x0011): Invalid operation for the current state of the specified unit."},
    {0x0012, "(0x0D:0x0012): Failed to instantiate an object."},
    {0x0013, "(0x0D:0x0013): Failed to add drive."},
    {0x0014,
     "(0x0D:0x0014): No controller detected.\nMake sure respective device drivers are loaded."},
    {0x0015, "(0x0D:0x0015): Invalid operation(s) for the specified controller."},
    {0x0016, "(0x0D:0x0016): Invalid operation(s) for the specified unit."},
    {0x0017, "(0x0D:0x0017): Invalid RAID type specified."},
    {0x0018, "(0x0D:0x0018): Invalid stripe size specified."},
    {0x0019, "(0x0D:0x0019): Invalid AEN Code."},
    {0x001A,
     "(0x0D:0x001A): Invalid opertion on the specified controller architecture and unit type."},
    {0x001B, "(0x0D:0x001B): Invalid RAID-50 disk group."},
    {0x001C, "(0x0D:0x001C): Invalid controller command."},
    {0x001D, "(0x0D:0x001D): Invalid controller command syntax."},
    {0x001E, "(0x0D:0x001E): Invalid controller command value."},
    {0x001F, "(0x0D:0x001F): Invalid unit command."},
    {0x0020, "(0x0D:0x0020): Invalid unit command syntax."},
    {0x0021, "(0x0D:0x0021): Invalid unit command value."},
    {0x0022, "(0x0D:0x0022): Invalid shell command."},
    {0x0023, "(0x0D:0x0023): Invalid unit migration path."},
    {-1, ""},
};

}  // namespace vk
