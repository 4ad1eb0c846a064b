// Containers the controller no longer reports, rebuilt from the partitions
// their drives still hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/engine/container_cache_params.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/phantom_container.h"

namespace {

using namespace ubo;
using ubotest::thrown;

// All bits set is what the results hold in a container number field when there is no container, as
// for the owner of a phantom or for a number that is no phantom.
constexpr uint32_t kNone = 0xFFFFFFFF;

// Disks on bus 0 (targets 0, 1, ...) in one disk set of this adapter.
std::string setDisks(int n) {
    // Every disk joins disk set 0 of a single labelled set, at 100128 sectors each.
    return R"("disk_sets": [{"label": "set"}], )" + ubotest::disks(n, 100128, R"(, "disk_set": 0)");
}

// A record of `entries` entries in either form.
struct Record {
    // Sizes the buffer as the fixed head of the chosen form plus room for the given number of
    // partition entries, all zero-filled by the vector.
    explicit Record(uint32_t entries, bool full = true)
        : bytes((full ? kContainerInfo2HeadBytes : kContainerInfoHeadBytes) +
                entries * sizeof(ORV_PARTITION_ENTRY)) {}
    std::vector<uint8_t> bytes;
    uint32_t length() const { return static_cast<uint32_t>(bytes.size()); }
    // Both views alias the same bytes, so a test can hand either form to a call and read the head
    // back through the full view.
    ORV_CONTAINER_INFO2& full() { return *reinterpret_cast<ORV_CONTAINER_INFO2*>(bytes.data()); }
    ORV_CONTAINER_INFO& older() { return *reinterpret_cast<ORV_CONTAINER_INFO*>(bytes.data()); }
};

class PhantomTest : public ubotest::LifecycleTest {
  protected:
    // Adds one missing disk at bus 1, target 9, lun 2 ahead of the given containers; a phantom
    // member on that disk can report this address.
    ORVAPI_CONTEXT& adapter(const std::string& containers, int disks = 4) {
        return openRw(setDisks(disks) + R"(, "missing_disks": [{"bus": 1, "target": 9, "lun": 2}],
            "containers": [)" +
                      containers + "]");
    }
};

// The unreported stripe has two members on present disks and one on the missing disk, each 2048
// sectors.
TEST_F(PhantomTest, AStripeThatLostADriveKeepsItsPlaceAndAddress) {
    const std::string stripe = R"({"number": 3, "type": "stripe", "unreported": true,
        "chunk_sectors": 64, "members": [{"disk": 0, "size": 2048}, {"disk": 1, "size": 2048},
                                         {"missing_disk": 0, "size": 2048}]})";
    struct Case {
        const char* what;
        bool full, ppiLoaded;
        uint8_t bus, target, lun;
    } cases[] = {
        {"address from the PPI table", true, true, 1, 9, 2},
        {"no PPI table: unknown address", true, false, 0xFF, 0xFF, 0xFF},
        {"older record: no address", false, true, 0, 0, 0},
    };
    // Each case runs on a fresh adapter, and the PPI table is loaded only where the case expects
    // the missing member's address to come from it.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ORVAPI_CONTEXT& c = adapter(stripe);
        if (k.ppiLoaded) {
            ASSERT_EQ(CT_RefreshPpiTable(c), ORV_STS_OK);
        }
        // Eight entries is more than the three members need, so buffer size never decides these
        // cases.
        Record r(8, k.full);
        // The head is read through the full view for both forms, so these checks hold the older
        // record to the same head layout.
        ORV_CONTAINER_HEAD& h = r.full();
        const ORV_PARTITION_ENTRY* e = k.full ? r.full().entries : r.older().entries;
        // Either call returns 1 when it builds a phantom for number 3.
        ASSERT_EQ(k.full ? CT_GetPhantomContainer2(c, 3, &r.full(), r.length())
                         : CT_GetPhantomContainer(c, 3, &r.older(), r.length()),
                  1u);
        EXPECT_EQ(h.id.number, 3u);
        EXPECT_EQ(h.id.uid, 0x10000u + 0x5100u * 256 + 3);
        EXPECT_EQ(h.type, 2u);
        EXPECT_EQ(h.partitionsValid, 1u);
        EXPECT_EQ(h.usage, 3u);
        // 64 chunk sectors times 512 bytes gives 32768.
        EXPECT_EQ(h.chunkSize, 64u * 512);
        // The size counts all three members, the missing one included: 3 x 2048 x 512 = 3145728
        // bytes.
        EXPECT_EQ(uint64_t{h.size}, 3u * 2048 * 512);
        EXPECT_EQ(h.creationYear, 2005u);
        EXPECT_EQ(h.creationMonth, 3u);
        EXPECT_EQ(h.ownerContainer.number, kNone);
        if (k.full) {
            EXPECT_EQ(r.full().phantom, 1u);
        }
        ASSERT_EQ(h.count, 3u);
        // Members on present disks keep their target and the 128-sector start, 128 x 512 = 65536
        // bytes.
        for (uint32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(e[i].device.kind, 0u);
            EXPECT_EQ(e[i].device.target, i);
            EXPECT_EQ(uint64_t{e[i].offset}, 128u * 512);
        }
        // The missing member keeps only its length. Its offset reads 0, and its address comes from
        // the case: the PPI address, 0xFF in each field without the table, or zeros in the older
        // record.
        EXPECT_EQ(e[2].device.kind, 1u);
        EXPECT_EQ(e[2].device.bus, k.bus);
        EXPECT_EQ(e[2].device.target, k.target);
        EXPECT_EQ(e[2].device.lun, k.lun);
        EXPECT_EQ(uint64_t{e[2].offset}, 0u);
        EXPECT_EQ(uint64_t{e[2].length}, 2048u * 512);
    }
}

