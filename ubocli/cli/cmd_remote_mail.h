// The remote commands (the connection database of machines managed from
// here) and the mail commands (e-mail notification of adapter events). Both
// reach the library's network services, which this host does not offer; the
// handlers check their switches all the same and report what the services
// answer. None needs an open adapter.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

class CTreskCmdCLI;
class CParamList;
struct CSemaHandle;

// What the machine enumeration hands back to its callback.
struct RemoteListContext {
    CTreskCmdCLI* cli;
    CSemaHandle* endOfList;
    char name[264];
};

// One machine (code 1), none found (2) or the end of the list (99); posts
// the end-of-list semaphore for 2 and 99. Answers 1.
int RemoteHostCallback(uint32_t code, const wchar_t* computer, uint32_t locked, void* context);

// The protocol code of remote add's protocol text (any case); -1 when the
// text names none.
int32_t RemoteProtocolCode(const char* protocol);

}  // namespace ubo
