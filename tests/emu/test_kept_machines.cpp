// Machines kept in memory and put back between the inputs of a fuzz run: a
// machine no request changed is used on as it is, so every request that
// changes one must say so, or the next input would start from its leftovers.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <tuple>

#include "emu/vk/handlers.h"
#include "tests/emu/emu_test_util.h"

namespace {

using emutest::Buf;
using emutest::Corvane;
using emutest::EmuTest;
using emutest::kCorvaneHost;
using emutest::kTarsisHost;
using emutest::Tarsis;

class KeptMachineTest : public EmuTest {
  protected:
    void SetUp() override {
        EmuTest::SetUp();
        vkemu::keepInMemory();
        load(vkemu::defaultScenarioText());
        loaded = vkemu::scenarioText();
    }
    void TearDown() override { vkemu::resetForTest(root.path()); }  // back to the file
    std::string loaded;
};

// The data part of a request: zeros, or bytes that name tables, ids and
// sizes the handlers take.
void fill(uint8_t* p, size_t n, int pattern) {
    for (size_t i = 0; i < n; ++i) p[i] = pattern == 0 ? 0 : static_cast<uint8_t>(i * 37 + pattern);
}

TEST_F(KeptMachineTest, EveryRequestThatChangesTheMachineIsUndoneByTheRestore) {
    int changedSome = 0;
    auto check = [&](const std::string& what) {
        if (vkemu::scenarioText() != loaded) ++changedSome;
        vkemu::restoreLoadedScenario();
        EXPECT_EQ(vkemu::scenarioText(), loaded) << what;
    };
    for (int pattern : {0, 1, 3}) {
        for (const vkemu::ControlCode& cc : vkemu::controlCodes()) {
            Corvane c(cc.code, 64);
            fill(c.data(), 64, pattern);
            c.send(kCorvaneHost);
            check(cc.name);
        }
        for (const vkemu::CorvaneOpcode& op : vkemu::corvaneOpcodes()) {
            Corvane c(0x108, 64);
            c.b[512 + 128] = op.opcode;
            c.b[512 + 129] = 4;
            emutest::put16(&c.b[512 + 134], 1);
            fill(c.data(), 64, pattern);
            c.send(kCorvaneHost);
            check(op.name);
        }
        for (const vkemu::TarsisOpcode& op : vkemu::tarsisOpcodes()) {
            Tarsis t(op.request, op.opcode, 64);
            t.b[513] = 4;
            fill(t.data(), 64, pattern);
            t.send(kTarsisHost);
            check(op.name);
        }
    }
    // A parameter written, a node made and removed, a port scanned.
    Corvane set = emutest::corvaneParam(0x53, 0x403, 10, 1);
    set.data()[8] = 1;
    set.send(kCorvaneHost);
    check("SET_PARAM");
    vkemu::emuMknod("/dev/vka9", S_IFCHR | 0600, makedev(254, 9));
    check("mknod");
    vkemu::emuUnlink("/dev/vka9");  // made in the machine in use, then removed from it
    vkemu::emuMknod("/dev/vka9", S_IFCHR | 0600, makedev(254, 9));
    vkemu::emuUnlink("/dev/vka9");
    check("unlink");
    const std::string scan = "- - -";
    vkemu::emuWrite("/sys/class/scsi_host/host0/scan", scan.data(), scan.size());
    check("scan");
    EXPECT_GT(changedSome, 0);  // the table reached requests that change the machine
}

// What a short run of reads answers, byte for byte.
std::vector<Buf> readSettings() {
    std::vector<Buf> answers;
    for (auto [table, id, size] : {std::tuple{0x403, 10, 1}, {0x402, 9, 20}, {0x402, 3, 16}}) {
        Corvane c = emutest::corvaneParam(0x52, static_cast<uint16_t>(table),
                                          static_cast<uint16_t>(id), static_cast<uint16_t>(size));
        c.send(kCorvaneHost);
        answers.push_back(c.b);
    }
    Tarsis t = emutest::tarsisParam(0x52, 0x402, 3, 16);
    t.send(kTarsisHost);
    answers.push_back(t.b);
    return answers;
}

TEST_F(KeptMachineTest, AnInputAfterAnotherAnswersAsItDoesAlone) {
    const std::vector<Buf> alone = readSettings();
    const uint64_t requests = vkemu::ioctlCount();
    vkemu::restoreLoadedScenario();
    // Another input changes what the first one reads.
    Corvane policy = emutest::corvaneParam(0x53, 0x403, 10, 1);
    policy.data()[8] = 1;
    ASSERT_EQ(policy.send(kCorvaneHost), 0);
    Corvane serial = emutest::corvaneParam(0x53, 0x402, 9, 20);
    fill(serial.data() + 8, 20, 5);
    ASSERT_EQ(serial.send(kCorvaneHost), 0);
    ASSERT_NE(readSettings(), alone);
    vkemu::restoreLoadedScenario();
    EXPECT_EQ(readSettings(), alone);
    EXPECT_EQ(vkemu::ioctlCount(), requests);
}

TEST_F(KeptMachineTest, EachKeptMachineComesBackAsItWasKept) {
    const int first = vkemu::keepScenario();
    load(R"({"controllers": [{"host": 0, "family": 3, "model": "TR-3008", "ports": 8}]})");
    const std::string second = vkemu::scenarioText();
    const int other = vkemu::keepScenario();
    ASSERT_GE(first, 0);
    ASSERT_GE(other, 0);
    ASSERT_NE(first, other);
    ASSERT_EQ(vkemu::emuMknod("/dev/vke7", S_IFCHR | 0600, makedev(253, 7)), 0);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(vkemu::useKeptScenario(first));
        EXPECT_EQ(vkemu::scenarioText(), loaded);
        ASSERT_EQ(vkemu::emuMknod("/dev/vka9", S_IFCHR | 0600, makedev(254, 9)),
                  0);  // changed again: copied afresh next time
        ASSERT_TRUE(vkemu::useKeptScenario(other));
        EXPECT_EQ(vkemu::scenarioText(), second);
        ASSERT_TRUE(vkemu::useKeptScenario(other));  // unchanged: used on as it is
        EXPECT_EQ(vkemu::scenarioText(), second);
    }
    EXPECT_FALSE(vkemu::useKeptScenario(other + 1));
    EXPECT_FALSE(vkemu::useKeptScenario(-1));
}

// A request a fault's skip let through changed the machine too: the kept
// one comes back with the skip it was kept with.
TEST_F(KeptMachineTest, ASpentSkipIsUndoneToo) {
    load(R"({"controllers": [{"host": 0, "family": 7, "faults": [
             {"type": "errno", "errno": "EIO", "count": 1, "skip": 1}]}]})");
    const std::string kept = vkemu::scenarioText();
    const int id = vkemu::keepScenario();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(vkemu::useKeptScenario(id));
        EXPECT_EQ(vkemu::scenarioText(), kept);
        Corvane get = emutest::corvaneParam(0x52, 0x402, 3, 16);
        EXPECT_EQ(get.send(kCorvaneHost), 0) << "round " << round;
    }
}

}  // namespace
