#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emu/ubo/handlers.h"
#include "tests/ubocli/api/core/adapter_fixture.h"
#include "tests/ubocli/api/core/open_fixture.h"
#include "ubocli/api/devices/enclosures.h"

namespace {

using namespace ubo;
using uboemu::RecordedRequest;
using Json = emucommon::Json;

constexpr uint32_t kAllElements = 0xFFFFFFFF;

ORV_ENCLOSURE_REQUEST request(int32_t command, int32_t sub, uint32_t p1 = 0, uint32_t p2 = 0,
                              uint32_t p3 = 0) {
    ORV_ENCLOSURE_REQUEST r{};
    r.command = command;
    r.subCommand = sub;
    r.param1 = p1;
    r.param2 = p2;
    r.param3 = p3;
    return r;
}

uint32_t word32At(const std::vector<uint8_t>& b, size_t off) {
    return ubotest::AdapterTest::word(b, off);
}

// The enclosure FIBs (and their continuation and stop packets) since `from`.
std::vector<RecordedRequest> enclosureFibs(uint64_t from) {
    std::vector<RecordedRequest> out;
    for (RecordedRequest& r : uboemu::requestsSince(from))
        if (r.code == uboemu::kSendFib && (word32At(r.record, 4) & 0xFFFF) == 500 &&
            (word32At(r.record, 32) == 12 || word32At(r.record, 36) == 83 ||
             word32At(r.record, 36) == 84))
            out.push_back(std::move(r));
    return out;
}

Json adapterDoc(size_t i) {
    return Json::parse(uboemu::scenarioText())["ubo"]["adapters"][i];
}

// One enclosure of two fans, a power supply, a door, two sensors and three
// slots; `extra` adds fields.
std::string enclosure(int bus, int target, const std::string& extra = "") {
    return R"({"bus": )" + std::to_string(bus) + R"(, "target": )" + std::to_string(target) +
           R"(, "fans": [{"state": 1}, {"state": 2}], "power_supplies": [{"state": 1}],
             "doors": [{"state": 1}], "temperatures": [77, 131], "threshold": 120,
             "slots": [{"bus": 1, "target": 0}, {"bus": 1, "target": 1}, {"bus": 1, "target": 2}])" +
           extra + "}";
}

class EnclosureOpenTest : public ubotest::OpenTest {
  protected:
    ORV_HANDLE openOne(uint32_t access) {
        ORV_HANDLE h = 0;
        EXPECT_EQ(open(L"ubo0", access, &h), ORV_STS_OK);
        return h;
    }
    void loadOne(const std::string& extra = "") {
        load(R"({"ubo": {"adapters": [{"host": 0, "enclosures": [)" + enclosure(0, 6, extra) +
             "]}]}}");
    }
};

TEST_F(EnclosureOpenTest, FanStatusReadsOnAnyOpenButSpeedNeedsWriteAccess) {
    loadOne();
    ORV_HANDLE ro = openOne(ORV_ACC_READ_ONLY);
    ORV_ENCLOSURE_REQUEST status = request(4, 0x680, 0, kAllElements);
    ASSERT_EQ(OrvEnclosureMgt(ro, &status), ORV_STS_OK);
    EXPECT_EQ(status.dataMode, 0x80u);
    EXPECT_EQ(status.data[28], 1);  // fan states
    EXPECT_EQ(status.data[29], 2);
    int16_t hot;
    std::memcpy(&hot, status.data + 78, 2);
    EXPECT_EQ(hot, 131);
    EXPECT_EQ(status.data[12], 1);  // above the threshold

    uint64_t mark = uboemu::requestCount();
    ORV_ENCLOSURE_REQUEST speed = request(4, 0x601, 0, 1);
    EXPECT_EQ(OrvEnclosureMgt(ro, &speed), ORV_STS_NOT_OPEN_READ_WRITE);
    EXPECT_TRUE(enclosureFibs(mark).empty());
    EXPECT_FALSE(adapterDoc(0)["enclosures"][0]["fans"][1].contains("speed"));
    closeNow(ro);

    ORV_HANDLE rw = openOne(ORV_ACC_READ_WRITE);
    EXPECT_EQ(OrvEnclosureMgt(rw, &speed), ORV_STS_OK);
    EXPECT_EQ(adapterDoc(0)["enclosures"][0]["fans"][1]["speed"], 1);
    // A control request on an element the enclosure lacks is the firmware's
    // bad parameter, and changes nothing.
    ORV_ENCLOSURE_REQUEST noFan = request(4, 0x603, 0, 5);
    EXPECT_EQ(OrvEnclosureMgt(rw, &noFan), ORV_STS_ENC_BAD_PARAMETER);
    ORV_ENCLOSURE_REQUEST off = request(5, 0x801, 0, 0);
    ASSERT_EQ(OrvEnclosureMgt(rw, &off), ORV_STS_OK);
    ORV_ENCLOSURE_REQUEST power = request(5, 0x880, 0, kAllElements);
    ASSERT_EQ(OrvEnclosureMgt(rw, &power), ORV_STS_OK);
    EXPECT_EQ(power.data[44], 2);  // off and OK
}

