#include "ubocli/drovan/transport/node_table.h"

#include <cstring>
#include <mutex>

namespace ubo::drovan {

namespace {

// The event thread sends commands too; the table is rewritten only by a
// rebuild, but reads and the rewrite must not tear.
std::mutex& tableMutex() {
    static std::mutex m;
    return m;
}

std::vector<QuonNodeRecord>& table() {
    static std::vector<QuonNodeRecord> t;
    return t;
}

}  // namespace

void QuonNodes::replace(const std::vector<QuonNodeRecord>& records) {
    std::lock_guard<std::mutex> hold(tableMutex());
    table() = records;
}

bool QuonNodes::getNode(int adapterID, QuonNodeRecord* out) {
    std::memset(out, 0, sizeof *out);
    std::lock_guard<std::mutex> hold(tableMutex());
    for (const QuonNodeRecord& r : table()) {
        if (r.adapterID == adapterID) {
            *out = r;
            return true;
        }
    }
    return false;
}

std::vector<QuonNodeRecord> QuonNodes::all() {
    std::lock_guard<std::mutex> hold(tableMutex());
    return table();
}

}  // namespace ubo::drovan
