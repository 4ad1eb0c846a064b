/*
 * Checks container creation against the emulated adapter. It covers the creation record the host
 * sends, the element rules applied before anything is sent, RAID-50 grouping and the fallback to
 * the older creation command. It also covers the creation stamp, container-number allocation, leaf
 * partitions, disk-set checks and containers built from containers. Elements are written in
 * sectors and converted to bytes. Each record sent is fetched back from the request log and read
 * as 32-bit words at byte offsets, while the emulator's configuration document shows what the
 * adapter built. Failures come back as statuses caught by thrown.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_partitions.h"

namespace {

using namespace ubo;
using CtCreateTest = ubotest::LifecycleTest;

constexpr uint64_t kMiB = 1 << 20;

// Twelve empty disks of one set, on bus 0.
std::string emptyDisks(int n = 12) {
    // Disks take targets 0 to n − 1 on bus 0, and all of them belong to disk set 0.
    std::string s = R"("disk_sets": [{"label": "set"}], "disks": [)";
    for (int i = 0; i < n; ++i)
        s += std::string(i ? ", " : "") + R"({"bus": 0, "target": )" + std::to_string(i) +
             R"(, "capacity": 100128, "disk_set": 0})";
    return s + "]";
}

// ORV_FREE_SPACE holds bytes, so start and size are multiplied by 512; the default start of 128
// sectors is 65536 bytes.
ORV_FREE_SPACE element(uint8_t target, uint64_t sectors, uint64_t startSector = 128) {
    ORV_FREE_SPACE e{};
    e.device.target = target;
    e.start = startSector * 512;
    e.size = sectors * 512;
    return e;
}

std::vector<ORV_FREE_SPACE> elements(int n, uint64_t sectors = 2048) {
    std::vector<ORV_FREE_SPACE> v;
    // Element i lies on target i, so n elements use n distinct disks, each starting at sector 128.
    for (int i = 0; i < n; ++i) v.push_back(element(static_cast<uint8_t>(i), sectors));
    return v;
}

using ubotest::thrown;

// The in-data of the last creation command (179 or 124) since `from`.
std::vector<uint8_t> recordSent(uint64_t from, uint32_t code = CT_CREATE_CONTAINER) {
    // Only the last matching command's data is kept, and an empty vector means none was sent,
    // which the size assertions then catch.
    std::vector<std::vector<uint8_t>> sent =
        ubotest::containerDataSent(from, code, kCreationRecordBytes);
    return sent.empty() ? std::vector<uint8_t>{} : sent.back();
}
uint32_t createWordAt(const std::vector<uint8_t>& b, size_t off) {
    return ubotest::AdapterTest::word(b, off);
}

TEST_F(CtCreateTest, RecordsOfTheKinds) {
    ORVAPI_CONTEXT& c = openRw(emptyDisks());
    // RAID-10 of four: pairs of elements 0/1 and 2/3.
    uint64_t from = uboemu::requestCount();
    std::vector<ORV_FREE_SPACE> four = elements(4);
    // The 64 × 1024-byte chunk is 128 sectors of 512 bytes.
    CT_CreateNewContainer(c, 0, kCreateRaid10, four.data(), 4, 64 * 1024, false);
    std::vector<uint8_t> r = recordSent(from);
    ASSERT_EQ(r.size(), kCreationRecordBytes);
    EXPECT_EQ(createWordAt(r, 0), 10u);
    // Two mirrored pairs of 2048-sector elements give 2 × 2048 = 4096 usable sectors.
    EXPECT_EQ(createWordAt(r, 8), 2048u * 2);
    EXPECT_EQ(createWordAt(r, 12), 128u);  // the chunk in sectors
    EXPECT_EQ(createWordAt(r, 32), 2u);
    // The first element of each pair fills the early slots, and the partners 1 and 3 appear from
    // offset 232 on.
    EXPECT_EQ(createWordAt(r, 40), 0u);    // element 0's slice
    EXPECT_EQ(createWordAt(r, 48), 2u);    // element 2's
    EXPECT_EQ(createWordAt(r, 232), 1u);   // element 1's
    EXPECT_EQ(createWordAt(r, 240), 3u);   // element 3's
    EXPECT_EQ(createWordAt(r, 44), 128u);  // starting sector
    // The adapter built a stripe over two mirrors the host does not see.
    EXPECT_EQ(containerDoc(0)["type"], "raid10");
    // The hidden mirror 63 names container 0 as its parent, and mirror 62 holds disk 3 as its
    // second member.
    EXPECT_EQ(containerDoc(63)["parent"], 0);
    EXPECT_EQ(containerDoc(62)["members"][1]["disk"], 3);

    // A volume of 1,000 and 3,000 sectors.
    from = uboemu::requestCount();
    ORV_FREE_SPACE two[] = {element(4, 1000), element(5, 3000)};
    CT_CreateNewContainer(c, 1, kCreateVolume, two, 2, 0, false);
    r = recordSent(from);
    // A volume's size is the sum of its elements: 1000 + 3000 = 4000 sectors.
    EXPECT_EQ(createWordAt(r, 8), 4000u);
    EXPECT_EQ(createWordAt(r, 28), 2u);
    // Element 4's target and size sit at 36 and 44, element 5's at 48 and 56, twelve bytes apart.
    EXPECT_EQ(createWordAt(r, 36), 4u);
    EXPECT_EQ(createWordAt(r, 44), 1000u);
    EXPECT_EQ(createWordAt(r, 48), 5u);
    EXPECT_EQ(createWordAt(r, 56), 3000u);

    // RAID-5 without initialisation: the init field and the usable size.
    from = uboemu::requestCount();
    std::vector<ORV_FREE_SPACE> three = {element(6, 2048), element(7, 2048), element(8, 2048)};
    // Three 2048-sector elements keep (3 − 1) × 2048 = 4096 usable sectors. The last argument true
    // puts kNoInit into the field at offset 16.
    CT_CreateNewContainer(c, 2, kCreateRaid5, three.data(), 3, 0, true);
    r = recordSent(from);
    EXPECT_EQ(createWordAt(r, 8), 4096u);
    EXPECT_EQ(createWordAt(r, 16), kNoInit);
    EXPECT_EQ(createWordAt(r, 36), 3u);
    uint8_t info[kContainerInfoBytes];
    uint32_t kind = 0;
    // A return of 1 means the container was found, and the kind it reports for this RAID-5 is 4.
    ASSERT_EQ(CT_GetContainerInfo(c, 2, info, &kind), 1u);
    EXPECT_EQ(kind, 4u);
    EXPECT_EQ(CT_GetContainerSizeBytes(c, 2), 4096u * 512);
}

TEST_F(CtCreateTest, ElementRulesComeFirst) {
    // Each bad count or kind must be thrown before any command goes out, leaving the emulator's
    // configuration unchanged.
    struct Case {
        uint32_t kind;
        int count;
        ORV_STATUS expected;
    } cases[] = {
        {kCreateMirror, 3, ORV_STS_MIRROR_NEEDS_TWO},
        {kCreateRaid10, 3, ORV_STS_RAID10_NEEDS_PAIRS},
        {kCreateVolumeOfMirrors, 5, ORV_STS_MIRROR_VOLUME_NEEDS_PAIRS},
        {kCreateRaid50, 8, ORV_STS_RAID50_GROUPS},       // no groups of 3, 5 or 9
        {kCreateRaid50, 3, ORV_STS_RAID50_GROUPS},       // a single group
        {kCreateVolume, 33, ORV_STS_TOO_MANY_ELEMENTS},  // more than the record holds
        {5, 2, 22},
    };
    ORVAPI_CONTEXT& c = openRw(emptyDisks());
    for (const Case& k : cases) {
        // In the 33-element case the targets past 11 name no opened disk, yet the count refusal is
        // still the status expected.
        std::vector<ORV_FREE_SPACE> v = elements(k.count);
        uint64_t from = uboemu::requestCount();
        std::string before = configuration();
        EXPECT_EQ(thrown([&] { CT_CreateNewContainer(c, 0, k.kind, v.data(), k.count, 0, false); }),
                  k.expected)
            << k.kind << "/" << k.count;
        // An empty list of codes shows the refusal came before any command, and the unchanged
        // configuration shows nothing was half built.
        EXPECT_TRUE(codesSince(from).empty()) << "nothing sent for " << k.kind;
        EXPECT_EQ(configuration(), before);
    }
}

TEST_F(CtCreateTest, Raid50Groups) {
    ORVAPI_CONTEXT& c = openRw(emptyDisks());
    // Ten elements make two groups of five.
    uint64_t from = uboemu::requestCount();
    std::vector<ORV_FREE_SPACE> ten = elements(10);
    // No group size is given here, so ten elements form two groups of five.
    CT_CreateNewContainer(c, 4, kCreateRaid50, ten.data(), 10, 0, false);
    std::vector<uint8_t> r = recordSent(from);
    EXPECT_EQ(createWordAt(r, 0), 14u);
    EXPECT_EQ(createWordAt(r, 24), 4u * 2 * 2048);  // (5 - 1) x 2 groups x 2048
    EXPECT_EQ(createWordAt(r, 28), 128u);
    // Offset 32 holds the number of groups in its low 16 bits and the group size in its high 16.
    EXPECT_EQ(createWordAt(r, 32) & 0xFFFF, 2u);
    EXPECT_EQ(createWordAt(r, 32) >> 16, 5u);
    EXPECT_EQ(containerDoc(4)["type"], "raid50");
    // The hidden group container 63 holds the five members of one group.
    EXPECT_EQ(containerDoc(63)["members"].size(), 5u);

    // The caller's group size and chunk.
    ORVAPI_CONTEXT& d = openRw(emptyDisks());
    std::vector<ORV_FREE_SPACE> nine = elements(9);
    from = uboemu::requestCount();
    // Group size 3 over nine elements gives three groups. The 32768-byte chunk is 64 sectors at
    // offset 28, where chunk 0 above gave 128.
    CT_CreateNewRaid50Container({&d, 1, 3, nine.data(), 9, 32768, false});
    r = recordSent(from);
    EXPECT_EQ(createWordAt(r, 28), 64u);
    EXPECT_EQ(createWordAt(r, 32), 3u | 3u << 16);
    // Nine elements cannot be split into groups of four, so this is refused.
    EXPECT_EQ(thrown([&] {
                  CT_CreateNewRaid50Container({&d, 2, 4, nine.data(), 9, 0, false});
              }),
              ORV_STS_RAID50_GROUPS);
}

TEST_F(CtCreateTest, OlderAdaptersGetTheOlderRecord) {
    // The adapter refuses command 179: the older record goes out as 124.
    ORVAPI_CONTEXT& c = openRw(emptyDisks() + R"(, "info": {"old_create": 1})");
    std::vector<ORV_FREE_SPACE> two = elements(2);
    uint64_t from = uboemu::requestCount();
    CT_CreateNewContainer(c, 3, kCreateMirror, two.data(), 2, 0, false);
    // The older record must equal the newer one in its first 48 bytes and be zero from there on.
    std::vector<uint8_t> neu = recordSent(from), old = recordSent(from, CT_CREATE_CONTAINER_OLD);
    ASSERT_EQ(old.size(), kCreationRecordBytes);
    EXPECT_EQ(std::memcmp(old.data(), neu.data(), 48), 0);
    for (size_t i = 48; i < kCreationRecordBytes; ++i) ASSERT_EQ(old[i], 0) << i;
    EXPECT_EQ(containerDoc(3)["type"], "mirror");
    // A place the adapter cannot give is refused and changes nothing.
    std::string before = configuration();
    // Targets 0 and 1 at sector 128 already belong to mirror 3, so the adapter cannot give that
    // place.
    ORV_FREE_SPACE taken[] = {element(0, 2048), element(1, 2048)};
    EXPECT_EQ(thrown([&] { CT_CreateNewContainer(c, 5, kCreateMirror, taken, 2, 0, false); }),
              ORV_STS_CREATE_FAILED);
    EXPECT_EQ(configuration(), before);

    // Any other failure of 179 ends the creation without a second command.
    ORVAPI_CONTEXT& d =
        openRw(emptyDisks() + R"(, "faults": [{"type": "reply", "code": 179, "echo": 5}])");
    from = uboemu::requestCount();
    EXPECT_EQ(thrown([&] { CT_CreateNewContainer(d, 3, kCreateMirror, two.data(), 2, 0, false); }),
              ORV_STS_CREATE_FAILED);
    // Here the failed 179 is not followed by a 124, so the creation ends after the one command.
    EXPECT_EQ(countOf(codesSince(from), CT_CREATE_CONTAINER_OLD), 0u);

    // Reply 37 to the older command counts as built.
    ORVAPI_CONTEXT& e = openRw(emptyDisks() + R"(, "info": {"old_create": 1},
        "faults": [{"type": "reply", "code": 124, "reply": 37}])");
    // thrown gives ORV_STS_OK when nothing is thrown, so reply 37 to the older command lets the
    // creation complete.
    EXPECT_EQ(thrown([&] { CT_CreateNewContainer(e, 4, kCreateStripe, two.data(), 2, 0, false); }),
              ORV_STS_OK);
}

TEST_F(CtCreateTest, StampAndSectors) {
    ORVAPI_CONTEXT& c = openRw(emptyDisks(1));
    // The host time is set by placing a host object in front of the existing scenario text, whose
    // first character is its opening brace.
    uboemu::loadScenarioText(R"({"host": {"time": 1204553109},)" +
                             uboemu::scenarioText().substr(1));
    uint8_t stamp[kCreationStampBytes] = {};
    CT_BuildCreationInfo(c, stamp);
    EXPECT_EQ(stamp[0], 1);
    EXPECT_EQ(stamp[2], 2);
    EXPECT_EQ(stamp[3], 108);
    uint32_t when;
    std::memcpy(&when, stamp + 4, 4);
    // The time word is checked as fields packed at bits 0, 4, 10, 16 and 22, all taken from the
    // fixed host time.
    EXPECT_EQ(when, 3u | 3u << 4 | 14u << 10 | 5u << 16 | 9u << 22);
    uint32_t serial;
    std::memcpy(&serial, stamp + 8, 4);
    // The serial only has to be non-zero; its exact value is not fixed.
    EXPECT_NE(serial, 0u);

    // One MiB / 512 = 2048 sectors. Both large cases match the sector count cut to its low 32
    // bits: UINT64_MAX / 512 leaves every low bit set, and 2^41 / 512 = 2^32 leaves none.
    EXPECT_EQ(ByteCountToSectors(kMiB), 2048u);
    EXPECT_EQ(ByteCountToSectors(UINT64_MAX), UINT32_MAX);
    EXPECT_EQ(ByteCountToSectors(uint64_t{1} << 41), 0u);
}

TEST_F(CtCreateTest, ContainerNumbers) {
    ORVAPI_CONTEXT& c = openRw(emptyDisks(2) + R"(, "missing_disks": [{"bus": 0, "target": 9}],
        "containers": [{"number": 23, "type": "volume", "members": [{"disk": 0, "size": 2048}]},
                       {"number": 4, "type": "mirror", "members": [{"disk": 1, "size": 2048},
                                                                  {"missing_disk": 0, "size": 2048}]}])");
    c.generalInformation.highestContainer = 23;
    // With containers 4 and 23 in use, true gives 22, just below 23, and false gives 0, the lowest
    // free number.
    EXPECT_EQ(CT_AllocateContainerNumber(c, true, false), 22u);
    EXPECT_EQ(CT_AllocateContainerNumber(c, false, false), 0u);
    EXPECT_EQ(CT_IsContainerNumberInUse(c, 23, false), 1u);
    EXPECT_EQ(CT_IsContainerNumberInUse(c, 5, false), 0u);

    ORVAPI_CONTEXT& full = openRw(emptyDisks(1) + R"(, "containers": [
        {"number": 0, "type": "volume", "members": [{"disk": 0, "size": 2048}]}])");
    full.generalInformation.highestContainer = 0;
    // With container 0 in use and highestContainer at 0, no number is left, so the call throws.
    EXPECT_EQ(thrown([&] { CT_AllocateContainerNumber(full, false, false); }),
              ORV_STS_NO_FREE_CONTAINER);
}

TEST_F(CtCreateTest, FirstLeafPartitionAndBrokenMirrors) {
    ORVAPI_CONTEXT& c = openRw(emptyDisks(4) + R"(, "containers": [
        {"number": 0, "type": "raid10"},
        {"number": 40, "type": "mirror", "parent": 0, "members": [{"disk": 0, "size": 2048}, {"disk": 1, "size": 2048}]},
        {"number": 41, "type": "mirror", "parent": 0, "members": [{"disk": 2, "size": 2048}, {"disk": 3, "size": 2048}]}])");
    uint8_t r[kPartitionEntryBytes];
    EXPECT_EQ(CT_GetFirstLeafPartition(c, 0, false, r, false), ORV_STS_OK);
    // The low 16 bits at offset 52 of the partition entry carry the owning container's number.
    EXPECT_EQ(createWordAt(std::vector<uint8_t>(r, r + sizeof r), 52) & 0xFFFF,
              40u);  // mirror 40's
    EXPECT_EQ(CT_GetFirstLeafPartition(c, 0, true, r, true), ORV_STS_CONTAINER_IS_MULTILEVEL);
    // The last argument true makes a failure come back as a return value, while false below throws
    // the same status.
    EXPECT_EQ(CT_GetFirstLeafPartition(c, 9, false, r, true), ORV_STS_CONTAINER_NOT_FOUND);
    EXPECT_EQ(thrown([&] { CT_GetFirstLeafPartition(c, 9, false, r, false); }),
              ORV_STS_CONTAINER_NOT_FOUND);
    uint32_t a = 0, b = 0;
    // Both of mirror 40's members are present, so it is not a broken pair.
    EXPECT_EQ(thrown([&] { CT_GetBrokenMirrorPair(c, 40, &a, &b); }), ORV_STS_MIRROR_NOT_BROKEN);
}

TEST_F(CtCreateTest, ElementsInOneDiskSet) {
    ORVAPI_CONTEXT& c = openRw(R"("disk_sets": [{"label": "a"}, {"label": "b"}], "disks": [
        {"bus": 0, "target": 0, "disk_set": 0}, {"bus": 0, "target": 1, "disk_set": 0},
        {"bus": 0, "target": 2, "disk_set": 1}, {"bus": 0, "target": 3}, {"bus": 0, "target": 4}])");
    // An empty list passes, and so do disks 3 and 4 without a disk set. Mixing set 0 with set 1,
    // or with a disk that has no set, is refused.
    struct Case {
        std::vector<uint8_t> targets;
        ORV_STATUS expected;
    } cases[] = {
        {{}, ORV_STS_OK},
        {{0, 1}, ORV_STS_OK},
        {{3, 4}, ORV_STS_OK},
        {{0, 2}, ORV_STS_DISK_SETS_SPANNED},
        {{0, 3}, ORV_STS_DISK_SETS_SPANNED},
    };
    for (const Case& k : cases) {
        std::vector<ORV_FREE_SPACE> v;
        for (uint8_t t : k.targets) v.push_back(element(t, 2048));
        EXPECT_EQ(CT_CheckDevicesInOneDiskSet(c, static_cast<uint32_t>(v.size()), v.data()),
                  k.expected);
    }
}

TEST_F(CtCreateTest, ContainersOfContainers) {
    ORVAPI_CONTEXT& c = openRw(emptyDisks(3) + R"(, "containers": [
        {"number": 30, "type": "volume", "members": [{"disk": 0, "size": 2048}]},
        {"number": 31, "type": "volume", "members": [{"disk": 1, "size": 2048}]}])");
    const uint32_t members[] = {30, 31};
    uint32_t word = 2;
    // word goes in as 2, the number the new container then carries, and comes back as 7.
    CT_CreateSecondaryContainer(c, &word, kCreateVolume, members, 2, 0);
    EXPECT_EQ(word, 7u);
    EXPECT_EQ(containerDoc(30)["parent"], 2);
    // The volume spans two 2048-sector members, so its size is 4096 sectors.
    EXPECT_EQ(CT_GetContainerSizeBytes(c, 2), 4096u * 512);

    std::string before = configuration();
    uint64_t from = uboemu::requestCount();
    word = 3;
    EXPECT_EQ(thrown([&] { CT_CreateSecondaryContainer(c, &word, 4, members, 2, 0); }),
              ORV_STS_SECONDARY_CREATE_FAILED);
    // Kind 4 is refused before any stripe-set command is sent.
    EXPECT_EQ(countOf(codesSince(from), CT_CREATE_STRIPE_SET), 0u);
    // 49 members are more than the call accepts, so they are refused as too many.
    std::vector<uint32_t> many(49, 30);
    EXPECT_EQ(
        thrown([&] { CT_CreateSecondaryContainer(c, &word, kCreateStripe, many.data(), 49, 0); }),
        ORV_STS_TOO_MANY_ELEMENTS);
    // Members already in a set are refused by the adapter.
    EXPECT_EQ(thrown([&] { CT_CreateSecondaryContainer(c, &word, kCreateStripe, members, 2, 0); }),
              ORV_STS_SECONDARY_CREATE_FAILED);
    // None of the three refusals changed the configuration.
    EXPECT_EQ(configuration(), before);
}

}  // namespace
