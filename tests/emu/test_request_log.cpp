// The request log past its capacity: its entries are reused for newer
// requests, so each must come back with its own length and bytes, never a
// longer neighbour's tail.
#include "tests/emu/emu_test_util.h"

namespace {

using emutest::Buf;
using emutest::corvaneParam;
using emutest::u16;

class RequestLog : public emutest::EmuTest {};

TEST_F(RequestLog, EntriesReusedPastTheCapacityKeepTheirOwnBytes) {
    constexpr size_t kCapacity = 64;
    constexpr uint16_t kRequests = 150;
    std::vector<Buf> sent;
    for (uint16_t i = 0; i < kRequests; ++i) {
        // Long and short requests alternate; the firmware command of the last
        // one is a short one sent after long ones.
        auto req = corvaneParam(0x52, 0x402, i, i % 3 == 0 ? 16 : 300);
        sent.push_back(req.b);
        req.send(0);
        ASSERT_EQ(vkemu::lastBuffer(), sent.back()) << i;
    }
    auto log = vkemu::recentRequests();
    ASSERT_EQ(log.size(), kCapacity);
    for (size_t k = 0; k < kCapacity; ++k) {
        const size_t i = kRequests - kCapacity + k;
        EXPECT_EQ(log[k].request, 0x108u) << i;
        EXPECT_EQ(log[k].buffer, sent[i]) << i;
    }
    EXPECT_EQ(vkemu::lastFirmwareCommand(0x52), sent.back());
    EXPECT_EQ(u16(&vkemu::lastFirmwareCommand(0x52)[1538]), kRequests - 1);
    EXPECT_EQ(vkemu::firmwareOpcodes(), std::vector<uint8_t>(kRequests, 0x52));
    vkemu::resetForTest(root.path());  // the log starts empty again
    EXPECT_TRUE(vkemu::lastBuffer().empty());
    EXPECT_TRUE(vkemu::recentRequests().empty());
    EXPECT_TRUE(vkemu::lastFirmwareCommand(0x52).empty());
}

}  // namespace
