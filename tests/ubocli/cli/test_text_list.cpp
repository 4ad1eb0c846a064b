/*
 * Exercises the command history kept by TextList: lines added under a size limit that trims the
 * oldest, a cursor walked up and down, and the process-wide list the line editor calls through the
 * fcux_ functions. The tests read the list's nodes directly through Bottom, Next, EntryNumber and
 * TextEntryName, so they check order and numbering as well as counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ubocli/cli/text_list.h"

namespace {

using ubo::TextEntry;
using ubo::TextList;

// The entries from the oldest to the newest, as "number:text".
std::vector<std::string> Entries(const TextList& list) {
    // Walks from Bottom along Next, oldest first; each number is the one given when the line was
    // added, so after trimming a list can start at 2.
    std::vector<std::string> out;
    for (const TextEntry* e = list.Bottom; e != nullptr; e = e->Next) {
        out.push_back(std::to_string(e->EntryNumber) + ":" + e->TextEntryName);
    }
    return out;
}

// Turns a null command into "(none)" so a missing line compares as a string.
std::string Text(const char* text) {
    return text != nullptr ? text : "(none)";
}

// Adds "line<first>" through "line<last>" inclusive under one limit; first above last adds
// nothing, which is how the empty-history case (1 to 0) gets no lines.
void AddLines(TextList& list, uint32_t limit, int first, int last) {
    for (int i = first; i <= last; ++i)
        list.AddCommand(limit, ("line" + std::to_string(i)).c_str());
}

TEST(CommandHistory, LimitsKeepTheNewestLines) {
    struct Case {
        const char* name;
        uint32_t firstLimit;
        int firstCount;
        uint32_t nextLimit;  // one more line is added under it
        std::vector<std::string> kept;
    } cases[] = {
        {"limit 3, four lines", 3, 3, 3, {"2:line2", "3:line3", "4:line4"}},
        {"lowered from 200 to 2", 200, 10, 2, {"10:line10", "11:line11"}},
        {"limit 1", 1, 3, 1, {"4:line4"}},
        {"limit 0 at its first add", 200, 3, 0, {"4:line4"}},
        {"negative limit keeps all",
         200,
         3,
         static_cast<uint32_t>(-1),
         {"1:line1", "2:line2", "3:line3", "4:line4"}},
        {"raised limit grows", 2, 3, 5, {"2:line2", "3:line3", "4:line4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextList list;
        AddLines(list, c.firstLimit, 1, c.firstCount);
        // Exactly one more line, numbered firstCount + 1, goes in under nextLimit.
        AddLines(list, c.nextLimit, c.firstCount + 1, c.firstCount + 1);
        EXPECT_EQ(Entries(list), c.kept);
        EXPECT_EQ(list.getNumberNodes(), static_cast<int32_t>(c.kept.size()));
        EXPECT_EQ(list.Current, list.Top);
    }
    // After a limit of 0 every line is kept.
    TextList list;
    AddLines(list, 200, 1, 3);
    AddLines(list, 0, 4, 6);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"4:line4", "5:line5", "6:line6"}));
}

TEST(CommandHistory, EmptyLinesAreNotRemembered) {
    TextList list;
    list.AddCommand(200, "a");
    EXPECT_EQ(Text(list.GetPrevCommand()), "a");
    // Neither the empty string nor null adds an entry; after the walk up to "a", the oldest, one
    // more up still gives null.
    list.AddCommand(200, "");
    list.AddCommand(200, nullptr);
    EXPECT_EQ(Entries(list), std::vector<std::string>{"1:a"});
    EXPECT_EQ(Text(list.GetPrevCommand()), "(none)");  // the cursor did not move
}

TEST(CommandHistory, UpAndDownWalkTheLines) {
    struct Case {
        const char* name;
        uint32_t limit;
        int lines;
        std::string keys;                // U = up, D = down
        std::vector<std::string> texts;  // what each key gives
    } cases[] = {
        {"up to the oldest of three kept", 3, 4, "UUUU", {"line4", "line3", "line2", "(none)"}},
        {"down past the newest, then up",
         200,
         3,
         "UUDDUU",
         {"line3", "line2", "line3", "(none)", "line3", "line2"}},
        {"down right after an add", 200, 3, "DUUU", {"(none)", "line3", "line3", "line2"}},
        {"empty history", 200, 0, "UD", {"(none)", "(none)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextList list;
        AddLines(list, c.limit, 1, c.lines);
        std::vector<std::string> got;
        for (char key : c.keys) {
            if (key == 'U') {
                got.push_back(Text(list.GetPrevCommand()));
            } else {
                const char* newer = list.GetNextCommand();
                got.push_back(Text(newer));
                // In "down past the newest, then up", the first up after this flag gives line3
                // again; in "down right after an add", the first two ups both give line3.
                if (newer == nullptr) list.setNullFlag(1);  // what the line editor does
            }
        }
        EXPECT_EQ(got, c.texts);
    }
}

TEST(CommandHistory, TheProcessListServesTheLineEditor) {
    // fcux_setLastCommand puts the cursor back, so the next up again gives the newest line, as the
    // last check shows.
    ubo::fcux_AddCommandToList(200, "container list");
    ubo::fcux_StartCommandRetrieval();
    EXPECT_EQ(Text(ubo::fcux_getPrevCommand()), "container list");
    EXPECT_EQ(Text(ubo::fcux_getNextCommand()), "(none)");
    ubo::fcux_setLastCommand();
    EXPECT_EQ(Text(ubo::fcux_getPrevCommand()), "container list");
}

}  // namespace
