// Every number a command takes, read from the command tables themselves: at
// the edges of the words a number may be narrowed to, each is refused or
// reaches the adapter as the number given. A number that is neither and
// keeps only its low bits makes the same requests as those low bits do, so
// each accepted number is run again as its low bits and what the emulator
// received is compared. A negative number is refused but where the table of
// negative numbers says what it means; every line echoes a number as typed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "emu/ubo/emulator.h"
#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/ubocli/cli/cli_test_support.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/param_types.h"
#include "ubocli/os/access_type.h"

namespace {

using namespace ubo;

// One adapter with five drives, two volumes, a mirror, an enclosure and
// disk sets named by the edge numbers and the low bits of 2^64 - 1, so that
// a set id reaches the set it names and its low bits another.
constexpr char kMachine[] = R"({"host": {"time": 1000000000, "clock": "held"},
  "ubo": {"adapters": [{
    "disks": [{"bus": 0, "target": 0, "capacity": 4194304},
              {"bus": 0, "target": 1, "capacity": 4194304},
              {"bus": 0, "target": 2, "capacity": 4194304},
              {"bus": 0, "target": 3, "capacity": 4194304},
              {"bus": 0, "target": 4, "capacity": 4194304}],
    "containers": [
      {"number": 0, "type": "volume", "members": [{"disk": 0, "size": 204800}]},
      {"number": 1, "type": "volume", "members": [{"disk": 1, "size": 204800}]},
      {"number": 2, "type": "mirror",
       "members": [{"disk": 2, "size": 204800}, {"disk": 3, "size": 204800}]}],
    "enclosures": [{"fans": [{"state": 1}, {"state": 1}], "doors": [{"state": 1}],
                    "power_supplies": [{"state": 1}], "temperatures": [72],
                    "slots": [{"target": 0}, {"target": 1}]}],
    "disk_sets": [{"label": "a", "stamp": 4294967296, "creator": 1},
                  {"label": "b", "stamp": 4294967297, "creator": 1},
                  {"label": "c", "stamp": 4294967295, "creator": 1},
                  {"label": "d", "stamp": 1, "creator": 4294967296},
                  {"label": "e", "stamp": 1, "creator": 4294967297},
                  {"label": "f", "stamp": 1, "creator": 4294967295}]}]}})";

// The edges: a signed 32-bit word's largest value plus one and an unsigned
// one's largest value, which a signed word would read as negative; a 32-bit
// word's largest value plus one, and one more; -1 and -2; the smallest number
// above the signed 64-bit range and the largest 64-bit pattern; and a 64-bit
// word's largest value plus one, past every word and the parser's own.
const char* const kEdges[] = {
    "2147483648", "4294967295",          "4294967296",           "4294967297",          "-1",
    "-2",         "9223372036854775808", "18446744073709551615", "18446744073709551616"};

// The number a signed 32-bit word makes of `edge`, as text; empty when the
// edge is no value of a 32-bit word or reads the same signed.
std::string SignedReading(const std::string& edge) {
    if (edge == "2147483648") return "-2147483648";
    if (edge == "4294967295") return "-1";
    return "";
}

// The number whose bits a 32-bit narrowing of `edge` keeps, as text; empty
// when the edge is a value of a 32-bit word already.
std::string LowBits(const std::string& edge) {
    if (edge == "4294967296") return "0";
    if (edge == "4294967297") return "1";
    if (edge == "18446744073709551615") return "4294967295";
    return "";
}

// A number slot of a command row: a parameter of its spec or a switch.
struct Slot {
    std::string path;        // the command's words
    const CommandRow* row;   // its row
    int param;               // index in the spec, -1 for a switch
    std::string switchName;  // with its "/"
    std::string name() const {
        return path + " " + (param < 0 ? switchName : "#" + std::to_string(param));
    }
};

bool TakesNumber(const char* typeName) {
    int pos = 0;
    ParamType type = kParamNone;
    ParseParamType(typeName, pos, type);
    return type == kParamInt || type == kParamContainer || type == kParamEnclosure ||
           type == kParamComponent;
}

// The items of a parameter spec: each with its mark (!, ? or ~) and type.
struct SpecItem {
    char mark;
    std::string type;
};
std::vector<SpecItem> SpecItems(const char* spec) {
    std::vector<SpecItem> items;
    std::string word;
    for (const char* p = spec;; ++p) {
        if (*p == ' ' || *p == '\0') {
            if (!word.empty()) items.push_back({word[0], word.substr(1)});
            word.clear();
            if (*p == '\0') break;
        } else {
            word += *p;
        }
    }
    return items;
}