// Builds 128 members of 16 sectors each, alternating between disks 0 and 1, so the member count
// reaches the edge of the record.
TEST_F(PhantomTest, TheRecordMustHoldEveryMember) {
    std::string members;
    for (int i = 0; i < 128; ++i)
        members += std::string(i ? ", " : "") + R"({"disk": )" + std::to_string(i % 2) +
                   R"(, "size": 16})";
    ORVAPI_CONTEXT& c = adapter(R"({"number": 6, "type": "volume", "unreported": true,
                                    "members": [)" +
                                    members + "]}",
                                2);
    // 4,060 bytes: 127 entries of the full record, 128 of the older one,
    // which lacks the full record's last 20 bytes of fixed part.
    Record tight(128, false);
    // thrown turns the status the call throws into a value to compare.
    EXPECT_EQ(thrown([&] { CT_GetPhantomContainer2(c, 6, &tight.full(), tight.length()); }),
              ORV_STS_BUFFER_TOO_SMALL);
    EXPECT_EQ(CT_GetPhantomContainer(c, 6, &tight.older(), tight.length()), 1u);
    EXPECT_EQ(tight.older().count, 128u);
    // With room for 128 full entries the call succeeds, and the size is 128 x 16 x 512 = 1048576
    // bytes.
    Record room(128);
    ASSERT_EQ(CT_GetPhantomContainer2(c, 6, &room.full(), room.length()), 1u);
    EXPECT_EQ(room.full().type, 3u);
    EXPECT_EQ(uint64_t{room.full().size}, 128u * 16 * 512);
    // A record too short for its fixed part is never written.
    EXPECT_EQ(thrown([&] { CT_GetPhantomContainer2(c, 6, &room.full(), 100); }),
              ORV_STS_BUFFER_TOO_SMALL);
}

// When the partitions name another container as the other half, that number is reported with
// secondary 0. When they name the container itself, secondary becomes 1 and the other half reads
// 4.
TEST_F(PhantomTest, ABrokenMirrorNamesItsOtherHalf) {
    struct Case {
        uint32_t partner;  // what the partitions name as the other half
        uint32_t secondary, other;
    } cases[] = {{9, 0, 9}, {4, 1, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.partner);
        ORVAPI_CONTEXT& c = adapter(R"({"number": 4, "type": "mirror", "unreported": true,
            "mirror_state": "broken", "mirror_partner": )" +
                                    std::to_string(k.partner) +
                                    R"(, "members": [{"disk": 0, "size": 1000},
                                                    {"disk": 1, "size": 1000}]})");
        Record r(4);
        ASSERT_EQ(CT_GetPhantomContainer2(c, 4, &r.full(), r.length()), 1u);
        EXPECT_EQ(r.full().type, 1u);
        EXPECT_EQ(r.full().mirrorState, 2u);
        EXPECT_EQ(r.full().secondary, k.secondary);
        EXPECT_EQ(r.full().otherContainer.number, k.other);
        EXPECT_EQ(uint64_t{r.full().size}, 1000u * 512);  // one half, not the sum
        EXPECT_EQ(r.full().count, 2u);
    }
}

