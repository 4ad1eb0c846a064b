// The command tree as data: its size, the shape of every row, and which rows
// and switches the availability masks offer on this platform.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "capture_cli.h"
#include "ubocli/cli/engine.h"
#include "ubocli/cli/process.h"

namespace ubo {
namespace {

// The three flag words differ only in bits 8 to 11 (0x1F4, 0x4F4, 0x2F4 in the low half), so
// comparing listings under them isolates that field.
constexpr uint32_t kFlagsNoAdapterOem3 = 0xFFEC01F4;
constexpr uint32_t kFlagsNoAdapterOtherOem = 0xFFEC04F4;
constexpr uint32_t kFlagsNoAdapterOem4 = 0xFFEC02F4;

// Counts leaf and branch rows and keeps each visited list, so a list reached from several rows is
// counted once.
struct Census {
    int rows = 0;
    std::set<const CommandList*> lists;
};

// A spec is blank-separated tokens, each a '!', '?' or '~' followed by a type ParseParamType
// accepts. "!container !container" passes, while "container" fails on its first character.
bool SpecParses(const char* spec) {
    for (int i = 0;;) {
        while (spec[i] == ' ') ++i;
        if (spec[i] == '\0') return true;
        if (!std::strchr("!?~", spec[i])) return false;
        ++i;
        ParamType type;
        // ParseParamType moves i past the type name, and the next check requires the token to end
        // right there.
        if (!ParseParamType(spec, i, type)) return false;
        if (spec[i] != ' ' && spec[i] != '\0') return false;
    }
}

void Walk(const CommandList& list, Census& census) {
    // A list already in the set returns at once, so shared sublists add their rows only the first
    // time.
    if (!census.lists.insert(&list).second) return;
    // Every rows array carries a sentinel at index count whose name and spec are both "dummy".
    EXPECT_STREQ(list.rows[list.count].name, "dummy");
    EXPECT_STREQ(list.rows[list.count].paramSpec, "dummy");
    for (uint32_t i = 0; i < list.count; ++i) {
        const CommandRow& r = list.rows[i];
        SCOPED_TRACE(r.name);
        ++census.rows;
        EXPECT_EQ(r.paramMask, 0u);
        // A row is either a branch, with only a subList, or a leaf, with a spec, a handler and
        // optional switches.
        if (r.subList != nullptr) {
            EXPECT_EQ(r.paramSpec, nullptr);
            EXPECT_EQ(r.handler, nullptr);
            EXPECT_EQ(r.switches, nullptr);
            Walk(*r.subList, census);
            continue;
        }
        ASSERT_NE(r.paramSpec, nullptr);
        EXPECT_TRUE(SpecParses(r.paramSpec)) << r.paramSpec;
        EXPECT_NE(r.handler, nullptr);
        if (r.switches == nullptr) continue;
        // A switch list ends with a row whose name is null.
        EXPECT_EQ(r.switches->rows[r.switches->count].name, nullptr);
        for (uint32_t s = 0; s < r.switches->count; ++s) {
            const SwitchRow& w = r.switches->rows[s];
            EXPECT_EQ(w.name[0], '/') << w.name;
            int p = 0;
            ParamType type;
            EXPECT_TRUE(ParseParamType(w.typeName, p, type)) << w.typeName;
        }
    }
}

TEST(CommandTables, TheWholeTreeStands) {
    Census census;
    for (const CommandList* root :
         {&kGeneralRootList, &kConfigRootList, &kMainRootList, &kTestRootList})
        Walk(*root, census);
    // Because Walk skips lists it has seen, these totals count distinct rows and lists across all
    // four roots.
    EXPECT_EQ(census.rows, 250);
    EXPECT_EQ(census.lists.size(), 50u);
    EXPECT_EQ(kClitestCommands.count, 22u);  // the largest list
    EXPECT_EQ(kClutestCommands.count, 9u);
    EXPECT_EQ(kConfigCommands.count, 14u);
}

// The words of the help listing of a list, one per entry line.
std::string Listing(uint32_t flags, const CommandList& list) {
    // Lines that start with a space are continuation text and are skipped. Each other line gives
    // the text before " - ". The result starts and ends with ';', so find(";name;") matches only
    // whole names.
    test::CaptureCli cli;
    cli.SetFlags(flags);
    PrintHelpList(cli, list, "", 0, false);
    std::string words = ";";
    const std::string out = cli.Take();
    for (size_t at = 0; at < out.size();) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        if (!line.empty() && line[0] != ' ') words += line.substr(0, line.find(" - ")) + ";";
        at = end + 1;
    }
    return words;
}

TEST(CommandTables, TheGeneralListOnThisPlatform) {
    EXPECT_EQ(Listing(kFlagsNoAdapterOem3, kGeneralRootList),
              ";close;exit;open;history_size;reset_window;");
    // ClusterForAll is global, so it is set back to 0 before the test ends to keep later tests
    // unaffected. Setting it adds "remote".
    ClusterForAll = 1;
    EXPECT_EQ(Listing(kFlagsNoAdapterOem3, kGeneralRootList),
              ";close;exit;open;remote;history_size;reset_window;");
    ClusterForAll = 0;
}

// The switches a command offers, from its help.
std::string Switches(uint32_t flags, const CommandList& list, const char* words, int row) {
    test::CaptureCli cli;
    cli.SetFlags(flags);
    PrintCommandFormat(cli, list, words, row);
    std::string names;
    const std::string out = cli.Take();
    // Each switch line starts with a newline, four spaces and '/'. Offset at + 5 lands on the
    // slash, and the name runs up to " - ".
    for (size_t at = out.find("\n    /"); at != std::string::npos; at = out.find("\n    /", at + 1))
        names += out.substr(at + 5, out.find(" - ", at) - at - 5) + ";";
    return names;
}

// Returns -1 when no row has that name.
int RowOf(const CommandList& list, const char* name) {
    for (uint32_t i = 0; i < list.count; ++i)
        if (std::strcmp(list.rows[i].name, name) == 0) return static_cast<int>(i);
    return -1;
}

TEST(CommandTables, SwitchesFollowTheOemCode) {
    // The create row is a branch whose subList holds the raid5 row.
    const CommandList& create =
        *kContainerCommands.rows[RowOf(kContainerCommands, "create")].subList;
    const int raid5 = RowOf(create, "raid5");
    ASSERT_GE(raid5, 0);
    EXPECT_EQ(Switches(kFlagsNoAdapterOem3, create, "container create raid5 ", raid5),
              "/cache;/chunk_size;/label;/scrub;/wait;/clear;");
    EXPECT_EQ(Switches(kFlagsNoAdapterOtherOem, create, "container create raid5 ", raid5),
              "/cache;/chunk_size;/stripe_size;/label;/scrub;/wait;/clear;/quick_init;");
    // Under OEM code 4, /clear only while no adapter is open or in lab mode.
    EXPECT_EQ(Switches(kFlagsNoAdapterOem4, create, "container create raid5 ", raid5),
              "/cache;/chunk_size;/stripe_size;/label;/wait;/clear;");
    // The same OEM 4 word with 0x10000000 cleared loses /clear and keeps every other switch.
    EXPECT_EQ(
        Switches(kFlagsNoAdapterOem4 & ~0x10000000u, create, "container create raid5 ", raid5),
        "/cache;/chunk_size;/stripe_size;/label;/wait;");
}

TEST(CommandTables, RowsHiddenOnThisPlatform) {
    // Listing's ';' delimiters keep a hidden name from matching inside a longer one.
    const std::string container = Listing(kFlagsNoAdapterOem3, kContainerCommands);
    for (const char* hidden : {";assign;", ";extend;", ";update;"})
        EXPECT_EQ(container.find(hidden), std::string::npos) << hidden;
    // Mask 0x5: this platform or OS family 1.
    EXPECT_NE(container.find(";split;"), std::string::npos);
    const std::string controller = Listing(kFlagsNoAdapterOem3, kControllerCommands);
    EXPECT_NE(controller.find(";reset_scsi_bus;"), std::string::npos);
    // reset_scsi_channel is absent under the OEM 3 word but listed under the OEM 4 word.
    EXPECT_EQ(controller.find("reset_scsi_channel"), std::string::npos);
    EXPECT_NE(Listing(kFlagsNoAdapterOem4, kControllerCommands).find("reset_scsi_channel"),
              std::string::npos);
    // Battery commands go with an adapter whose battery field is 4 or 5.
    EXPECT_NE(controller.find("battery_recondition"), std::string::npos);
    // Clearing 0x80000 from the word removes every row whose name contains "battery".
    EXPECT_EQ(Listing(kFlagsNoAdapterOem3 & ~0x80000u, kControllerCommands).find("battery"),
              std::string::npos);
}

}  // namespace
}  // namespace ubo
