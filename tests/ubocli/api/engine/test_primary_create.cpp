// Creating primary containers against the emulated adapter: the number
// each creation type takes, what a created container carries, and the
// refusals, each of which leaves the configuration as it was.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/engine/container_operation.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/api/engine/primary_create.h"
#include "ubocli/os/os_seam.h"

namespace {

using namespace ubo;
using ubotest::procScsi;

// `n` empty disks of one set on bus 0, then `more` (a JSON tail).
std::string emptySetDisks(int n, const std::string& more = "") {
    // more is appended verbatim, so it must begin with its own comma.
    return ubotest::disksOfOneSet(n) + more;
}

// One element of 2,048 sectors at the start of each of the disks.
std::vector<ORV_FREE_SPACE> elementsOn(std::vector<uint8_t> targets, uint64_t start = 128) {
    // Each element sets only a target, leaving bus 0 by zero-fill. Start and size are taken in
    // sectors and converted to bytes, with a fixed 2048-sector size.
    std::vector<ORV_FREE_SPACE> v;
    for (uint8_t t : targets) {
        ORV_FREE_SPACE e{};
        e.device.target = t;
        e.start = start * 512;
        e.size = 2048 * 512;
        v.push_back(e);
    }
    return v;
}

class PrimaryCreateTest : public ubotest::LifecycleTest {
  protected:
    // Raises the partition limit to 32 so ordinary creations are not refused by it; tests lower it
    // where they want that limit.
    ORVAPI_CONTEXT& adapter(const std::string& body) {
        ORVAPI_CONTEXT& c = openRw(body);
        c.generalInformation.maxPartitions = 32;
        return c;
    }
    // Forwards the element vector as a count and pointer. When the caller wants no id, a local one
    // receives the result.
    static ORV_STATUS create(ORVAPI_CONTEXT& c, uint32_t type, std::vector<ORV_FREE_SPACE> e,
                             ORV_CONTAINER_ID* id = nullptr, const char* label = nullptr,
                             uint32_t chunk = 0, const ORV_CACHE_PARAMS* cache = nullptr) {
        ORV_CONTAINER_ID ignored{};
        return OrvCreatePrimaryContainer(c.handle, id ? id : &ignored, type, label,
                                         static_cast<uint32_t>(e.size()), e.data(), chunk, cache);
    }
    // Reads the emulated adapter's task list as job@container strings, using an empty job or
    // container -1 where a task lacks the field. Tests can then compare the operations started as
    // one vector.
    static std::vector<std::string> jobs() {
        std::vector<std::string> out;
        for (const ubotest::Json& t : adapterDoc().value("tasks", ubotest::Json::array()))
            out.push_back(t.value("job", "") + "@" + std::to_string(t.value("container", -1)));
        return out;
    }
};

using ubotest::thrown;

// For each refusal, the test captures the configuration and the request counter first. It then
// checks the status, that no CT_CREATE_CONTAINER request went out, and that the configuration text
// is unchanged.
TEST_F(PrimaryCreateTest, RefusalsSendNoCreationAndChangeNothing) {
    // Disk 0 belongs to set a and disk 1 to set b, so any two-element creation spans both sets.
    const std::string twoSets = R"("disk_sets": [{"label": "a"}, {"label": "b"}], "disks": [
        {"bus": 0, "target": 0, "capacity": 100128, "disk_set": 0},
        {"bus": 0, "target": 1, "capacity": 100128, "disk_set": 1}])";
    // These faults change what the adapter answers to request code 2: 255 in one case, 250 in the
    // other.
    const std::string nearlyFull = R"(, "faults": [{"type": "reply", "code": 2, "reply": 255}])";
    const std::string room = R"(, "faults": [{"type": "reply", "code": 2, "reply": 250}])";
    struct Case {
        const char* what;
        std::string adapter;
        uint32_t type;
        std::vector<ORV_FREE_SPACE> elements;
        uint32_t chunk;
        ORV_STATUS expected;
    } cases[] = {
        {"RAID-5 of two", emptySetDisks(3), 4, elementsOn({0, 1}), 0, ORV_STS_RAID5_NEEDS_THREE},
        {"RAID-5 of two, uninitialised", emptySetDisks(3), 30, elementsOn({0, 1}), 0,
         ORV_STS_RAID5_NEEDS_THREE},
        {"type 5", emptySetDisks(3), 5, elementsOn({0, 1}), 0, ORV_STS_BAD_CREATION_TYPE},
        {"mirror of three", emptySetDisks(3), 1, elementsOn({0, 1, 2}), 0,
         ORV_STS_MIRROR_NEEDS_TWO},
        {"two disk sets", twoSets, 2, elementsOn({0, 1}), 0, ORV_STS_DISK_SETS_SPANNED},
        {"a chunk the adapter cannot use", emptySetDisks(3), 2, elementsOn({0, 1}), 12345,
         ORV_STS_BAD_CHUNK_SIZE},
        {"more elements than a container holds", emptySetDisks(3), 3,
         elementsOn({0, 1, 2, 0, 1}, 4096), 0, ORV_STS_TOO_MANY_ELEMENTS},
        // The adapter's partition limit, not the count of numbers the host sees.
        {"past the partition limit", emptySetDisks(3, nearlyFull), 2, elementsOn({0, 1}), 0,
         ORV_STS_TOO_MANY_PARTITIONS},
        {"space that is not free", emptySetDisks(3), 2, elementsOn({0, 1}, 64), 0, 147},
    };
    for (Case& k : cases) {
        ORVAPI_CONTEXT& c = adapter(k.adapter);
        // The limit is lowered to 4 for every refusal case.
        c.generalInformation.maxPartitions = 4;
        const std::string before = configuration();
        const uint64_t from = uboemu::requestCount();
        // The space case starts at sector 64 rather than the 128 used elsewhere, and the engine
        // answers it with status 147 before sending anything.
        EXPECT_EQ(create(c, k.type, k.elements, nullptr, nullptr, k.chunk), k.expected) << k.what;
        EXPECT_EQ(countOf(codesSince(from), CT_CREATE_CONTAINER), 0u) << k.what;
        EXPECT_EQ(configuration(), before) << k.what;
    }
    // 250 partitions leave room for two more.
    ORVAPI_CONTEXT& c = adapter(emptySetDisks(3, room));
    EXPECT_EQ(create(c, 2, elementsOn({0, 1})), ORV_STS_OK);
}

