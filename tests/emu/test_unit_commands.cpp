/*
 * Drives the unit create, reconfigure and remove commands against an emulated family-8 controller.
 * In that controller ports 0 and 1 are free, port 2 holds single unit 0 and port 3 has a drive
 * that is not detected. `config()` builds a request from 20-byte entries made by `entry()`. The
 * first test sends bad requests and expects each one back with its error word and a nonzero
 * firmware status, with the scenario text left unchanged. The second test creates a unit, checks
 * the number it answers and the scenario, then removes the unit.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "tests/emu/emu_test_util.h"

using namespace emutest;

namespace {

class UnitCommands : public EmuTest {
  protected:
    void SetUp() override {
        EmuTest::SetUp();
        load(R"({"controllers": [{"host": 0, "family": 8, "drives": [
            {"port": 0}, {"port": 1}, {"port": 2}, {"port": 3, "detected": false}],
            "units": [{"unit": 0, "type": "single", "ports": [2]}]}]})");
    }
    // A create (0x74) or reconfigure (0x6F) with these 20-byte entries.
    static Corvane config(uint8_t opcode, std::initializer_list<std::vector<uint8_t>> entries,
                          uint16_t length = 0xFFFF, uint8_t unit = 0) {
        // A length of 0xFFFF stands for the entry count times 20. Any other value is written as
        // given, so a case can claim 30 bytes for two 40-byte entries.
        uint16_t len = length == 0xFFFF ? uint16_t(entries.size() * 20) : length;
        // The data area is always sized for the entries, whatever length the command block claims.
        Corvane c(0x108, uint32_t(entries.size() * 20));
        // The command block sits at offset 640 of the buffer and the entries go to the data area,
        // so the two can disagree.
        uint8_t* cmd = &c.b[640];
        cmd[0] = opcode, cmd[1] = 5, cmd[3] = unit, cmd[8] = 1;
        put16(cmd + 6, len);
        size_t i = 0;
        for (const auto& e : entries) {
            // Entry i lands at data offset 20 * i.
            std::copy(e.begin(), e.end(), c.data() + 20 * i);
            ++i;
        }
        return c;
    }
    // Following the decode in the unit tests, the bytes are child count, type, stripe code and
    // port, so a drive leaf is written entry(0, 12, 0, port).
    static std::vector<uint8_t> entry(uint8_t b0, uint8_t b1, uint8_t b2 = 0, uint8_t b3 = 0) {
        std::vector<uint8_t> e(20, 0);
        e[0] = b0, e[1] = b1, e[2] = b2, e[3] = b3;
        return e;
    }
};

}  // namespace

TEST_F(UnitCommands, MalformedOrImpossibleConfigurationsAreFirmwareErrors) {
    // Snapshot taken before the bad requests, so the last check proves that no refused request
    // changed anything.
    const std::string before = vkemu::scenarioText();
    struct Case {
        const char* what;
        Corvane request;
        uint16_t error;
    } cases[] = {
        {"length not whole entries", config(0x74, {entry(2, 0, 7), entry(0, 12)}, 30), 0x0250},
        {"unknown type", config(0x74, {entry(2, 9, 7), entry(0, 12, 0, 0), entry(0, 12, 0, 1)}),
         0x0252},
        {"fewer drive entries than counted", config(0x74, {entry(3, 5, 7), entry(0, 12, 0, 0)}),
         0x0252},
        {"RAID-5 of two", config(0x74, {entry(2, 5, 7), entry(0, 12, 0, 0), entry(0, 12, 0, 1)}),
         0x025A},
        {"a drive of a unit",
         config(0x74, {entry(2, 0, 7), entry(0, 12, 0, 0), entry(0, 12, 0, 2)}), 0x0255},
        {"a drive not detected", config(0x74, {entry(0, 12, 0, 3)}), 0x0271},
        {"a port beyond the controller", config(0x74, {entry(0, 12, 0, 90)}), 0x0271},
        {"reconfigure a unit that is not there",
         config(0x6F, {entry(2, 0, 7), entry(0, 12, 0, 0), entry(0, 12, 0, 1)}, 0xFFFF, 7), 0x010A},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // send answers 0 even when the firmware refuses the request, so the refusal is read from
        // the error word and the firmware status instead.
        ASSERT_EQ(0, c.request.send(0));
        EXPECT_EQ(c.error, c.request.errorWord());
        EXPECT_NE(0, c.request.firmwareStatus());
    }
    EXPECT_EQ(before, vkemu::scenarioText());
}

TEST_F(UnitCommands, CreateAnswersTheLowestFreeNumberAndRemoveTakesItAway) {
    // Unit 0 already exists, so the lowest free number is 1. The members are listed as ports 1
    // then 0, and that order is kept in the scenario.
    Corvane create = config(0x74, {entry(2, 0, 7), entry(0, 12, 0, 1), entry(0, 12, 0, 0)});
    ASSERT_EQ(0, create.send(0));
    ASSERT_EQ(0, create.firmwareStatus()) << create.description();
    // The answered unit number comes back in byte 3 of the command block.
    EXPECT_EQ(1, create.b[640 + 3]);
    auto units = scenario()["controllers"][0]["units"];
    ASSERT_EQ(2u, units.size());
    EXPECT_EQ(nlohmann::json({1, 0}), units[1]["ports"]);
    EXPECT_EQ(64, units[1]["stripe"]);  // stripe code 7

    Corvane remove(0x108, 0);
    uint8_t* cmd = &remove.b[640];
    // This first remove carries 0x12 in byte 7, which the firmware refuses with 0x01D0.
    cmd[0] = 0x15, cmd[1] = 2, cmd[3] = 1, cmd[7] = 0x12;
    ASSERT_EQ(0, remove.send(0));
    EXPECT_EQ(0x01D0, remove.errorWord());  // no such mode
    remove.b[512 + 22] = remove.b[512 + 23] = 0;
    // The same buffer is sent again with byte 7 set to 0x80 and byte 4 cleared.
    cmd[4] = 0, cmd[7] = 0x80;
    ASSERT_EQ(0, remove.send(0));
    EXPECT_EQ(0, remove.firmwareStatus());
    EXPECT_EQ(1u, scenario()["controllers"][0]["units"].size());
}
