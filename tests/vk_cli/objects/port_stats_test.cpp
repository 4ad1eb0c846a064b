// The long-command table takes as many entries as the monitor configuration
// names; the buffer is sized for the larger of that count and what the
// library reads, so a configuration beyond the library's limit is refused by
// the library, never written past the buffer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "object_world.h"
#include "vk_cli/objects/port.h"

using namespace objtest;

namespace {

class PortStats : public ObjectWorld {};

std::string machineSaving(int commands) {
    return R"json({"controllers": [
      { "host": 0, "family": 7, "ports": 2,
        "drives": [ { "port": 0, "stats": { "long": [ { "start": 1, "end": 1001 } ] } } ],
        "perf_monitor": { "enabled": true, "max_long_commands": )json" +
           std::to_string(commands) + R"json( } } ]})json";
}

}  // namespace

TEST_F(PortStats, LongCommandCountsUpToAndBeyondTheLibraryLimit) {
    struct Case {
        int saved;
        bool refused;
        size_t rows;
    } cases[] = {{1, false, 1}, {1000, false, 1000}, {1001, true, 0}, {65535, true, 0}};
    for (const Case& c : cases) {
        load(machineSaving(c.saved));
        auto mgr = registry();
        Port* p0 = mgr->getController("c0")->getPort("p0");
        std::string error;
        std::string out =
            stdoutOf([&] { error = errorOf([&] { p0->showLongCommandTimes(false, 0); }); });
        EXPECT_EQ(!error.empty(), c.refused) << c.saved << ": " << error;
        size_t rows = 0;
        for (char ch : out) rows += ch == '\n';
        EXPECT_EQ(rows, c.rows) << c.saved;
    }
}