TEST_F(PrimaryCreateTest, TheTypeChoosesWhereTheNumberIsSearched) {
    // Every number from 0 to 23 but 0 and 20 is taken.
    std::string taken = R"(, "containers": [)";
    // Takes numbers 1 to 23 except 20, each a 128-sector volume on disk 3, 4 or 5 in turn, leaving
    // disks 0 to 2 empty for the new container.
    for (int n = 1, i = 0; n <= 23; ++n) {
        if (n == 20) continue;
        taken += std::string(i ? ", " : "") + R"({"number": )" + std::to_string(n) +
                 R"(, "type": "volume", "members": [{"disk": )" + std::to_string(3 + i % 3) +
                 R"(, "size": 128}]})";
        ++i;
    }
    taken += "]";
    // Each type gets a fresh adapter with highestContainer 23. Types 7 and 28 take 20, the one gap
    // below it, while types 4 and 1 take 0.
    for (uint32_t type : {7u, 28u, 4u, 1u}) {
        ORVAPI_CONTEXT& c = adapter(emptySetDisks(6, taken));
        c.generalInformation.highestContainer = 23;
        ORV_CONTAINER_ID id{};
        // Types 28 and 1 get two elements, the others three.
        const bool mirror = type == 28 || type == 1;
        ASSERT_EQ(
            create(c, type,
                   elementsOn(mirror ? std::vector<uint8_t>{0, 1} : std::vector<uint8_t>{0, 1, 2}),
                   &id),
            ORV_STS_OK)
            << type;
        EXPECT_EQ(id.number, type == 7 || type == 28 ? 20u : 0u) << type;
        EXPECT_EQ(id.ownerAdapterId, kAdapterId);
    }
}

