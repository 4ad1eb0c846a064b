/*
 * Looks up built-in message texts: a class number selects one terminated table, and a linear scan
 * over its rows finds a code's text or counts the rows.
 */
#include "vk_cli/access/errors/message_tables.h"

namespace vk {

const char* message_table_lookup(const MessageRow* table, int32_t code) {
    if (table == nullptr) return "";
    // Only rows before the {-1, ""} terminator are compared, so asking for code -1 returns "", and
    // with duplicate codes the first row wins.
    for (const MessageRow* row = table; row->code != -1; ++row) {
        if (row->code == code) return row->text;
    }
    return "";
}

size_t message_table_size(const MessageRow* table) {
    size_t n = 0;
    if (table == nullptr) return 0;
    while (table[n].code != -1) ++n;
    return n;
}

const MessageRow* message_table_of_class(uint32_t cls) {
    switch (cls) {
        case 1:
            return kMessageSources;
        case 2:
            return kSeverities;
        case 3:
            return kCorvaneControllerErrors;
        case 4:
            return kControllerEventTexts;
        case 6:
            return kCorvaneDriverStatuses;
        case 11:
            return kApiErrors;
        case 12:
            return kHlxMessages12;
        case 13:
            return kCommandLineErrors;
        case 14:
            return kTarsisControllerErrors;
        case 15:
            return kTarsisEventTexts;
        case 17:
            return kTarsisDriverStatuses;
        case 19:
            return kHlxMessages19;
        // Any class not listed, such as 0, 5 or 9, yields null, which both helpers above treat as
        // an empty table.
        default:
            return nullptr;
    }
}

}  // namespace vk