TEST_F(EnclosureOpenTest, CommandRangesModesAndReplyLengths) {
    loadOne();
    ORV_HANDLE h = openOne(ORV_ACC_READ_WRITE);
    struct Case {
        int32_t command, sub;
        ORV_STATUS status;
        bool sent;
        uint32_t wanted, mode;
    } cases[] = {
        {1, 0, ORV_STS_OK, true, 4, 0},
        {2, 0x240, ORV_STS_OK, true, 132, 0x40},
        {3, 0x483, ORV_STS_OK, true, 332, 0x80},
        {2, 0x100, ORV_STS_OK, true, 4, 0},
        {101, 0, ORV_STS_ENC_BAD_COMMAND, true, 4, 0},  // sent; the firmware refuses it
        {102, 0, ORV_STS_ENC_BAD_COMMAND, false, 0, 0},
        {2, 0x8002, ORV_STS_OK, true, 0, 0x8000},
        {2, 0x8003, ORV_STS_ENC_BAD_SUBCOMMAND, false, 0, 0},
        {2, 0x2FF, ORV_STS_ENC_BAD_SUBCOMMAND, true, 0, 0x5555},  // no data: mode left alone
    };
    uint8_t page[16] = {9, 8, 7};
    for (const Case& k : cases) {
        ORV_ENCLOSURE_REQUEST r = request(k.command, k.sub);
        r.dataMode = 0x5555;
        r.dataLength = sizeof page;
        EncSetBuffer(r, page);
        uint64_t mark = uboemu::requestCount();
        EXPECT_EQ(OrvEnclosureMgt(h, &r), k.status) << k.command << "/" << k.sub;
        std::vector<RecordedRequest> sent = enclosureFibs(mark);
        ASSERT_EQ(sent.size(), k.sent ? 1u : 0u) << k.command << "/" << k.sub;
        if (!k.sent) continue;
        EXPECT_EQ(r.dataMode, k.mode);
        EXPECT_EQ(word32At(sent[0].record, 8) & 0xFFFF, 464u);  // FIB size
        EXPECT_EQ(word32At(sent[0].record, 36), uint32_t(k.command) << 16 | uint32_t(k.sub));
        EXPECT_EQ(word32At(sent[0].record, 60), k.wanted);
    }
    // The written page is the buffer's data; the count reply its first word.
    EXPECT_EQ(adapterDoc(0)["enclosures"][0]["page"][2], 7);
    ORV_ENCLOSURE_REQUEST count = request(1, 0);
    ASSERT_EQ(OrvEnclosureMgt(h, &count), ORV_STS_OK);
    EXPECT_EQ(word32At(std::vector<uint8_t>(count.data, count.data + 4), 0), 1u);
    // The information reply carries the processor's address and the
    // adapter's serial number in the library's slot.
    ORV_ENCLOSURE_REQUEST info = request(2, 0x240);
    ASSERT_EQ(OrvEnclosureMgt(h, &info), ORV_STS_OK);
    EXPECT_EQ(info.data[33], 6);
    EXPECT_EQ(word32At(std::vector<uint8_t>(info.data, info.data + 40), 36), 0x5100u);
}

