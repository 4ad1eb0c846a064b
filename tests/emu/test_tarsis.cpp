// The Tarsis firmware over the wire: 512-byte packets, parameter blocks.
#include <cerrno>

#include "emu_test_util.h"

using namespace emutest;

namespace {

constexpr int kTarsisHost = 2;  // in the default scenario

class TarsisWire : public EmuTest {};

TEST_F(TarsisWire, GetPortCountSendsAFiveByteBlock) {
    auto req = tarsisParam(0x52, 0x403, 3, 1);
    EXPECT_EQ(Buf(req.b.begin() + 1024, req.b.end()), (Buf{0x03, 0x04, 0x03, 0x01, 0x00}));
    ASSERT_EQ(req.send(kTarsisHost), 0);
    EXPECT_EQ(req.error(), 0);
    EXPECT_EQ(req.data()[4], 4);
}

TEST_F(TarsisWire, DerivedParameters) {
    struct Case {
        uint16_t table;
        uint8_t id, size;
        uint64_t number;
        const char* text;
    } cases[] = {
        {0x402, 8, 16, 0, "TR-3004"},
        {0x402, 3, 16, 0, "FT3 1.05.00.034"},
        {0x402, 10, 4, 2097152, nullptr},
        {2, 2, 2, 4, nullptr},
        {3, 2, 2, 0, nullptr},
        {0x200 + 2, 3, 40, 0, "VKD-P0160"},
        {0x200 + 2, 2, 4, 312581808, nullptr},
        {0x200 + 2, 11, 1, 0xFF, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.table << "/" << int(c.id));
        auto req = tarsisParam(0x52, c.table, c.id, c.size);
        ASSERT_EQ(req.send(kTarsisHost), 0);
        ASSERT_EQ(req.error(), 0);
        if (c.text) {
            EXPECT_EQ(text(req.data() + 4, c.size), c.text);
        } else {
            uint64_t v = 0;
            for (int i = c.size - 1; i >= 0; --i) v = v << 8 | req.data()[4 + i];
            EXPECT_EQ(v, c.number);
        }
    }
    auto ports = tarsisParam(0x52, 2, 3, 16);
    ASSERT_EQ(ports.send(kTarsisHost), 0);
    EXPECT_EQ(Buf(ports.data() + 4, ports.data() + 9), (Buf{0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
}

TEST_F(TarsisWire, SetThenGetWriteCache) {
    auto set = tarsisParam(0x53, 0x300 + 1, 7, 1);
    set.data()[4] = 1;
    ASSERT_EQ(set.send(kTarsisHost), 0);
    ASSERT_EQ(set.error(), 0);
    auto get = tarsisParam(0x52, 0x300 + 1, 7, 1);
    ASSERT_EQ(get.send(kTarsisHost), 0);
    EXPECT_EQ(get.data()[4], 1);
    EXPECT_EQ(scenario()["controllers"][2]["params"]["0x301"]["7"], 1);
}

TEST_F(TarsisWire, FailuresAreStatusAndFlags) {
    struct Case {
        const char* what;
        void (*spoil)(Tarsis&);
        uint16_t error;  // flags x 256 + status
    } cases[] = {
        {"unknown id", [](Tarsis& t) { t.data()[2] = 99; }, 0x16C1},
        {"unknown table", [](Tarsis& t) { put16(t.data(), 0x777); }, 0x16C1},
        {"packet size not 4", [](Tarsis& t) { t.b[513] = 5; }, 0x10C1},
        {"count not 1", [](Tarsis& t) { put16(&t.b[518], 0); }, 0x10C1},
        {"size byte beyond L", [](Tarsis& t) { t.data()[3] = 2; }, 0x10C1},
        {"unknown opcode", [](Tarsis& t) { t.b[512] = 0x99; }, 0x00D2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto req = tarsisParam(0x52, 0x403, 3, 1);
        c.spoil(req);
        ASSERT_EQ(req.send(kTarsisHost), 0);
        EXPECT_EQ(req.error(), c.error);
    }
    auto wrongSize = tarsisParam(0x52, 0x402, 8, 8);  // the model is 16 bytes
    ASSERT_EQ(wrongSize.send(kTarsisHost), 0);
    EXPECT_EQ(wrongSize.error(), 0x10C1);
}

TEST_F(TarsisWire, RequestNumberMustMatchTheOpcode) {
    auto get = tarsisParam(0x52, 0x403, 3, 1);
    get.request = 0x1C;
    errno = 0;
    EXPECT_EQ(get.send(kTarsisHost), -1);
    EXPECT_EQ(errno, EINVAL);
    get.request = 0x108;  // a Corvane code on a Tarsis node
    EXPECT_EQ(get.send(kTarsisHost), -1);
    EXPECT_EQ(errno, ENOTTY);

    Tarsis aen(0x1C, 0x5C, 2);
    aen.data()[0] = 0x55;
    ASSERT_EQ(aen.send(kTarsisHost), 0);
    EXPECT_EQ(u16(aen.data()), 0);  // queue empty
}

}  // namespace