void CollectSlots(const CommandList& list, const std::string& prefix, std::vector<Slot>& out,
                  std::set<std::string>& seen) {
    for (uint32_t i = 0; i < list.count; ++i) {
        const CommandRow& row = list.rows[i];
        const std::string path = prefix.empty() ? row.name : prefix + " " + row.name;
        if (row.subList != nullptr) {
            CollectSlots(*row.subList, path, out, seen);
            continue;
        }
        if (row.handler == nullptr) continue;
        const std::vector<SpecItem> items = SpecItems(row.paramSpec);
        for (size_t p = 0; p < items.size(); ++p) {
            if (!TakesNumber(items[p].type.c_str())) continue;
            Slot slot{path, &row, static_cast<int>(p), ""};
            if (seen.insert(slot.name()).second) out.push_back(slot);
        }
        if (row.switches == nullptr) continue;
        for (uint32_t s = 0; s < row.switches->count; ++s) {
            const SwitchRow& sw = row.switches->rows[s];
            if (!TakesNumber(sw.typeName)) continue;
            Slot slot{path, &row, -1, sw.name};
            if (seen.insert(slot.name()).second) out.push_back(slot);
        }
    }
}

// The numbers this test cannot follow into a request, each with its reason;
// they are still checked for 2^64 and -1 against 2^64 - 1.
struct Untraced {
    const char* path;
    const char* slot;  // a switch, or null for every number of the row
};
constexpr Untraced kUntraced[] = {
    // The region picks the partition the library looks up by its sectors.
    {"clitest fail", "/offset"},
    {"clitest fail", "/size"},
    // Not available on this platform: the library answers without a request.
    {"clutest listctr", nullptr},
    {"clutest keepalive", nullptr},
    // Shows the numbers as parsed and sends none.
    {"clitest all", nullptr},
};

const Untraced* UntracedSlot(const Slot& slot) {
    for (const Untraced& u : kUntraced)
        if (slot.path == u.path && (u.slot == nullptr || slot.switchName == u.slot)) return &u;
    return nullptr;
}

// The numbers to which a negative value means something, each with what it
// means; every other number holds no negative value and refuses -1 and -2.
struct Negative {
    const char* path;
    int param;          // index in the spec, -1 for a switch
    const char* slot;   // the switch, or null
    bool onlyMinusOne;  // -1 alone means something; -2 is refused
    // The number is a 32-bit word read either way: 4,294,967,295 means what
    // -1 means. Elsewhere a number of 2^31 and up that a signed word would
    // read as negative is refused or means what it says.
    bool eitherWay;
    const char* means;
};
constexpr Negative kNegatives[] = {
    {"history_size", 0, nullptr, false, true,
     "a size compared unsigned: a negative one keeps every line"},
    {"disk blink", 1, nullptr, true, true, "-1 blinks until a blink of 0 stops it"},
    {"controller pause_io", 0, nullptr, false, false, "a negative time pauses until the resume"},
    {"enclosure set fan", 2, nullptr, false, true, "any speed but 1 to 3 is the other speed"},
    {"diagnostic set boot_parameter", 1, nullptr, false, true,
     "a boot parameter's value is any word, shown with its sign"},
    {"clitest all", 1, nullptr, false, false, "shows the integer as parsed and sends none"},
    {"clitest all", -1, "/integer", false, false, "shows the integer as parsed and sends none"},
};

// The type of a parameter slot; kParamInt for a switch.
ParamType SlotType(const Slot& slot) {
    if (slot.param < 0) return kParamInt;
    const std::vector<SpecItem> items = SpecItems(slot.row->paramSpec);
    int pos = 0;
    ParamType type = kParamNone;
    ParseParamType(items[static_cast<size_t>(slot.param)].type.c_str(), pos, type);
    return type;
}

const Negative* NegativeSlot(const Slot& slot) {
    // A component number of -1 names every component of its kind.
    static constexpr Negative kComponent{"", 0, nullptr, true, true, "all components of the kind"};
    for (const Negative& n : kNegatives)
        if (slot.path == n.path &&
            (n.slot != nullptr ? slot.switchName == n.slot : slot.param == n.param))
            return &n;
    return SlotType(slot) == kParamComponent ? &kComponent : nullptr;
}

