// The parsers behind the controller's drive policies and event capture: the
// auto-detect port list and the event masks, and where the capture file may
// be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "object_world.h"

using namespace objtest;

namespace {

const char* kControllerPoliciesMachine = R"json({
  "controllers": [
    { "host": 0, "family": 7, "ports": 8, "drives": [ { "port": 0 } ],
      "event_capture": { "segment_size": 512, "segments": 3 } } ]
})json";

class ControllerPolicies : public ObjectWorld {
  protected:
    void SetUp() override {
        load(kControllerPoliciesMachine);
        mgr = registry();
        c0 = mgr->getController("c0");
    }
    std::unique_ptr<ControllerMgr> mgr;
    Controller* c0 = nullptr;
};

std::string codeOf(const std::string& message) {
    size_t at = message.find("(CLI:");
    return at == std::string::npos ? message : message.substr(at + 5, 3);
}

}  // namespace

// Each list on a fresh controller: the ports it names, or the code that
// refuses it. No list may name a port the 128-entry handle list cannot hold.
TEST_F(ControllerPolicies, DriveNumberListsNameAtMostTheFirst128Ports) {
    struct Case {
        const char* list;
        int count;         // ports in the handle list
        const char* code;  // or the refusal
    } cases[] = {
        {"p0:2-4", 4, ""},         {"p4-2", 0, ""},
        {"p0-127", 128, ""},       {"p127", 1, ""},
        {"p0-3-5", 4, ""},         {"p0-128", 0, "143"},
        {"p128", 0, "143"},        {"p300:1", 0, "143"},
        {"p0-99999999", 0, "143"}, {"p99999999999999999999", 0, "143"},
        {"p1:", 0, "143"},         {"p1::2", 0, "143"},
        {"p1-:2", 0, "143"},       {"p:1", 0, "143"},
        {"p", 0, "143"},           {"p1a", 0, "143"},
        {"p0:0", 0, "008"},        {"p1-3:2", 0, "008"},
    };
    for (const Case& c : cases) {
        auto fresh = registry();
        Controller* ctl = fresh->getController("c0");
        std::string error;
        vk::ApiHandleList128 list{};
        stdoutOf([&] {
            error = errorOf([&] {
                ctl->parseDriveNumberList(c.list);
                list = ctl->buildAutoDetectPortList();
            });
        });
        EXPECT_EQ(codeOf(error), c.code) << c.list;
        if (*c.code == 0) {
            EXPECT_EQ(list.count, c.count) << c.list;
        }
    }
}

TEST_F(ControllerPolicies, NumbersOfSeveralWordsAddUpAndRepeatsAreRefused) {
    std::string error;
    vk::ApiHandleList128 list{};
    std::string out = stdoutOf([&] {
        error = errorOf([&] {
            c0->parseDriveNumberList("p2");
            c0->parseDriveNumberList("p0:3");
            list = c0->buildAutoDetectPortList();
        });
    });
    EXPECT_EQ(error, "");
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(out, " for port [2,3] and for disk [0]... ");
    stdoutOf([&] { error = errorOf([&] { c0->parseDriveNumberList("p3"); }); });
    EXPECT_EQ(codeOf(error), "008");
}

TEST_F(ControllerPolicies, EventMasksReadEveryCharacterAsAHexDigit) {
    struct Case {
        const char* word;
        uint32_t value;
        const char* code;
    } cases[] = {
        {"hostmask=0x1f", 31, ""},
        {"hostmask=1f", 31, ""},
        {"hostmask=1x1f", 0x101f, ""},  // the x counts as a zero digit
        {"hostmask=0xffffffff", 0xffffffff, ""},
        {"hostmask=12345678", 0x12345678, ""},
        {"hostmask=ab0x345678", 0x00345678, ""},  // places 8 and 9 weigh nothing
        {"hostmask=", 0, ""},
        {"hostmask=0xFFFF", 0, "002"},
        {"hostmask=0x-1", 0, "002"},
        {"hostmask=123456789", 0, "147"},
        {"hostmask=0x123456789", 0, "147"},
    };
    for (const Case& c : cases) {
        uint32_t value = 0;
        std::string error = errorOf([&] { value = Controller::parseHexMask(c.word); });
        EXPECT_EQ(codeOf(error), c.code) << c.word;
        if (*c.code == 0) {
            EXPECT_EQ(value, c.value) << c.word;
        }
    }
    EXPECT_EQ(Controller::integerPower(16, 0), 1u);
    EXPECT_EQ(Controller::integerPower(16, 7), 0x10000000u);
    EXPECT_EQ(Controller::integerPower(16, 8), 0u);
}

// The capture file: what stands at its name already decides whether it is
// written. A second link to another file is not written through, and a file
// cut short by a failing read keeps what was saved.
TEST_F(ControllerPolicies, CaptureFileIsNeverWrittenThroughAnotherName) {
    emutest::TempRoot cwd;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(cwd.path().c_str()), 0);

    { std::ofstream("other") << "keep"; }
    ASSERT_EQ(link("other", "evtcapture_c0.dat"), 0);
    std::string error;
    stdoutOf([&] { error = errorOf([&] { c0->saveEventCapture(); }); });
    EXPECT_NE(error.find("not a regular file of this user"), std::string::npos) << error;
    std::ifstream kept("other");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep");

    ASSERT_EQ(unlink("evtcapture_c0.dat"), 0);
    ASSERT_EQ(mkdir("evtcapture_c0.dat", 0700), 0);
    stdoutOf([&] { error = errorOf([&] { c0->saveEventCapture(); }); });
    EXPECT_NE(error.find("not a regular file of this user"), std::string::npos) << error;
    ASSERT_EQ(rmdir("evtcapture_c0.dat"), 0);

    // The read of the second segment fails: the first stays on disk.
    load(R"json({"controllers": [
      { "host": 0, "family": 7, "ports": 8,
        "event_capture": { "segment_size": 512, "segments": 3 },
        "faults": [ { "type": "param", "table": "0x407", "id": 6, "skip": 1,
                      "error": "0x010E" } ] } ]})json");
    mgr = registry();
    std::string out =
        stdoutOf([&] { error = errorOf([&] { mgr->getController("c0")->saveEventCapture(); }); });
    EXPECT_NE(error, "");
    EXPECT_EQ(out, "Saving event capture data to evtcapture_c0.dat ...");
    struct stat st {};
    ASSERT_EQ(stat("evtcapture_c0.dat", &st), 0);
    EXPECT_EQ(st.st_size, 512);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ASSERT_EQ(chdir(previous), 0);
}
