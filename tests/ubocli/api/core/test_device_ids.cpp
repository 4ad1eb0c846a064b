/*
 * Tests four things: the conversions between device IDs and packed cookies, the old SCSI bus
 * record answered by adapters without the long one, the closing of idle service sessions, and the
 * adapter names behind a handle. Each fixture test loads one emulated adapter with the given info
 * object and opens it read-only.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/ubocli/api/core/open_fixture.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/core/service_sessions.h"
#include "ubocli/api/core/wide_string.h"

namespace {

using namespace ubo;

class DeviceIdTest : public ubotest::OpenTest {
  protected:
    ORVAPI_CONTEXT& openAdapter(const char* info = "{}") {
        load(std::string(R"({"ubo": {"adapters": [{"info": )") + info + "}]}}");
        ORV_HANDLE h = 0;
        EXPECT_EQ(open(L"ubo0", ORV_ACC_READ_ONLY, &h), ORV_STS_OK);
        return *HandleToContext(h);
    }
};

TEST_F(DeviceIdTest, CookiesAndDeviceIdsConvertBothWays) {
    ORVAPI_CONTEXT& c = openAdapter(R"({"highest_target": 7})");
    // Each case gives a device ID and its expected cookie, or -1 for a refused one. The first case
    // packs bus 1 from bit 7, lun 2 from bit 4 and target 4 in the low bits: 128 + 32 + 4 = 164.
    struct Case {
        uint32_t kind;
        uint8_t bus, target, lun;
        int32_t cookie;
    } cases[] = {
        {0, 1, 4, 2, (1 << 7) | (2 << 4) | 4},
        {2, 0, 7, 0, 7},
        {1, 0, 1, 0, -1},   // a kind that names no drive
        {0, 0, 8, 0, -1},   // above the highest target id
        {0, 0, 1, 9, -1},   // a lun the cookie cannot hold
        {0, 64, 1, 0, -1},  // nor a bus
    };
    for (const Case& k : cases) {
        ORV_DEVICE_ID id{k.kind, k.bus, k.target, k.lun, 0, 0};
        EXPECT_EQ(DeviceIdToDevCookie(c, id), k.cookie)
            << int(k.kind) << " " << int(k.bus) << ":" << int(k.target) << ":" << int(k.lun);
    }
    ORV_DEVICE_ID back{};
    // Converting 164 back gives kind 0 and 1:4:2.
    DevCookieToDeviceId(c, back, (1 << 7) | (2 << 4) | 4);
    EXPECT_EQ(back.kind, 0u);
    EXPECT_EQ(back.bus, 1);
    EXPECT_EQ(back.target, 4);
    EXPECT_EQ(back.lun, 2);
    // No disk set owns the drive yet: it belongs to this adapter.
    EXPECT_EQ(back.hostAdapterId, c.adapterList[0].adapterId);
}

TEST_F(DeviceIdTest, AnAdapterWithoutTheLongBusRecordAnswersTheOldOne) {
    ORVAPI_CONTEXT& c = openAdapter(R"({"long_bus_info": false, "buses": 3})");
    EXPECT_EQ(c.generalInformation.busCount, 3u);
    uint8_t record[kScsiBusInfoBytes];
    // With long_bus_info false, the adapter answers with the old record, whose version word reads
    // 0.
    ASSERT_EQ(GetScsiBusInfo(&c, record), ORV_STS_OK);
    uint32_t version = 9;
    std::memcpy(&version, record + kBusInfoVersion, 4);
    EXPECT_EQ(version, 0u);
    // Field 31 is present in this record and field 36 is not. A null record has no fields.
    EXPECT_TRUE(ScsiBusInfoHasField(record, 31));
    EXPECT_FALSE(ScsiBusInfoHasField(record, 36));
    EXPECT_FALSE(ScsiBusInfoHasField(nullptr, 4));
    // A null context gives status 7.
    EXPECT_EQ(GetScsiBusInfo(nullptr, record), 7);
}

TEST_F(DeviceIdTest, ServiceSessionsIdleForThreeMinutesAreClosed) {
    ORVAPI_CONTEXT& c = openAdapter();
    ORV_HANDLE h = c.handle;
    // -1 means no session was closed.
    EXPECT_EQ(CloseIdleServiceSession(), -1);
    ASSERT_EQ(OrvRegisterServiceSession(h, 5, 0x04010400, 7420, 42, nullptr), ORV_STS_OK);
    EXPECT_EQ(c.generalInformation.serviceVersion.buildNumber, 7420u);
    EXPECT_EQ(CloseIdleServiceSession(), -1);  // just used
    // Backdating the last use by 181 seconds puts the session past the three-minute limit.
    c.lastUse -= 181;
    forget(h);
    // The idle session is closed, and the 42 given at registration is returned.
    EXPECT_EQ(CloseIdleServiceSession(), 42);
    EXPECT_EQ(HandleToContext(h), nullptr);
    EXPECT_EQ(OrvRegisterServiceSession(h, 5, 0, 0, 1, nullptr), ORV_STS_INVALID_HANDLE);
}

TEST_F(DeviceIdTest, AdapterNamesOfAnOpenAdapter) {
    ORVAPI_CONTEXT& c = openAdapter();
    OrvAdapterNames names;
    OrvGetAdapterNames(c.handle, &names);
    char text[32];
    NarrowFromWide(text, names.machine, sizeof text);
    EXPECT_STREQ(text, ".");
    NarrowFromWide(text, names.adapter, sizeof text);
    EXPECT_STREQ(text, "UBO0");
    // An unknown handle leaves both names empty.
    OrvGetAdapterNames(0x4242, &names);
    EXPECT_EQ(names.machine[0], 0);
    EXPECT_EQ(names.adapter[0], 0);
}

}  // namespace