TEST_F(PrimaryCreateTest, ACreatedContainerIsNamedShownAndScrubbed) {
    ORVAPI_CONTEXT& c = adapter(emptySetDisks(3));
    // The label fills all 16 bytes, padded with trailing spaces and no terminator, and the stored
    // label keeps the padding.
    const char label[16] = {'D', 'A', 'T', 'A', ' ', ' ', ' ', ' ',
                            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    ORV_CONTAINER_ID id{};
    // Zero cache words are passed so the test can show that they send no cache request.
    const ORV_CACHE_PARAMS untouched{0, 0};
    const uint64_t from = uboemu::requestCount();
    // Type 4 on three disks is stored as raid5, takes number 0, is announced to the host with an
    // add-single-device line, and starts a raid5 scrub.
    ASSERT_EQ(create(c, 4, elementsOn({0, 1, 2}), &id, label, 0, &untouched), ORV_STS_OK);
    EXPECT_EQ(id.number, 0u);
    ubotest::Json k = containerDoc(0);
    EXPECT_EQ(k["type"], "raid5");
    EXPECT_EQ(k["label"], "DATA            ");
    EXPECT_EQ(procScsi(), "Attached devices:\nscsi add-single-device 0 0 0 0\n");
    EXPECT_EQ(jobs(), std::vector<std::string>{"raid5_scrub@0"});
    // Cache words of 0 leave the settings alone.
    EXPECT_EQ(countOf(codesSince(from), CT_CACHE_SET), 0u);

    // Every scrub type starts its scrub on the new container.
    const struct {
        uint32_t type;
        std::vector<uint8_t> disks;
        const char* job;
    } scrubbed[] = {{1, {0, 1}, "mirror_scrub@0"},
                    {13, {0, 1, 2, 3}, "mirror_scrub@0"},
                    {15, {0, 1, 2, 3}, "mirror_scrub@0"},
                    {26, {0, 1, 2, 3, 4, 5}, "raid5_scrub@0"}};
    // Each scrub type runs on a fresh six-disk adapter, so jobs() lists only its own scrub.
    for (const auto& k : scrubbed) {
        ORVAPI_CONTEXT& e = adapter(emptySetDisks(6));
        ASSERT_EQ(create(e, k.type, elementsOn(k.disks)), ORV_STS_OK) << k.type;
        EXPECT_EQ(jobs(), std::vector<std::string>{k.job}) << k.type;
        EXPECT_EQ(procScsi(), "Attached devices:\nscsi add-single-device 0 0 0 0\n") << k.type;
    }

    // The types without an operation after creation start none, and the
    // container numbers the host cannot see are not shown to it.
    ORVAPI_CONTEXT& d = adapter(emptySetDisks(3));
    // Zeroing containerCountWord is what keeps the new container out of the host's attach list
    // below.
    d.generalInformation.containerCountWord = 0;
    ASSERT_EQ(create(d, 30, elementsOn({0, 1, 2})), ORV_STS_OK);
    EXPECT_TRUE(jobs().empty());
    EXPECT_EQ(procScsi(), "Attached devices:\n");
}

TEST_F(PrimaryCreateTest, ClearTypesClearTheNewContainer) {
    ORVAPI_CONTEXT& c = adapter(emptySetDisks(3));
    const uint64_t from = uboemu::requestCount();
    ASSERT_EQ(create(c, 8, elementsOn({0, 1, 2})), ORV_STS_OK);
    std::vector<uint32_t> clears;
    // Only FIB requests whose words at 32 and 36 hold 2 and CT_ZERO_CONTAINER_SPACE are kept; the
    // word at 44 of each is collected in order.
    for (const uboemu::RecordedRequest& r : uboemu::requestsSince(from))
        if (r.code == uboemu::kSendFib && word(r.record, 32) == 2 &&
            word(r.record, 36) == CT_ZERO_CONTAINER_SPACE)
            clears.push_back(word(r.record, 44));
    // The start wiped, then the whole container.
    EXPECT_EQ(clears, (std::vector<uint32_t>{64, 0xFFFFFFFF}));

    // A host that announces disks itself: the container is not shown, and
    // is cleared once the host has settled.
    ORVAPI_CONTEXT& d = adapter(emptySetDisks(3));
    // With osType 10, creation waits at least 30000 emulated milliseconds before clearing and adds
    // no attach line.
    d.generalInformation.osType = 10;
    const uint64_t slept = uboemu::sleptMilliseconds();
    ASSERT_EQ(create(d, 8, elementsOn({0, 1, 2})), ORV_STS_OK);
    EXPECT_GE(uboemu::sleptMilliseconds() - slept, 30000u);
    EXPECT_EQ(procScsi(), "Attached devices:\n");
}

TEST_F(PrimaryCreateTest, AFailingCacheSettingIsTheAnswerAndTheContainerStays) {
    // The fault makes the adapter answer request code 111 with 0, and the cache setting asked for
    // by a read word of 1 fails.
    ORVAPI_CONTEXT& c = adapter(emptySetDisks(3, R"(, "faults": [{"type": "reply", "code": 111,
                                                               "reply": 0}])"));
    const ORV_CACHE_PARAMS cache{1, 0};
    ORV_CONTAINER_ID id{};
    // The create call returns the cache failure, yet container 0 stays in the configuration.
    EXPECT_EQ(create(c, 3, elementsOn({0}), &id, nullptr, 0, &cache), ORV_STS_CACHE_SET_FAILED);
    EXPECT_FALSE(containerDoc(0).is_null());
}

TEST_F(PrimaryCreateTest, Raid50GroupsComeFromTheCaller) {
    ORVAPI_CONTEXT& c = adapter(emptySetDisks(6));
    std::vector<ORV_FREE_SPACE> six = elementsOn({0, 1, 2, 3, 4, 5});
    ORV_CONTAINER_ID id{};
    const std::string before = configuration();
    // Type 4 is refused by the RAID-50 call. Four groups over the six elements are refused with
    // ORV_STS_RAID50_GROUPS and leave the configuration unchanged, while three groups of type 32
    // succeed and are stored as raid50.
    EXPECT_EQ(OrvCreateRaid50Container(c.handle, &id, 4, nullptr, 3, 6, six.data(), 0, nullptr),
              ORV_STS_BAD_CREATION_TYPE);
    EXPECT_EQ(OrvCreateRaid50Container(c.handle, &id, 32, nullptr, 4, 6, six.data(), 0, nullptr),
              ORV_STS_RAID50_GROUPS);
    EXPECT_EQ(configuration(), before);
    ASSERT_EQ(OrvCreateRaid50Container(c.handle, &id, 32, nullptr, 3, 6, six.data(), 0, nullptr),
              ORV_STS_OK);
    EXPECT_EQ(containerDoc(id.number)["type"], "raid50");
}

}  // namespace
