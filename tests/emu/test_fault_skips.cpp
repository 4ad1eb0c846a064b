// A fault entry's skip, spent by the requests it lets through: kept in the
// machine in memory and written with the next write-back or at the process's
// end, so that it still carries across processes without a write-back per
// request.
#include <fstream>

#include "emu_test_util.h"

using namespace emutest;

namespace {

class FaultSkips : public EmuTest {
  protected:
    std::string file() const { return root.path() + "/scenario.json"; }
    // What the file holds now (not the machine in memory).
    nlohmann::json onDisk() const { return nlohmann::json::parse(hostFile(file())); }
    // The write-backs so far: the first 8 bytes of the lock file.
    uint64_t writeBacks() const {
        std::string b = hostFile(root.path() + "/.scenario.lock");
        uint64_t g = 0;
        for (size_t i = 0; i < 8 && i < b.size(); ++i)
            g |= static_cast<uint64_t>(static_cast<uint8_t>(b[i])) << (8 * i);
        return g;
    }
    static std::string hostFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // One GET of 0x402/3 on controller 0: 0, or the errno it failed with.
    static int get() {
        auto req = corvaneParam(0x52, 0x402, 3, 16);
        errno = 0;
        return req.send(0) == 0 ? 0 : errno;
    }
    void withSkip(int skip) {
        load(R"({"controllers": [{"host": 0, "family": 7, "faults": [
                 {"type": "errno", "errno": "EIO", "count": 1, "skip": )" +
             std::to_string(skip) + "}]}]}");
    }
};

TEST_F(FaultSkips, SpentSkipsWaitForTheEndAndCarryIntoTheNextProcess) {
    withSkip(3);
    const uint64_t loaded = writeBacks();
    EXPECT_EQ(get(), 0);
    EXPECT_EQ(get(), 0);
    EXPECT_EQ(writeBacks(), loaded) << "a request a skip let through wrote the scenario back";
    EXPECT_EQ(onDisk()["controllers"][0]["faults"][0]["skip"], 3);
    EXPECT_EQ(scenario()["controllers"][0]["faults"][0]["skip"], 1);

    vkemu::writeSkipsAsAtExit();  // the process ends
    EXPECT_EQ(writeBacks(), loaded + 1);
    EXPECT_EQ(onDisk()["controllers"][0]["faults"][0]["skip"], 1);
    vkemu::writeSkipsAsAtExit();  // nothing more to write
    EXPECT_EQ(writeBacks(), loaded + 1);

    vkemu::resetForTest(root.path());  // the next process reads the file
    EXPECT_EQ(get(), 0);
    EXPECT_EQ(writeBacks(), loaded + 1);
    EXPECT_EQ(get(), EIO);  // a firing is written back at once, with the skip
    EXPECT_EQ(writeBacks(), loaded + 2);
    EXPECT_FALSE(onDisk()["controllers"][0].contains("faults"));
    EXPECT_EQ(get(), 0);
}

TEST_F(FaultSkips, AChangeTakesTheSpentSkipsAlong) {
    withSkip(3);
    EXPECT_EQ(get(), 0);
    auto set = corvaneParam(0x53, 0x403, 10, 1);
    set.data()[8] = 1;
    ASSERT_EQ(set.send(0), 0);  // SET_PARAM matches too: skip 1 left
    EXPECT_EQ(onDisk()["controllers"][0]["faults"][0]["skip"], 1);
    vkemu::resetForTest(root.path());
    EXPECT_EQ(get(), 0);
    EXPECT_EQ(get(), EIO);
}

// Another process wrote the file after the skips were spent: its machine is
// kept, and the skips are lost with the machine they were spent on.
TEST_F(FaultSkips, TheEndKeepsAChangeAnotherProcessMade) {
    withSkip(3);
    EXPECT_EQ(get(), 0);
    const std::string theirs =
        R"({"controllers": [{"host": 0, "family": 7, "serial": "written elsewhere"}]})";
    std::ofstream(file(), std::ios::trunc) << theirs;
    vkemu::writeSkipsAsAtExit();
    EXPECT_EQ(hostFile(file()), theirs);
}

}  // namespace
