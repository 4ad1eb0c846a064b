// Built-in message tables of the message classes. Each table is an array of
// MessageRow ending with the row {-1, ""}.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vk_cli/access/errors/messages.h"

namespace vk {

extern const MessageRow kMessageSources[];           // class 1
extern const MessageRow kSeverities[];               // class 2 (0 "None", 1..4 the severity words)
extern const MessageRow kCorvaneControllerErrors[];  // class 3
extern const MessageRow kControllerEventTexts[];     // class 4
extern const MessageRow kCorvaneDriverStatuses[];    // class 6
extern const MessageRow kApiErrors[];                // class 11
extern const MessageRow kHlxMessages12[];            // class 12 (texts not part of this library)
extern const MessageRow kCommandLineErrors[];        // class 13
extern const MessageRow kTarsisControllerErrors[];   // class 14
extern const MessageRow kTarsisEventTexts[];         // class 15
extern const MessageRow kTarsisDriverStatuses[];     // class 17 (empty)
extern const MessageRow kHlxMessages19[];            // class 19 (texts not part of this library)

// Text of the first row with the code, else "" (also for a null table). The
// search stops at the terminator, so it never reads past the table.
const char* message_table_lookup(const MessageRow* table, int32_t code);

// Number of rows before the terminator (0 for a null table).
size_t message_table_size(const MessageRow* table);

// Built-in table of a message class, or null when the class has none.
const MessageRow* message_table_of_class(uint32_t cls);

}  // namespace vk
