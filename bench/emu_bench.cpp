// What the emulator costs on the largest machine the host software can
// address: 16 controllers with 128 drives and 32 units each. Prints the time
// per scenario load, per scenario save and per parameter request.
//
//   emu_bench [requests]      (default 200000)
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "emu/common/scenario_json.h"
#include "emu/vk/emulator.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// Builds the scenario text: 16 controllers (hosts 0 to 15), each with 128 drives on ports 0 to 127
// and 32 RAID 5 units. It dumps the result indented by two; main loads this text and times loading
// and saving it.
std::string largestScenario() {
    json controllers = json::array();
    for (int c = 0; c < 16; ++c) {
        json drives = json::array(), units = json::array();
        for (int p = 0; p < 128; ++p) {
            char serial[24];
            // Controller then port, zero-padded: controller 3, port 45 gives "S03000045", nine
            // characters, well within the 24-byte buffer.
            std::snprintf(serial, sizeof serial, "S%02d%06d", c, p);
            drives.push_back({{"port", p},
                              {"model", "VKD-S1000"},
                              {"serial", serial},
                              {"firmware", "FW1.02"},
                              {"capacity", 1953525168},
                              {"status", "ok"}});
        }
        // Unit u takes ports 4u to 4u+3, so unit 31 takes 124 to 127 and the 32 units cover each
        // of the 128 ports exactly once.
        for (int u = 0; u < 32; ++u)
            units.push_back({{"unit", u},
                             {"type", "raid5"},
                             {"ports", {4 * u, 4 * u + 1, 4 * u + 2, 4 * u + 3}},
                             {"stripe", 64},
                             {"status", "ok"},
                             {"name", "unit" + std::to_string(u)}});
        // Serials run from L320000 to L320015. The params entry holds table 0x403 with ids 10 and
        // 17, the table and ids that main's GET mix reads (17) and its SET writes (10).
        controllers.push_back({{"host", c},
                               {"family", 8},
                               {"model", "RX-8128"},
                               {"serial", "L" + std::to_string(320000 + c)},
                               {"ports", 128},
                               {"params", {{"0x403", {{"10", 0}, {"17", 1}}}}},
                               {"drives", drives},
                               {"units", units}});
    }
    return json{{"host", {{"machine", "i686"}}}, {"controllers", controllers}}.dump(2);
}

// A Drovan adapter with `n` arrays of two members each.
std::string drovanArrays(size_t n) {
    // The text is built by hand rather than through json, so the timed read is the only parse.
    // Arrays are named a0, a1 and so on, joined by a comma and newline, with none before the
    // first.
    std::string text = R"({"drovan": {"adapters": [{"arrays": [)";
    for (size_t i = 0; i < n; ++i) {
        if (i) text += ",\n";
        text += R"({"raid": "raid1", "name": "a)" + std::to_string(i) +
                R"(", "members": [{"channel": 0, "id": 1}, {"channel": 0, "id": 2}]})";
    }
    // Closes the arrays list, the adapter, the adapters list, drovan and the root; an n of 0
    // leaves an empty arrays list.
    return text + "]}]}}";
}

// The best of `runs` reads of `text` as family B reads it, in ms.
double readTime(const std::string& text, int runs) {
    // The minimum over the runs is kept to drop noise from other load. The parsed document is
    // discarded, so only parsing is measured; callers pass 5 and 2 runs.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        auto doc = emucommon::parseScenario(text, emucommon::Family::Ubo);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return *std::min_element(times.begin(), times.end());
}