// An integer slot, a switch's by its own type.
bool TakesInteger(const Slot& slot) {
    if (slot.param >= 0) return SlotType(slot) == kParamInt;
    for (uint32_t s = 0; s < slot.row->switches->count; ++s) {
        const SwitchRow& sw = slot.row->switches->rows[s];
        if (slot.switchName != sw.name) continue;
        int pos = 0;
        ParamType type = kParamNone;
        ParseParamType(sw.typeName, pos, type);
        return type == kParamInt;
    }
    return false;
}

// The integers whose word holds less than the unsigned 32-bit range, each
// with why: they refuse 2,147,483,648 and 4,294,967,295, which every other
// integer takes (an address, a count, an id or a time of its own).
struct Narrow {
    const char* path;  // null: the switch on every row
    int param;         // index in the spec, -1 for a switch
    const char* slot;  // the switch, or null
    const char* why;
};
constexpr Narrow kNarrows[] = {
    {"controller pause_io", 0, nullptr, "a signed time: the pause would last until the resume"},
    {"config dump_memory", 1, nullptr, "a signed length: the dump would write an empty file"},
    {"config taskcount", 0, nullptr, "seconds whose milliseconds fill a 32-bit word"},
    {nullptr, -1, "/cluster_partner", "the number of a cluster partner"},
};

const Narrow* NarrowSlot(const Slot& slot) {
    for (const Narrow& n : kNarrows)
        if ((n.path == nullptr || slot.path == n.path) &&
            (n.slot != nullptr ? slot.switchName == n.slot : slot.param == n.param))
            return &n;
    return nullptr;
}

// The command line with `number` in the slot and ordinary values in the
// other places the row needs.
std::string LineFor(const Slot& slot, const std::string& number) {
    std::string line = slot.path;
    if (slot.param < 0) line += " " + slot.switchName + "=" + number;
    const std::vector<SpecItem> items = SpecItems(slot.row->paramSpec);
    int container = 0, target = 1;
    for (size_t p = 0; p < items.size(); ++p) {
        const bool mine = static_cast<int>(p) == slot.param;
        // An optional value before the slot is given too, so that the
        // number lands in its own place.
        if (items[p].mark != '!' && !mine && static_cast<int>(p) > slot.param) continue;
        int pos = 0;
        ParamType type = kParamNone;
        ParseParamType(items[p].type.c_str(), pos, type);
        std::string value;
        switch (type) {
            case kParamBool:
                value = "TRUE";
                break;
            case kParamInt:
                value = "1";
                break;
            case kParamString:
                value = "numbers";
                break;
            case kParamScsiDevice:
                value = "(0," + std::to_string(target++) + ",0)";
                break;
            case kParamFreeSpace:
                value = "((0,0,0),10M)";
                break;
            case kParamContainer:
                value = std::to_string(container++);
                break;
            default:
                value = "0";
                break;
        }
        line += " " + (mine ? number : value);
    }
    return line;
}

// What a line made the adapter do: the requests it sent (code and bytes) and
// the time it slept.
struct Effect {
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> requests;
    uint64_t slept = 0;
    std::string printed;
};

class NumberWords : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        FreeHandleTable();
        ResetOpenSwitchesForTest();
        OrvDisableEventThreads();
        ClusterForAll = 1;
        for (const CommandList* list :
             {&kGeneralRootList, &kConfigRootList, &kMainRootList, &kTestRootList})
            cli.AddRootList(list);
    }
    void TearDown() override {
        ClusterForAll = 0;
        FreeHandleTable();
        ResetOpenSwitchesForTest();
        EXPECT_EQ(chdir(cwd_), 0);
    }

    // Runs one line on a fresh machine and session.
    Effect Run(const std::string& line) {
        load(kMachine);
        // Files a command names (a memory dump) go to a directory below the
        // sandbox that no earlier line wrote in.
        const std::filesystem::path work = std::filesystem::path(root_.path()) / "work";
        EXPECT_EQ(chdir(root_.path().c_str()), 0);
        std::filesystem::remove_all(work);
        std::filesystem::create_directory(work);
        EXPECT_EQ(chdir(work.c_str()), 0);
        ORV_HANDLE h = 0;
        EXPECT_EQ(OrvOpenAdapterA("ubo0", nullptr, 7420, ORV_ACC_READ_WRITE, &h, nullptr), 1);
        EXPECT_EQ(cli.AttachAdapter(h, 0), 1);
        cli.SetFlags(kFlagsAll);
        cli.paged.clear();
        const uint64_t mark = uboemu::requestCount();
        const uint64_t slept = uboemu::sleptMilliseconds();
        cli.ExecuteLine(line.c_str());
        Effect e;
        for (const uboemu::RecordedRequest& r : uboemu::ownRequestsSince(mark))
            e.requests.emplace_back(r.code, r.record);
        e.slept = uboemu::sleptMilliseconds() - slept;
        e.printed = cli.paged;
        if (cli.Session->Handle != 0) OrvCloseAdapter(cli.Session->Handle);
        cli.Session->Handle = 0;
        FreeHandleTable();
        return e;
    }

    ubotest::RecordingCli cli;
    char cwd_[4096] = {};
};