TEST_F(EnclosureOpenTest, FirmwareErrorTypesMapToStatuses) {
    struct Row {
        uint32_t type;
        ORV_STATUS status;
    } rows[] = {{0, 0},    {16, 262}, {17, 263}, {18, 264}, {19, 265},
                {20, 266}, {21, 257}, {22, 369}, {23, 515}, {99, 257}};
    for (const Row& r : rows) {
        EXPECT_EQ(ENC_MapStatus(r.type, false), r.status) << r.type;
        if (r.status != 0) {
            EXPECT_THROW(ENC_MapStatus(r.type, true), ORV_STATUS);
        }
    }
    loadOne(R"(, "offline": true)");
    ORV_HANDLE h = openOne(ORV_ACC_READ_ONLY);
    ORV_ENCLOSURE_REQUEST offline = request(2, 0x280, 0), missing = request(2, 0x280, 3);
    EXPECT_EQ(OrvEnclosureMgt(h, &offline), ORV_STS_ENC_OFFLINE);
    EXPECT_EQ(OrvEnclosureMgt(h, &missing), ORV_STS_ENC_NO_PROCESSOR);
}

TEST_F(EnclosureOpenTest, LongReplyArrivesInPiecesThenStops) {
    loadOne(R"(, "page_bytes": 900)");
    ORV_HANDLE h = openOne(ORV_ACC_READ_ONLY);
    std::vector<uint8_t> buffer(1000, 0xEE);
    ORV_ENCLOSURE_REQUEST r = request(2, 0x4200, 0);
    r.dataLength = 900;
    EncSetBuffer(r, buffer.data());
    uint64_t mark = uboemu::requestCount();
    ASSERT_EQ(OrvEnclosureMgt(h, &r), ORV_STS_OK);
    std::vector<RecordedRequest> sent = enclosureFibs(mark);
    ASSERT_EQ(sent.size(), 5u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(word32At(sent[1 + i].record, 36), 83u);
        EXPECT_EQ(word32At(sent[1 + i].record, 56), i);  // piece index
    }
    EXPECT_EQ(word32At(sent[4].record, 36), 84u);
    EXPECT_EQ(word32At(sent[4].record, 52), word32At(sent[1].record, 52));  // one transfer
    for (size_t i : {0, 431, 432, 863, 864, 899}) EXPECT_EQ(buffer[i], uint8_t(i)) << i;
    EXPECT_EQ(buffer[900], 0xEE);  // nothing past the reply
    // A long reply the caller did not ask for in a buffer cannot be taken.
    uint8_t small[8];
    EXPECT_EQ(ENC_SendReceiveFIB(h, 2 << 16 | 0x280, nullptr, nullptr, nullptr, nullptr, 433, small,
                                 8, false),
              ORV_STS_ENC_FAILED);
}

// A stop that does not confirm the end of the transfer is read as a reply of
// its own: its words are the parameters, its data the reply.
TEST_F(EnclosureOpenTest, AStopThatDoesNotEndTheTransferIsASingleReply) {
    load(R"({"ubo": {"adapters": [{"host": 0, "enclosures": [)" +
         enclosure(0, 6, R"(, "page_bytes": 900, "whole_page": true)") +
         R"(], "faults": [{"type": "reply", "code": 84, "reply": 5, "total": 6}]}]}})");
    ORV_HANDLE h = openOne(ORV_ACC_READ_ONLY);
    std::vector<uint8_t> buffer(400, 0xEE);
    uint32_t p1 = 0, p2 = 0, p3 = 9;
    ASSERT_EQ(ENC_SendReceiveFIB(h, 2 << 16 | 0x4200, &p1, &p2, &p3, nullptr, 0, buffer.data(), 400,
                                 false),
              ORV_STS_OK);
    EXPECT_EQ(p1, 5u);
    EXPECT_EQ(p2, 6u);
    EXPECT_EQ(p3, 0u);
    EXPECT_EQ(buffer, std::vector<uint8_t>(400, 0));  // the stop carries no data
}

// Two hosts' adapters on one shared channel: host 0 reaches the enclosure
// on its bus 1, host 1 on its bus 0 (as its second enclosure). The disk in
// slot 2 belongs to a shared disk set that host 1 owns.
class EnclosureClusterTest : public ubotest::AdapterTest {
  protected:
    static constexpr uint32_t kSerial0 = 0x1111, kSerial1 = 0x2222;
    static constexpr uint64_t kHost1 = 0xFAFAF001'00002222ull;