// A GET_PARAM request by byte offset: header, region (header size at 124,
// command at 128), parameter block at 1536.
std::vector<uint8_t> getParam(uint16_t table, uint16_t id, uint16_t size) {
    // Sized for the 1536-byte front, an 8-byte parameter header (table, id, size, then two zero
    // bytes) and `size` data bytes from 1544. A request of size 16 is 1560 bytes, all zero except
    // what is set below.
    std::vector<uint8_t> b(1536 + 8 + size, 0);
    // Little-endian: put16(0, 0x108) stores 0x08, then 0x01.
    auto put16 = [&](size_t at, uint16_t v) {
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(0, 0x108);
    // Parameter header plus data: a size of 16 gives 24.
    put16(20, static_cast<uint16_t>(8 + size));
    // A region at 512 with a header size of 128 puts the command at 512 + 128 = 640, where the
    // next lines write.
    b[512 + 124] = 128;
    // main turns this 0x52 into 0x53 for a SET. It reads byte 644 back and counts any nonzero
    // value there as a failed request.
    b[640] = 0x52;
    b[641] = 4;
    put16(646, 1);
    // The high bit is set on the table: 0x403 becomes 0x8403, stored as 0x03, 0x84. main keeps
    // that bit when it rewrites the table.
    put16(1536, static_cast<uint16_t>(table | 0x8000));
    put16(1538, id);
    put16(1540, size);
    return b;
}

// Takes its vector by value, so the caller's order is kept. For an even count it takes the upper
// middle: index 15 of the 30 samples every caller passes.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A target is met only when the value is strictly below it; an equal value prints MISSED.
void report(const char* what, double value, const char* unit, double target) {
    std::printf("%-34s %10.3f %s   (target < %g %s: %s)\n", what, value, unit, target, unit,
                value < target ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    // atol gives 0 for a non-number, which, like a negative count, is raised to 1 below, so the
    // per-request division never divides by zero.
    long requests = argc > 1 ? std::atol(argv[1]) : 200000;
    if (requests < 1) requests = 1;
    // mkdtemp replaces the X's in place, so the template must be a writable array rather than a
    // literal.
    char tmpl[] = "/tmp/vk-emu-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string root = tmpl;
    ::setenv("VK_EMU_ROOT", root.c_str(), 1);  // before first use: no default sandbox
    vkemu::resetForTest(root);
    vkemu::saveAsPrograms();
    std::string text = largestScenario();
    // The size printed is that of scenario.json under the root, taken after this load.
    vkemu::loadScenarioText(text);
    struct ::stat st {};
    ::stat((root + "/scenario.json").c_str(), &st);
    std::printf("scenario: 16 controllers x 128 drives x 32 units, %lld bytes\n",
                static_cast<long long>(st.st_size));

    std::vector<double> loads, saves;
    // Thirty rounds of load then save, each timed on its own; the medians below ignore the odd
    // slow round.
    for (int i = 0; i < 30; ++i) {
        auto t0 = Clock::now();
        vkemu::loadNow();
        auto t1 = Clock::now();
        vkemu::saveNow();
        auto t2 = Clock::now();
        loads.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        saves.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }

    // The requests a busy command would send: identity, drive and unit
    // summaries, per-drive texts, settings, across all controllers.
    struct Param {
        uint16_t table, id, size;
    };
    // Ten requests, each given as table, id and data size. Request i sends entry i mod 10 from its
    // own prebuilt buffer, which is reused on every pass.
    std::vector<Param> mix = {{0x402, 3, 16}, {0x402, 11, 4}, {2, 3, 128},    {3, 3, 32},
                              {0x403, 26, 4}, {0x403, 17, 1}, {0x200, 3, 40}, {0x200, 23, 8},
                              {0x200, 11, 1}, {0x300, 13, 1}};
    std::vector<std::vector<uint8_t>> bufs;
    for (const Param& p : mix) bufs.push_back(getParam(p.table, p.id, p.size));
    long failures = 0;
    auto t0 = Clock::now();
    for (long i = 0; i < requests; ++i) {
        size_t k = static_cast<size_t>(i) % mix.size();
        std::vector<uint8_t>& b = bufs[k];
        // (i / 10) rises by one per pass through the mix, so tables 0x200 and 0x300 step through
        // 128 ports and 32 units. For example, i = 1236 sends 0x200 + 123 = 0x27B, and i = 1239
        // sends 0x300 + 27 = 0x31B. The high bit is set again in the upper byte.
        if (mix[k].table == 0x200 || mix[k].table == 0x300) {  // walk the ports and units
            uint16_t t =
                static_cast<uint16_t>(mix[k].table + (i / 10) % (mix[k].table == 0x200 ? 128 : 32));
            b[1536] = static_cast<uint8_t>(t);
            b[1537] = static_cast<uint8_t>((t >> 8) | 0x80);
        }
        // Goes to controller i mod 16. A nonzero return or a nonzero byte 644 counts as a failure,
        // but the loop goes on.
        if (vkemu::ioctlHost(static_cast<int>(i % 16), 0x108, b.data()) != 0 || b[644] != 0)
            ++failures;
    }
    auto t1 = Clock::now();
    // The whole loop's time in microseconds, spread evenly over the requests, so it includes the
    // table rewrites.
    double perRequest =
        std::chrono::duration<double, std::micro>(t1 - t0).count() / static_cast<double>(requests);

    // A changing request writes the scenario back: a SET costs a save.
    std::vector<uint8_t> set = getParam(0x403, 10, 1);
    // Same layout as a GET of table 0x403, id 10, with one data byte; only the command byte
    // differs.
    set[640] = 0x53;
    std::vector<double> sets;
    for (int i = 0; i < 30; ++i) {
        // The data byte at 1544 alternates between 0 and 1 from round to round; each round goes to
        // controller i mod 16.
        set[1544] = static_cast<uint8_t>(i & 1);
        auto s0 = Clock::now();
        if (vkemu::ioctlHost(i % 16, 0x108, set.data()) != 0 || set[644] != 0) ++failures;
        sets.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s0).count());
    }

    std::printf("requests answered: %ld (%ld failed)\n", requests, failures);
    report("load of the scenario (median)", median(loads), "ms", 10);
    report("save of the scenario (median)", median(saves), "ms", 10);
    // Targets are 10 ms per load or save and 20 us per GET; the SET line below has no target.
    report("GET_PARAM request", perRequest, "us", 20);
    std::printf("%-34s %10.3f ms   (request plus save)\n", "SET_PARAM request (median)",
                median(sets));

    // How a scenario's read grows with a list's length: ten times the arrays
    // should cost about ten times as much.
    const double small = readTime(drovanArrays(10000), 5);
    // Fewer runs for the larger list, whose reads take longer; each time is the best of its runs.
    const double large = readTime(drovanArrays(100000), 2);
    std::printf("%-34s %10.3f ms\n", "read of 10,000 Drovan arrays", small);
    std::printf("%-34s %10.3f ms\n", "read of 100,000 Drovan arrays", large);
    // A ratio under 15 passes; reads that grow in step with the list give about 10.
    report("100,000 arrays against 10,000", large / small, "x", 15);

    std::error_code ec;
    // The error_code overload reports a failed removal instead of throwing; the exit status
    // depends only on failed requests.
    std::filesystem::remove_all(root, ec);
    return failures ? 1 : 0;
}
