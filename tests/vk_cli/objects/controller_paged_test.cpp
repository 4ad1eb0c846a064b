// The controller summary with its drive table in pages, each further page
// asked for on standard input.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "object_world.h"

using namespace objtest;

namespace {

const char* kFiveDrives = R"json({"controllers": [
  {"host": 0, "family": 4, "ports": 5,
   "drives": [{"port": 0, "serial": "S0"}, {"port": 1, "serial": "S1"}, {"port": 2, "serial": "S2"},
              {"port": 3, "serial": "S3"}, {"port": 4, "serial": "S4"}],
   "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}],
   "battery": {}}]})json";

const std::string kPrompt = "\n<CR> to continue, q to quit...\n";

class PagedSummary : public ObjectWorld {
  protected:
    void SetUp() override { load(kFiveDrives); }

    // What the call prints with `input` on standard input.
    template <class F>
    std::string withInput(const std::string& input, F&& f) {
        std::istringstream in(input);
        std::streambuf* saved = std::cin.rdbuf(in.rdbuf());
        std::cin.clear();
        std::string out = stdoutOf(f);
        std::cin.rdbuf(saved);
        std::cin.clear();
        return out;
    }
};

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(PagedSummary, PagesEndOnQuitWordsAndEveryFullPageEndsWithThePrompt) {
    struct Case {
        int rowsPerPage;
        std::string input;
        int rowsShown;
        size_t prompts;
    } cases[] = {
        {2, "\n\n", 5, 2},
        {2, "Q\n", 2, 1},  // lower-cased before it is compared
        {2, "x\nexit\n", 4, 2},
        {2, "go\nquit\n", 4, 2},
        {2, "", 5, 2},                               // no more input: the pages go on
        {2, std::string(300, 'q') + "\nq\n", 4, 2},  // a long line is not "q"
        {5, "", 5, 1},                               // the last page is full: it asks too
        {5, "q\n", 5, 1},
        {1, "\n\n\nq\n", 4, 4},
        {1, "", 5, 5},
        {3, "", 5, 1},
        {0, "", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rowsPerPage << " rows, input \"" << c.input << "\"");
        auto mgr = registry();
        Controller* ctl = mgr->getController("c0");
        std::string out = withInput(c.input, [&] { ctl->showDriveTablePaged(c.rowsPerPage); });
        EXPECT_EQ(out.rfind("\nPort   Status           Unit   Size        Blocks        Serial\n" +
                                std::string(63, '-') + "\n",
                            0),
                  0u);
        EXPECT_EQ(countOf(out, kPrompt), c.prompts);
        for (int p = 0; p < 5; ++p)
            EXPECT_EQ(countOf(out, "\np" + std::to_string(p) + " "), p < c.rowsShown ? 1u : 0u)
                << "p" << p;
    }
}

TEST_F(PagedSummary, SummaryHasTheUnitAndBatteryTablesAroundThePages) {
    auto mgr = registry();
    Controller* ctl = mgr->getController("c0");
    std::string plain = stdoutOf([&] { ctl->showSummary(); });
    std::string paged = withInput("\n\n", [&] { ctl->showSummaryPaged(2); });
    // The same text, with the two prompts after p1 and p3.
    std::string expected = plain;
    for (const char* after : {"S1\n", "S3\n"}) {
        size_t at = expected.find(after);
        ASSERT_NE(at, std::string::npos);
        expected.insert(at + 3, kPrompt);
    }
    EXPECT_EQ(paged, expected);
    EXPECT_NE(paged.find("Name  OnlineState"), std::string::npos);
}

// The newer families list only the ports with a drive: empty ports fill no
// page, so the table never opens with a prompt.
TEST_F(PagedSummary, PagesCountTheRowsShown) {
    load(R"json({"controllers": [{"host": 0, "family": 8, "ports": 6, "phys": 8,
      "drives": [{"port": 3}, {"port": 4}, {"port": 5}]}]})json");
    auto mgr = registry();
    Controller* ctl = mgr->getController("c0");
    std::string out = withInput("\n", [&] { ctl->showDriveTablePaged(2); });
    EXPECT_EQ(countOf(out, kPrompt), 1u);
    size_t prompt = out.find(kPrompt);
    EXPECT_LT(out.find("\np4 "), prompt);
    EXPECT_GT(out.find("\np5 "), prompt);
    EXPECT_EQ(out.find("\np0 "), std::string::npos);
}

// The header of the paged table is the virtual-port one on the newest family
// only; a family-7 controller that verifies in the basic way gets the port
// header.
TEST_F(PagedSummary, VirtualPortHeaderOnlyAboveFamilySeven) {
    const std::string portHeader =
        "\nPort   Status           Unit   Size        Blocks        Serial\n" +
        std::string(63, '-') + "\n";
    const std::string virtualHeader =
        "\nPort Status         Unit Size      Type  Phy  Encl-Slot    Model\n" +
        std::string(78, '-') + "\n";
    struct Case {
        int family;
        int srl;
        const std::string& header;
    } cases[] = {
        {4, 30, portHeader}, {7, 35, portHeader}, {7, 36, portHeader}, {8, 37, virtualHeader}};
    for (const Case& c : cases) {
        load(R"json({"controllers": [{"host": 0, "family": )json" + std::to_string(c.family) +
             R"json(, "srl": )json" + std::to_string(c.srl) +
             R"json(, "ports": 2, "drives": [{"port": 0}]}]})json");
        auto mgr = registry();
        Controller* ctl = mgr->getController("c0");
        if (c.family == 7) {
            EXPECT_EQ(ctl->getBasicVerifySupported(), c.srl > 35 ? 1 : 0);
        }
        std::string out = withInput("", [&] { ctl->showDriveTablePaged(5); });
        EXPECT_EQ(out.substr(0, c.header.size()), c.header) << c.family << " srl " << c.srl;
    }
}
