// Fault injection from a scenario: a list of entries, each naming a `type`
// and optional filters; a request takes the first entry of a type its stage
// knows. `count` (firings left; absent: every time) and `skip` (matching
// requests let through first) are counted down in the scenario document
// itself, so they carry across processes: a firing is written back at once, a
// skip with the next write-back or when the process ends.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "emu/common/json_fields.h"

namespace emucommon {

// What a request offers for matching: its request code, when it has one.
struct FaultQuery {
    std::optional<uint32_t> code;
};

// What taking a fault spent from the scenario. A `count` spent is a change to
// write back at once; a `skip` spent only changes the machine in memory, and
// reaches the file with the next write-back the process makes anyway, or at
// its end, so that requests a skip lets through cost no write-back each.
struct FaultSpent {
    bool count = false;
    bool skip = false;
};

// The entry that fires for this request (as it stood before it was counted),
// or none; what it spent is added to `spent`.
std::optional<Json> takeFault(Json& faults, std::initializer_list<const char*> types,
                              const FaultQuery& query, FaultSpent& spent);

// False for an entry narrowed by `"thread": "main"` to the requests of the
// process's first thread when another thread asks, so that a background
// thread's polls neither fire it nor count against its `skip`.
bool threadMatches(const Json& entry);
// Refuses a `thread` other than "main" in the entry at `where`.
void checkThread(const Json& entry, const std::string& where);

// Checks the fields every entry has: `type` among `types`, `code`, `count`
// and `skip` numbers, `errno` a number or name, `thread` "main".
void checkFaults(const Json& faults, const std::string& where,
                 std::initializer_list<const char*> types);

}  // namespace emucommon
