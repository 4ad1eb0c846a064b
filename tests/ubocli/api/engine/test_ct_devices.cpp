/*
 * Tests the device calls of the engine against an emulated adapter built from a JSON description
 * by the config fixture: the software sector's spare flag, the per-drive cache policy, the PPI
 * table refresh and the missing-disk list. Each test opens an adapter with openWith and calls the
 * library. It then checks the state it reads back, or the request codes that uboemu recorded since
 * a saved requestCount(). Sectors go into the description as hex text made by hex, so a test can
 * give the adapter any byte pattern.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ubocli/api/core/config_fixture.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/engine/ct_devices.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/api/engine/missing_disks.h"

namespace {

using namespace ubo;
using ubotest::disks;
using CtDeviceTest = ubotest::ConfigTest;

// Writes each byte of the sector in memory order as two lowercase hex digits, so an N-byte sector
// gives 2N characters; the three-byte buffer holds the two digits and the null that snprintf
// appends.
std::string hex(const ORV_SW_SECTOR& s) {
    std::string out;
    char b[3];
    for (size_t i = 0; i < sizeof s; ++i) {
        std::snprintf(b, sizeof b, "%02x", reinterpret_cast<const uint8_t*>(&s)[i]);
        out += b;
    }
    return out;
}

// The software sector the adapter keeps for disk `i`, as the library reads it.
ORV_SW_SECTOR sectorOf(ORVAPI_CONTEXT& c, uint32_t cookie) {
    ORV_SW_SECTOR s;
    CT_ReadSwSector(c, cookie, &s);
    return s;
}

TEST_F(CtDeviceTest, SettingTheSpareFlagInitialisesAForeignSector) {
    ORV_SW_SECTOR foreign;
    std::memset(&foreign, 0x5A, sizeof foreign);
    // Every byte outside the signature stays 0x5A, so the checks below show that setting the flag
    // rewrote the whole sector and did not only touch the spare byte.
    std::memcpy(foreign.signature, "OrVaPiFuN:\0", 11);  // the closing parenthesis missing
    ORVAPI_CONTEXT& c = openWith(disks(1, 100128, R"(, "sw_sector": ")" + hex(foreign) + "\""));
    CT_SetSwSectorSpareFlag(c, 0);
    ORV_SW_SECTOR s = sectorOf(c, 0);
    EXPECT_STREQ(s.signature, "OrVaPiFuN:)");
    EXPECT_EQ(s.format1, 1u);
    EXPECT_EQ(s.format2, 4u);
    EXPECT_EQ(s.spare, 1u);
    // ASSERT stops the loop at the first nonzero reserved byte, so a bad sector gives one failure,
    // not one per byte.
    for (uint8_t b : s.reserved) ASSERT_EQ(b, 0);
    EXPECT_EQ(CT_GetSwSectorSpareFlag(c, 0), 1u);
}

TEST_F(CtDeviceTest, OnAValidSectorOnlyTheFlagChanges) {
    ORV_SW_SECTOR valid;
    // InitSwSector gives a sector the library accepts as its own; format1 and reserved are then
    // changed so that keeping them proves set and clear leave a valid sector's other fields alone.
    InitSwSector(&valid);
    valid.format1 = 77;
    std::memset(valid.reserved, 0xA5, sizeof valid.reserved);
    ORVAPI_CONTEXT& c = openWith(disks(1, 100128, R"(, "sw_sector": ")" + hex(valid) + "\""));
    CT_SetSwSectorSpareFlag(c, 0);
    ORV_SW_SECTOR s = sectorOf(c, 0);
    EXPECT_EQ(s.spare, 1u);
    // With spare cleared on the copy, the memcmp covers every other byte of the sector against the
    // one that was sent.
    s.spare = 0;
    EXPECT_EQ(std::memcmp(&s, &valid, sizeof s), 0);
    CT_ClearSwSectorSpareFlag(c, 0);
    EXPECT_EQ(CT_GetSwSectorSpareFlag(c, 0), 0u);
}

TEST_F(CtDeviceTest, SoftwareSectorsNeedTheFeature) {
    ORVAPI_CONTEXT& c = openWith(disks(1));
    c.generalInformation.supplementFlags = 4;  // no software sectors
    uint64_t before = uboemu::requestCount();
    ORV_SW_SECTOR s;
    EXPECT_THROW(CT_ReadSwSector(c, 0, &s), ORV_STATUS);
    EXPECT_EQ(CT_GetSwSectorSpareFlag(c, 0), 0u);
    // An unchanged request count shows the feature check comes before any request, and that the
    // getter answers 0 instead of throwing.
    EXPECT_EQ(uboemu::requestCount(), before);
}

TEST_F(CtDeviceTest, DeviceReplies) {
    struct Case {
        const char* name;
        const char* fault;
        uint32_t (*call)(ORVAPI_CONTEXT&);
        ORV_STATUS thrown;  // 1: none, the result is 0
    } cases[] = {
        {"policy word 3 is 2", R"({"type": "reply", "code": 204, "reply": 218, "total": 2})",
         [](ORVAPI_CONTEXT& c) { return CT_GetDeviceCachePolicy(c, 0); }, ORV_STS_CT_BAD_STATUS},
        {"policy of no device", R"({"type": "reply", "code": 204, "reply": 219})",
         [](ORVAPI_CONTEXT& c) { return CT_GetDeviceCachePolicy(c, 0); }, 12},
        {"policy not supported", R"({"type": "reply", "code": 203, "reply": 226})",
         [](ORVAPI_CONTEXT& c) {
             // Setters return nothing, so the lambda returns 0u to fit the shared uint32_t
             // signature and the result check below.
             CT_SetDeviceCachePolicy(c, 0, 1);
             return 0u;
         },
         ORV_STS_NOT_SUPPORTED},
        {"spare flag of a refused read", R"({"type": "reply", "code": 208, "reply": 219})",
         [](ORVAPI_CONTEXT& c) { return CT_GetSwSectorSpareFlag(c, 0); }, ORV_STS_OK},
        {"sector write refused", R"({"type": "reply", "code": 209, "reply": 350})",
         [](ORVAPI_CONTEXT& c) {
             CT_SetSwSectorSpareFlag(c, 0);
             return 0u;
         },
         ORV_STS_GENERAL_FAILURE},
    };
    // Each case opens a fresh adapter with only its own fault. A normal return must give 0 and a
    // case expecting ORV_STS_OK; a thrown status must equal the case's. A case that expects a
    // throw but returns fails at the second check.
    for (const Case& k : cases) {
        ORVAPI_CONTEXT& c = openWith(disks(1) + R"(, "faults": [)" + k.fault + "]");
        try {
            EXPECT_EQ(k.call(c), 0u) << k.name;
            EXPECT_EQ(k.thrown, ORV_STS_OK) << k.name;
        } catch (ORV_STATUS st) {
            EXPECT_EQ(st, k.thrown) << k.name;
        }
    }
}

TEST_F(CtDeviceTest, WriteCachePolicyIsKeptPerDrive) {
    ORVAPI_CONTEXT& c = openWith(disks(2));
    EXPECT_EQ(CT_GetDeviceCachePolicy(c, 1), 0u);
    CT_SetDeviceCachePolicy(c, 1, 7);  // any nonzero policy turns it on
    EXPECT_EQ(CT_GetDeviceCachePolicy(c, 1), 1u);
    // Drive 0 stays at 0 after drive 1 is set, which shows the policy is kept per drive.
    EXPECT_EQ(CT_GetDeviceCachePolicy(c, 0), 0u);
}

// Missing drives on bus 0 with these targets, none in a container.
std::string missing(std::initializer_list<int> targets) {
    // A comma goes before every entry but the first; missing({5, 3, 4}) gives "missing_disks":
    // [{"target": 5}, {"target": 3}, {"target": 4}].
    std::string s = R"("missing_disks": [)";
    bool first = true;
    for (int t : targets) {
        s += std::string(first ? "" : ", ") + R"({"target": )" + std::to_string(t) + "}";
        first = false;
    }
    return s + "]";
}

TEST_F(CtDeviceTest, AFortyEntryTableComesInTwoPieces) {
    std::string targets;
    std::string s = R"("missing_disks": [)";
    // Entry i sits on bus i / 16, target i % 16, so the 40 entries fill buses 0 and 1 and end at
    // bus 2, target 7; with bus << 7 | target that gives 263 for entry 39.
    for (int i = 0; i < 40; ++i)
        s += std::string(i ? ", " : "") + R"({"bus": )" + std::to_string(i / 16) +
             R"(, "target": )" + std::to_string(i % 16) + "}";
    ORVAPI_CONTEXT& c = openWith(s + "]");
    uint64_t before = uboemu::requestCount();
    ASSERT_EQ(CT_RefreshPpiTable(c), ORV_STS_OK);
    auto sent = since(before);
    std::vector<uint32_t> codes = codesSince(before);
    // After 194 and 195, two requests of code 83 and one of 84 follow, so the 40 entries are not
    // fetched in a single transfer.
    ASSERT_EQ(codes, (std::vector<uint32_t>{194, 195, 83, 83, 84}));
    EXPECT_EQ(word(sent[1].record, 32 + 28), 480u);  // 40 entries of 12 bytes
    ASSERT_EQ(c.ppiTable->entries.size(), 40u);
    EXPECT_EQ(c.ppiTable->entries[39].cookie, (2u << 7) | 7u);
    EXPECT_EQ(c.ppiTable->header[kPpiCountWord], 40u);
}

TEST_F(CtDeviceTest, AnEmptyTableIsNotRead) {
    ORVAPI_CONTEXT& c = openWith("");
    uint64_t before = uboemu::requestCount();
    EXPECT_EQ(CT_RefreshPpiTable(c), ORV_STS_GENERAL_FAILURE);
    EXPECT_EQ(codesSince(before), std::vector<uint32_t>{194});
    // An entry count no adapter can have does not size a transfer.
    ORVAPI_CONTEXT& odd = openWith(disks(1) + R"(, "info": {"ppi_count": 357913942})");
    before = uboemu::requestCount();
    // With the count given as 357913942, refresh fails like the empty adapter, after the same
    // single 194 request.
    EXPECT_EQ(CT_RefreshPpiTable(odd), ORV_STS_GENERAL_FAILURE);
    EXPECT_EQ(codesSince(before), std::vector<uint32_t>{194});
}

TEST_F(CtDeviceTest, MissingDisksAreSortedWithoutDuplicatesOrDrivesThatAnswer) {
    // Targets 5, 3 and 4 are gone; 4 belonged to two containers; disk 0
    // is marked missing in the table but answers.
    ORVAPI_CONTEXT& c = openWith(disks(1, 100128, R"(, "ppi_missing": true)") + ", " +
                                 missing({5, 3, 4}) + R"(, "containers": [
        {"number": 1, "type": "mirror", "members": [{"disk": 0, "size": 100}, {"missing_disk": 2, "size": 100}]},
        {"number": 2, "type": "volume", "members": [{"missing_disk": 2, "size": 100}]}])");
    ASSERT_EQ(CT_GetMissingDiskList(c), ORV_STS_OK);
    std::vector<uint32_t> cookies;
    for (const PpiEntry& e : c.missingDrives->entries) cookies.push_back(e.cookie);
    // The table lists targets 5, 3, 4 and 4 again, once for each container, and also disk 0, which
    // answers. The result is sorted, holds 4 once and leaves disk 0 out.
    EXPECT_EQ(cookies, (std::vector<uint32_t>{3, 4, 5}));

    PpiEntry flagged[16];
    uint32_t n = 0;
    EXPECT_EQ(CT_CopyMissingPpiEntries(c, flagged, &n), 5u);  // disk 0, 4 twice, 5, 3
    EXPECT_EQ(n, 5u);
}

TEST_F(CtDeviceTest, NoFlaggedEntriesGiveAnEmptyList) {
    ORVAPI_CONTEXT& c = openWith(disks(2));
    ASSERT_EQ(CT_GetMissingDiskList(c), ORV_STS_OK);
    EXPECT_TRUE(c.missingDrives->entries.empty());
    // The table is read again only when its age moved.
    uint64_t before = uboemu::requestCount();
    ASSERT_EQ(CT_GetMissingDiskList(c), ORV_STS_OK);
    // Only the 194 request goes out, so the age check ran and the table itself was not fetched
    // again.
    EXPECT_EQ(codesSince(before), std::vector<uint32_t>{194});
}

}  // namespace
