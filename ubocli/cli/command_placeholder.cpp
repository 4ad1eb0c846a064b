// The handler of every command row whose work is not built yet.

#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/interpreter.h"

namespace ubo {

int CmdNotAvailable(CTreskCmdCLI& cli, CParamList& /*params*/) {
    cli.PrintCommandError("This command is not available in this version of the program.");
    return 0;
}

}  // namespace ubo