// The places of the requests where two runs of one line differ: what the
// adapter is left holding between requests (a transfer handle) rather than
// anything the line gave.
using Noise = std::set<std::pair<size_t, size_t>>;
Noise NoiseOf(const Effect& a, const Effect& b) {
    Noise noise;
    EXPECT_EQ(a.requests.size(), b.requests.size()) << "one line, two runs, other requests";
    for (size_t i = 0; i < a.requests.size() && i < b.requests.size(); ++i) {
        const std::vector<uint8_t>& x = a.requests[i].second;
        const std::vector<uint8_t>& y = b.requests[i].second;
        for (size_t k = 0; k < x.size() && k < y.size(); ++k)
            if (x[k] != y[k]) noise.insert({i, k});
    }
    return noise;
}

// What a run printed but the echo of its line.
std::string Shown(const std::string& printed) {
    std::string shown;
    size_t at = 0;
    while (at < printed.size()) {
        size_t end = printed.find('\n', at);
        end = end == std::string::npos ? printed.size() : end + 1;
        if (printed.compare(at, 11, "Executing: ") != 0) shown.append(printed, at, end - at);
        at = end;
    }
    return shown;
}

// What a run answered: what it showed but the echo of the line it was
// refused at.
std::string Answer(const std::string& printed) {
    std::string answer;
    const std::string shown = Shown(printed);
    size_t at = 0;
    while (at < shown.size()) {
        size_t end = shown.find('\n', at);
        end = end == std::string::npos ? shown.size() : end + 1;
        if (shown.compare(at, 3, ">>>") != 0) answer.append(shown, at, end - at);
        at = end;
    }
    return answer;
}

// Two runs that sent the adapter the same requests, but for the noise,
// slept as long and showed the same (a command that only shows a number).
bool SameRequests(const Effect& a, const Effect& b, const Noise& noise) {
    if (Shown(a.printed) != Shown(b.printed)) return false;
    if (a.slept != b.slept || a.requests.size() != b.requests.size()) return false;
    for (size_t i = 0; i < a.requests.size(); ++i) {
        const std::vector<uint8_t>& x = a.requests[i].second;
        const std::vector<uint8_t>& y = b.requests[i].second;
        if (a.requests[i].first != b.requests[i].first || x.size() != y.size()) return false;
        for (size_t k = 0; k < x.size(); ++k)
            if (x[k] != y[k] && noise.count({i, k}) == 0) return false;
    }
    return true;
}

// Two runs that showed the same, slept as long and sent requests of the same
// codes and sizes: what a number changes when it is not lost, whatever
// else the requests carry.
bool SameShape(const Effect& a, const Effect& b) {
    if (Shown(a.printed) != Shown(b.printed)) return false;
    if (a.slept != b.slept || a.requests.size() != b.requests.size()) return false;
    for (size_t i = 0; i < a.requests.size(); ++i)
        if (a.requests[i].first != b.requests[i].first ||
            a.requests[i].second.size() != b.requests[i].second.size())
            return false;
    return true;
}

// A number refused: by the parser or a handler as no integer of its word,
// or, for a cluster partner, as no partner's number.
bool Refused(const Effect& e) {
    for (const char* refusal :
         {"Bad parameter, expecting to find ", "Clustered adapter specified is out of range",
          "the /io_delay switch cannot be set to a negative value."})
        if (e.printed.find(refusal) != std::string::npos) return true;
    return false;
}