// The raid10 parent has no members of its own, so its phantom lists its two child mirrors as
// container entries. partitionsValid is 0, and the size adds each mirror's 2048 sectors: 2 x 2048
// x 512 bytes.
TEST_F(PhantomTest, AStripeOfMirrorsIsBuiltFromItsMembersPartitions) {
    ORVAPI_CONTEXT& c = adapter(R"(
        {"number": 3, "type": "raid10", "unreported": true},
        {"number": 40, "type": "mirror", "parent": 3,
         "members": [{"disk": 0, "size": 2048}, {"disk": 1, "size": 2048}]},
        {"number": 41, "type": "mirror", "parent": 3,
         "members": [{"disk": 2, "size": 2048}, {"disk": 3, "size": 2048}]})");
    Record r(4);
    ASSERT_EQ(CT_GetPhantomContainer2(c, 3, &r.full(), r.length()), 1u);
    EXPECT_EQ(r.full().type, 2u);
    EXPECT_EQ(r.full().extendedType, 13u);
    EXPECT_EQ(r.full().partitionsValid, 0u);
    EXPECT_EQ(uint64_t{r.full().size}, 2u * 2048 * 512);
    ASSERT_EQ(r.full().count, 2u);
    EXPECT_EQ(r.full().entries[0].container.number, 40u);
    EXPECT_EQ(r.full().entries[0].container.uid, 0x10000u + 0x5100u * 256 + 40);
    EXPECT_EQ(r.full().entries[1].container.number, 41u);

    // A number no partition names is no phantom.
    EXPECT_EQ(CT_GetPhantomContainer2(c, 12, &r.full(), r.length()), 0u);
    // The call returns 0 and still writes kNone into the id, so the caller sees that no record was
    // built.
    EXPECT_EQ(r.full().id.number, kNone);
}

// Container 7 exists only as the reconfiguration named in container 2's record, with 2 as
// destination and 5 as source.
TEST_F(PhantomTest, AHiddenReconfigurationListsItsContainers) {
    ORVAPI_CONTEXT& c = adapter(R"({"number": 2, "type": "volume",
        "reconfiguration": {"container": 7, "destination": 2, "source": 5},
        "members": [{"disk": 0, "size": 3000}, {"disk": 1, "size": 1000}]})");
    Record r(8);
    ASSERT_EQ(CT_GetPhantomContainer2(c, 7, &r.full(), r.length()), 1u);
    const ORV_CONTAINER_INFO2& h = r.full();
    EXPECT_EQ(h.type, 16u);
    EXPECT_EQ(h.extendedType, 16u);
    EXPECT_EQ(h.reconfigRole, 1u);
    EXPECT_EQ(h.driveLetter, 63u);
    // Container 2's members of 3000 and 1000 sectors make up the 4000-sector size checked below.
    EXPECT_EQ(h.destinationContainer.number, 2u);
    EXPECT_EQ(h.sourceContainer.number, 5u);
    EXPECT_EQ(uint64_t{h.size}, 4000u * 512);  // the destination's size
    ASSERT_EQ(h.count, 3u);
    EXPECT_EQ(h.entries[0].container.number, 2u);  // destination, reconfigured, source
    EXPECT_EQ(h.entries[1].container.number, 7u);
    EXPECT_EQ(h.entries[2].container.number, 5u);
}

// The container's JSON sets both caches to 1, yet a phantom must report 0 for each.
TEST_F(PhantomTest, APhantomHasNoCacheSettings) {
    ORVAPI_CONTEXT& c = adapter(R"({"number": 5, "type": "volume", "unreported": true,
        "read_cache": 1, "write_cache": 1, "members": [{"disk": 0, "size": 1000}]})");
    ORV_CONTAINER_ID id{5, 0, 0};
    // Both words start at 9, so a zero sum proves the call overwrote them.
    ORV_CACHE_PARAMS p{9, 9};
    EXPECT_EQ(OrvContainerGetCacheParams(c.handle, &id, &p), ORV_STS_OK);
    EXPECT_EQ(p.read + p.write, 0u);
    // Number 6 is not even a phantom, so the lookup fails.
    id.number = 6;
    EXPECT_EQ(OrvContainerGetCacheParams(c.handle, &id, &p), ORV_STS_CONTAINER_NOT_FOUND);
}

}  // namespace
