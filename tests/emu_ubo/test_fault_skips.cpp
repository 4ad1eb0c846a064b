// A fault entry's skip, spent by the requests it lets through, on a family-B
// adapter and on a Drovan one: kept in the machine in memory and written
// with the next write-back or at the process's end, so that it still
// carries across processes without a write-back per request.
#include <cerrno>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "tests/emu_ubo/ubo_emu_test_util.h"

namespace {

using Json = nlohmann::json;

class FaultSkips : public ubotest::SandboxTest {
  protected:
    std::string file() const { return inSandbox("/scenario.json"); }
    // The write-backs so far: the first 8 bytes of the lock file.
    uint64_t writeBacks() const {
        std::string b = ubotest::readHostFile(inSandbox("/.scenario.lock"));
        uint64_t g = 0;
        for (size_t i = 0; i < 8 && i < b.size(); ++i)
            g |= static_cast<uint64_t>(static_cast<uint8_t>(b[i])) << (8 * i);
        return g;
    }
};

// A family-B request no handler knows (ENOTTY when let through), and a
// Drovan TEST UNIT READY to an empty port (answered with a status).
int familyB() {
    uint8_t rec[8] = {};
    errno = 0;
    return uboemu::emuIoctl(0, 0x1000, rec) == 0 ? 0 : errno;
}
int drovan() {
    std::vector<uint8_t> tur(656, 0);
    tur[4] = 3;  // the path {0x00, 0x01, 0x10}: port 0 of channel 0
    tur[9] = 0x01;
    tur[10] = 0x10;
    tur[57] = 3;
    errno = 0;
    return uboemu::emuDrovanRequest(0, tur.data(), static_cast<uint32_t>(tur.size())) == 0 ? 0
                                                                                           : errno;
}

struct Case {
    const char* scenario;  // with a fault: skip 3, count 1, errno EIO
    Json::json_pointer fault;
    std::function<int()> send;
    int letThrough;  // what a request the skip lets through answers
};

const Case kCases[] = {
    {R"({"ubo": {"adapters": [{"host": 0, "faults": [
         {"type": "errno", "code": "0x1000", "errno": "EIO", "count": 1, "skip": 3}]}]}})",
     Json::json_pointer("/ubo/adapters/0/faults/0"), familyB, ENOTTY},
    {R"({"drovan": {"adapters": [{"driver": "moskev", "host": 3, "faults": [
         {"type": "ioctl", "errno": "EIO", "count": 1, "skip": 3}]}]}})",
     Json::json_pointer("/drovan/adapters/0/faults/0"), drovan, 0},
};

TEST_F(FaultSkips, SpentSkipsWaitForTheEndAndCarryIntoTheNextProcess) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.scenario);
        uboemu::resetForTest(root_.path());
        load(c.scenario);
        auto skipOnDisk = [&] {
            return Json::parse(ubotest::readHostFile(file()))[c.fault].value("skip", -1);
        };
        const uint64_t loaded = writeBacks();
        EXPECT_EQ(c.send(), c.letThrough);
        EXPECT_EQ(c.send(), c.letThrough);
        EXPECT_EQ(writeBacks(), loaded) << "a request a skip let through wrote the scenario back";
        EXPECT_EQ(skipOnDisk(), 3);
        EXPECT_EQ(Json::parse(uboemu::scenarioText())[c.fault]["skip"], 1);

        uboemu::writeSkipsAsAtExit();  // the process ends
        EXPECT_EQ(writeBacks(), loaded + 1);
        EXPECT_EQ(skipOnDisk(), 1);

        uboemu::resetForTest(root_.path());  // the next process reads the file
        EXPECT_EQ(c.send(), c.letThrough);
        EXPECT_EQ(writeBacks(), loaded + 1);
        EXPECT_EQ(c.send(), EIO);  // a firing is written back at once, with the skip
        EXPECT_EQ(writeBacks(), loaded + 2);
        EXPECT_EQ(Json::parse(ubotest::readHostFile(file())), Json::parse(uboemu::scenarioText()));
        EXPECT_EQ(c.send(), c.letThrough);
    }
}

// Another process wrote the file after the skips were spent: its machine is
// kept, and the skips are lost with the machine they were spent on.
TEST_F(FaultSkips, TheEndKeepsAChangeAnotherProcessMade) {
    load(kCases[0].scenario);
    EXPECT_EQ(familyB(), ENOTTY);
    const std::string theirs = R"({"ubo": {"adapters": [{"host": 0}]}})";
    std::ofstream(file(), std::ios::trunc) << theirs;
    uboemu::writeSkipsAsAtExit();
    EXPECT_EQ(ubotest::readHostFile(file()), theirs);
}

}  // namespace