TEST_F(NumberWords, EveryNumberIsRefusedOrReachesTheAdapterAsGiven) {
    std::vector<Slot> slots;
    std::set<std::string> seen;
    for (const CommandList* list :
         {&kGeneralRootList, &kConfigRootList, &kMainRootList, &kTestRootList})
        CollectSlots(*list, "", slots, seen);
    ASSERT_GT(slots.size(), 40u);
    for (const Negative& n : kNegatives) {
        bool found = false;
        for (const Slot& slot : slots) found = found || NegativeSlot(slot) == &n;
        EXPECT_TRUE(found) << n.path << " names no number of the tables";
    }

    for (const Narrow& n : kNarrows) {
        bool found = false;
        for (const Slot& slot : slots) found = found || NarrowSlot(slot) == &n;
        EXPECT_TRUE(found) << (n.path != nullptr ? n.path : n.slot)
                           << " names no number of the tables";
    }

    for (const Slot& slot : slots) {
        SCOPED_TRACE(slot.name());
        const Negative* negative = NegativeSlot(slot);
        const Narrow* narrow = NarrowSlot(slot);
        Effect minusOne, allOnes;
        for (const std::string edge : kEdges) {
            const std::string line = LineFor(slot, edge);
            const Effect e = Run(line);
            if (edge == "-1") minusOne = e;
            if (edge == "18446744073709551615") allOnes = e;
            // The line's echo shows the number as typed: one above the
            // signed range is no negative number.
            if (edge[0] != '-') {
                for (size_t at = e.printed.find("Executing: "); at != std::string::npos;
                     at = e.printed.find("Executing: ", at + 1)) {
                    const std::string echo = e.printed.substr(at, e.printed.find('\n', at) - at);
                    EXPECT_EQ(echo.find('-'), std::string::npos) << line << "\n" << echo;
                }
            }
            // A negative number is refused where no negative value means
            // something.
            if (edge[0] == '-') {
                const bool means = negative != nullptr && (edge == "-1" || !negative->onlyMinusOne);
                EXPECT_EQ(Refused(e), !means)
                    << line
                    << (means ? " is refused, yet it means: " + std::string(negative->means)
                              : " is taken")
                    << "\n"
                    << e.printed;
            }
            // An integer of a narrower word refuses the numbers of 2^31 and
            // up below 2^32; every other one takes them.
            if (TakesInteger(slot) && (edge == "2147483648" || edge == "4294967295")) {
                EXPECT_EQ(Refused(e), narrow != nullptr)
                    << line
                    << (narrow != nullptr ? " is taken, yet it is " + std::string(narrow->why)
                                          : " is refused")
                    << "\n"
                    << e.printed;
            }
            if (Refused(e)) continue;
            // 2^64 is no number of any word.
            EXPECT_NE(edge, "18446744073709551616") << line << "\n" << e.printed;
            // A number of 2^31 and up that is taken is not read as the
            // negative number a signed word makes of it: it does not do what
            // that negative number does, nor, where no negative number means
            // something but 0 and 1 show or send other things, what 0 does.
            const std::string reading = SignedReading(edge);
            if (!reading.empty() && UntracedSlot(slot) == nullptr &&
                (negative == nullptr || !negative->eitherWay)) {
                const std::string other = negative != nullptr ? reading : "0";
                const std::string otherLine = LineFor(slot, other);
                const Effect o = Run(otherLine);
                const Noise noise = NoiseOf(o, Run(otherLine));
                if (negative != nullptr || !SameShape(o, Run(LineFor(slot, "1")))) {
                    EXPECT_FALSE(SameRequests(e, o, noise))
                        << line << " does what " << other << " does\n"
                        << e.printed;
                }
            }
            const std::string low = LowBits(edge);
            if (low.empty() || UntracedSlot(slot) != nullptr) continue;
            const std::string lowLine = LineFor(slot, low);
            const Effect lowBits = Run(lowLine);
            EXPECT_FALSE(SameRequests(e, lowBits, NoiseOf(lowBits, Run(lowLine))))
                << line << " does what its low bits " << low << " do\n"
                << e.printed;
        }
        // A container number of -1 is answered as the number 4,294,967,295.
        if (SlotType(slot) == kParamContainer) {
            EXPECT_EQ(Answer(minusOne.printed), Answer(Run(LineFor(slot, "4294967295")).printed))
                << "-1 and 4294967295 get other answers\n"
                << minusOne.printed;
        }
        // -1 and 2^64 - 1 are one word only when the word reads as signed
        // and 32 bits wide, where 2^64 - 1 is refused.
        if (!Refused(minusOne) && !Refused(allOnes)) {
            EXPECT_FALSE(
                SameRequests(minusOne, allOnes, NoiseOf(minusOne, Run(LineFor(slot, "-1")))))
                << "-1 and 2^64 - 1 do the same\n"
                << minusOne.printed;
        }
    }
}

}  // namespace