    void SetUp() override {
        AdapterTest::SetUp();
        load(R"({"ubo": {"adapters": [
            {"host": 0, "info": {"serial": 4369, "shared_channels": [255, 5]},
             "disks": [{"bus": 1, "target": 2, "disk_set": 0}],
             "disk_sets": [{"label": "Shared", "owner": )" +
             std::to_string(kHost1) + R"(}],
             "enclosures": [)" +
             enclosure(1, 6) + R"(]},
            {"host": 1, "info": {"serial": 8738, "shared_channels": [5]},
             "enclosures": [)" +
             enclosure(0, 9) + ", " + enclosure(0, 6) + R"(]}]}})");
        ORVAPI_CONTEXT& a = node(L"ubo0", kSerial0);
        ORVAPI_CONTEXT& b = node(L"ubo1", kSerial1);
        a.adapterList[1] = {b.handle, kSerial1, 0xFAFAF001};
        a.adapterListCount = 2;
        own = a.handle;
        partner = b.handle;
    }
    ORVAPI_CONTEXT& node(const wchar_t* name, uint32_t serial) {
        ORVAPI_CONTEXT& c = open(name, ORV_ACC_READ_WRITE);
        c.generalInformation.serialNumber = serial;
        c.generalInformation.serialSignature = 0xFAFAF001;
        c.generalInformation.busCount = 2;
        c.generalInformation.devicesPerBus = 15;
        c.adapterList[0] = {c.handle, serial, 0xFAFAF001};
        return c;
    }
    ORV_HANDLE own = 0, partner = 0;
};

TEST_F(EnclosureClusterTest, SlotRequestGoesToTheOwnerOfItsDisk) {
    ORVAPI_CONTEXT& a = *HandleToContext(own);
    EXPECT_EQ(ENC_FindPartnerEnclosure(a, partner, 0), 1);
    EXPECT_EQ(ENC_FindSlotOwner(a, 0, 2), partner);
    EXPECT_EQ(ENC_FindSlotOwner(a, 0, 1), own);  // no disk of a set in it
    ORV_ENCLOSURE_REQUEST prepare = request(3, 0x401, 0, 2);
    ASSERT_EQ(OrvEnclosureMgt(own, &prepare), ORV_STS_OK);
    EXPECT_EQ(prepare.param1, 0u);  // the caller's record keeps its number
    uint32_t ready = 1u << 25;
    EXPECT_EQ(adapterDoc(1)["enclosures"][1]["slots"][2]["state"].get<uint32_t>() & ready, ready);
    EXPECT_FALSE(adapterDoc(0)["enclosures"][0]["slots"][2].contains("state"));
    // A slot of a disk in no set stays here.
    ORV_ENCLOSURE_REQUEST local = request(3, 0x401, 0, 1);
    ASSERT_EQ(OrvEnclosureMgt(own, &local), ORV_STS_OK);
    EXPECT_TRUE(adapterDoc(0)["enclosures"][0]["slots"][1].contains("state"));
}

TEST_F(EnclosureClusterTest, IntervalAndThresholdReachThePartnersView) {
    ORV_ENCLOSURE_REQUEST interval = request(2, 0x117, 0, 0, 30);
    ASSERT_EQ(OrvEnclosureMgt(own, &interval), ORV_STS_OK);
    EXPECT_EQ(adapterDoc(0)["enclosures"][0]["interval"], 30);
    EXPECT_EQ(adapterDoc(1)["enclosures"][1]["interval"], 30);
    EXPECT_FALSE(adapterDoc(1)["enclosures"][0].contains("interval"));
    ORV_ENCLOSURE_REQUEST threshold = request(6, 0x1000, 0, 0, 100);
    ASSERT_EQ(OrvEnclosureMgt(own, &threshold), ORV_STS_OK);
    EXPECT_EQ(adapterDoc(1)["enclosures"][1]["threshold"], 100);
    // An enclosure the partner cannot see gets no copy, and a fan change
    // is never copied.
    ORV_ENCLOSURE_REQUEST fan = request(4, 0x602, 0, 0);
    ASSERT_EQ(OrvEnclosureMgt(own, &fan), ORV_STS_OK);
    EXPECT_FALSE(adapterDoc(1)["enclosures"][1]["fans"][0].contains("speed"));
}

}  // namespace
