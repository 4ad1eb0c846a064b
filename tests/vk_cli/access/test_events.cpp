/*
 * Tests the event-queue API against a fake firmware controller: events queued on a FakeController
 * are read back as ApiEvent records by the first, next, last and previous calls. The checks cover
 * how event text is built from the code's standard line, the description and the parameter, and
 * how raw driver fields are bounded. They also cover which control codes each walk sends, how time
 * is adjusted on the VM driver, and which controllers are refused. An empty queue still gives a
 * successful read of an event with code 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/vk_cli/support/fake_firmware_ctl.h"
#include "vk_cli/access/api/events.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;
using vktest::FakeFirmwareCtl;
using vktest::FakeSeam;

namespace {

// Slots: 0 family 4, 3 Tarsis, 5 family 9.
struct Events : ::testing::Test {
    FakeSeam seam;
    FakeFirmwareCtl fw;
    vktest::FakeController& f = fw.ctl[0];
    // err_api(45) presets the API code, so tests can check that successful reads leave it
    // untouched.
    void SetUp() override {
        fw.install(seam, {{0, 4}, {3, 3}, {5, 9}});
        err_api(45);
    }
    static ApiHandle ctl(int slot) { return FakeFirmwareCtl::handle(slot); }
    // The record is filled with 0xAA first, so any byte the call fails to write shows up.
    ApiEvent first() {
        ApiEvent e;
        std::memset(&e, 0xAA, sizeof e);
        EXPECT_EQ(0, api_get_first_event(ctl(0), &e));
        return e;
    }
};

}  // namespace

// A description replaces the code's standard line. With neither a known message nor a description,
// only ": parameter" is left, or nothing when the parameter is empty.
TEST_F(Events, EventTextIsDescriptionColonParameter) {
    struct Case {
        uint16_t code;
        std::string parameter, description, text;
    } cases[] = {
        {9, "P", "", "(0x04:0x0009): Drive timeout detected: P"},
        {9, "", "", "(0x04:0x0009): Drive timeout detected"},
        {9, "port 3", "Own words", "Own words: port 3"},
        {0x7FFF, "P", "", ": P"},
        {0x7FFF, "", "", ""},
    };
    for (const Case& c : cases) {
        f.events.clear();
        f.addEvent(77, 1234567, c.code, 2, c.parameter, c.description);
        // Bytes 11 and 12 of the raw event are set, so their copies in byte11 and byte12 can be
        // checked.
        f.events.back()[11] = 0x11, f.events.back()[12] = 0x12;
        ApiEvent e = first();
        EXPECT_EQ(c.text, std::string(e.text)) << c.code << " " << c.parameter;
        EXPECT_EQ(c.text.size(), e.text_length);
        EXPECT_EQ(c.parameter, std::string(e.parameter));
        EXPECT_EQ(c.parameter.size(), e.parameter_length);
        EXPECT_EQ(77u, e.sequence_id);
        EXPECT_EQ(1234567u, e.time);
        EXPECT_EQ(c.code, e.code);
        EXPECT_EQ(2, e.severity);
        EXPECT_EQ(0x11, e.byte11);
        EXPECT_EQ(0x12, e.byte12);
        // Unused bytes of the record are zero, not left over.
        EXPECT_EQ(0, e.text[255]);
        EXPECT_EQ(0, e.parameter[97]);
    }
    EXPECT_EQ(45, err_record().api_code);
}

TEST_F(Events, WalksTheQueueFromEitherEnd) {
    f.addEvent(10, 0, 9, 1, "a");
    f.addEvent(11, 0, 49, 3, "b");
    f.addEvent(12, 0, 9, 4, "c");
    std::vector<uint32_t> forward, backward;
    ApiEvent e;
    // Each walk stops at the first event with code 0, which marks the end of the queue.
    for (int32_t rc = api_get_first_event(ctl(0), &e); rc == 0 && e.code != 0;
         rc = api_get_next_event(ctl(0), e.sequence_id, &e))
        forward.push_back(e.sequence_id);
    for (int32_t rc = api_get_last_event(ctl(0), &e); rc == 0 && e.code != 0;
         rc = api_get_previous_event(ctl(0), e.sequence_id, &e))
        backward.push_back(e.sequence_id);
    EXPECT_EQ((std::vector<uint32_t>{10, 11, 12}), forward);
    EXPECT_EQ((std::vector<uint32_t>{12, 11, 10}), backward);
    std::vector<uint32_t> queueCodes;
    // The forward walk sends 0x103 once and 0x104 three times: for events 11 and 12, and once more
    // for the read that returns code 0. The backward walk likewise sends 0x102 once and 0x105
    // three times.
    for (uint32_t code : f.controlCodes)
        if (code >= 0x102 && code <= 0x105) queueCodes.push_back(code);
    EXPECT_EQ((std::vector<uint32_t>{0x103, 0x104, 0x104, 0x104, 0x102, 0x105, 0x105, 0x105}),
              queueCodes);
}

TEST_F(Events, ExhaustedQueueGivesTheCodeZeroEvent) {
    ApiEvent e;
    ASSERT_EQ(0, api_get_first_event(ctl(0), &e));
    EXPECT_EQ(0, e.code);
    EXPECT_STREQ("(0x04:0x0000): AEN queue empty", e.text);
    f.addEvent(5, 0, 9, 1, "x");
    std::memset(&e, 0xAA, sizeof e);
    ASSERT_EQ(0, api_get_next_event(ctl(0), 5, &e));
    // Event 5 is the last one queued, so asking for the event after it returns the empty-queue
    // event with sequence 0.
    EXPECT_EQ(0u, e.sequence_id);  // not the reference id that was sent
    EXPECT_EQ(0, e.code);
    EXPECT_EQ(0, e.parameter_length);
    EXPECT_STREQ("(0x04:0x0000): AEN queue empty", e.text);
    EXPECT_EQ(45, err_record().api_code);
}

TEST_F(Events, TimeIsShiftedToLocalOnlyOnTheVmDriver) {
    // The GMT offset of -18000 is applied to event times only when the controller reports the VM
    // driver; otherwise the time stays 0.
    seam.gmtoff = -18000;
    f.addEvent(1, 0, 9, 1, "");
    EXPECT_EQ(0u, first().time);
    f.vm = true;
    EXPECT_EQ(-18000, int32_t(first().time));
    f.events.clear();
    EXPECT_EQ(-18000, int32_t(first().time));  // also the empty-queue event
}

TEST_F(Events, UnterminatedDriverTextsStayInsideTheRecord) {
    f.addEvent(1, 0, 9, 1, "");
    // 98 'p' bytes written from offset 14 leave the parameter with no terminator. It is cut to 97
    // characters so the record's own terminator still fits.
    std::memset(f.events.back().data() + 14, 'p', 98);  // no terminator at all
    ApiEvent e = first();
    EXPECT_EQ(std::string(97, 'p'), std::string(e.parameter));
    EXPECT_EQ(97, e.parameter_length);
    EXPECT_EQ("(0x04:0x0009): Drive timeout detected: " + std::string(97, 'p'),
              std::string(e.text));

    // A description that runs to the end of the record.
    f.events.clear();
    f.addEvent(1, 0, 9, 1, "P");
    // The 96 'd' bytes written from offset 16 carry no terminator, yet all of them come out as the
    // description before ": P".
    std::memset(f.events.back().data() + 16, 'd', 96);
    e = first();
    EXPECT_EQ("P", std::string(e.parameter));
    EXPECT_EQ(std::string(96, 'd') + ": P", std::string(e.text));
}

TEST_F(Events, Families) {
    ApiEvent e;
    // The Tarsis controller in slot 3 refuses last and previous with code 2, and the zero counter
    // shows that no ioctl was issued.
    fw.ioctls = 0;
    EXPECT_EQ(-1, api_get_last_event(ctl(3), &e));
    EXPECT_EQ(2, err_record().api_code);
    EXPECT_EQ(-1, api_get_previous_event(ctl(3), 1, &e));
    EXPECT_EQ(2, err_record().api_code);
    EXPECT_EQ(0, fw.ioctls);
    // The family 9 controller in slot 5 supports reading from the end of the queue.
    fw.ctl[5].addEvent(3, 0, 9, 1, "");
    ASSERT_EQ(0, api_get_last_event(ctl(5), &e));
    EXPECT_EQ(3u, e.sequence_id);
    // No controller is installed in slot 9, so the read fails while the API code stays at the
    // preset 45.
    err_api(45);
    EXPECT_EQ(-1, api_get_first_event(ctl(9), &e));
    EXPECT_EQ(45, err_record().api_code);
}
