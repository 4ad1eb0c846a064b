// Drovan adapters through the storage API: enumeration, open and close with
// the library's lifetime, the general information, and the translations
// between the object library's codes and the API's.
#include <gtest/gtest.h>

#include <cctype>
#include <cwchar>
#include <string>

#include "tests/ubocli/api/drovan/drovan_fixture.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/drovan/drovan_internal.h"
#include "ubocli/drovan/library/quon_logical_drive.h"

namespace {

using namespace ubo;
using ubotest::array;
using ubotest::drovanScenario;
using ubotest::sataChannel;

class DrovanAdapters : public ubotest::DrovanApiTest {};

struct Listed {
    std::vector<ORV_ADAPTER_RECORD> records;
};

// Keeps only kEnumAdapter events, copying each record by value into the list, and returns 1 for
// every event.
uint32_t collectAdapters(uint32_t event, ORV_ADAPTER_RECORD* record, void* data) {
    if (event == kEnumAdapter) static_cast<Listed*>(data)->records.push_back(*record);
    return 1;
}

// Builds a wstring from a fixed wchar_t field so that == compares the text rather than pointers.
std::wstring wide(const wchar_t* w) {
    return std::wstring(w);
}

// Looks for DVN0 among all enumerated adapters and checks its fixed fields. supplementWord equals
// the SATA channel's 4 ports.
TEST_F(DrovanAdapters, TheEnumerationOffersEachDrovanAdapterAsDvnN) {
    Listed listed;
    ASSERT_EQ(OrvEnumAdaptersW(nullptr, nullptr, &listed, collectAdapters), ORV_STS_OK);
    const ORV_ADAPTER_RECORD* dvn = nullptr;
    // If more than one record were named DVN0, the last one would be checked.
    for (const ORV_ADAPTER_RECORD& r : listed.records)
        if (wide(r.deviceName) == L"DVN0") dvn = &r;
    ASSERT_NE(dvn, nullptr);
    EXPECT_EQ(dvn->adapterClass, 22u);
    EXPECT_EQ(dvn->availability, 3u);  // read/write
    EXPECT_EQ(dvn->clustered, 0u);
    EXPECT_EQ(dvn->adapterWords[0], 0u);
    EXPECT_EQ(dvn->adapterWords[1], 0xFAFAF001u);
    EXPECT_EQ(dvn->boardOemId, 2u);
    EXPECT_EQ(dvn->supplementWord, 4u);  // the SATA channel's ports
    EXPECT_FALSE(wide(dvn->modelName).empty());
    EXPECT_EQ(dvn->modelNameEnd, 0u);
    // The library made for the enumeration stays until an open and its
    // close bring the count back to 0.
    EXPECT_TRUE(DrovanLibraryReadyForTest());
}

// With no adapters the enumeration fails and leaves no library behind. Once a one-adapter scenario
// is loaded, index 0 succeeds and index 1, past the single adapter, answers NOT_FOUND.
TEST_F(DrovanAdapters, WithoutADrovanDriverTheEnumerationFindsNoneAndTriesAgainNextTime) {
    load(R"({"drovan": {"adapters": []}})");
    ORV_ADAPTER_RECORD r{};
    EXPECT_EQ(Drovan_EnumAdapters(0, &r), ORV_STS_GENERAL_FAILURE);
    EXPECT_FALSE(DrovanLibraryReadyForTest());
    load(drovanScenario("[" + sataChannel(2) + "]"));
    EXPECT_EQ(Drovan_EnumAdapters(0, &r), ORV_STS_OK);
    EXPECT_EQ(Drovan_EnumAdapters(1, &r), ORV_STS_NOT_FOUND);
    EXPECT_TRUE(DrovanLibraryReadyForTest());
}

// Each open gets its own back-end handle. The library stays while the open count is above 0, goes
// when the last close brings the count to 0, and is built again by the next open.
TEST_F(DrovanAdapters, TheLibraryLivesFromTheFirstOpenToTheLastClose) {
    ORV_HANDLE a = openDvn(), b = openDvn(ORV_ACC_READ_ONLY);
    ASSERT_NE(backend(a), nullptr);
    ASSERT_NE(backend(b), backend(a));
    EXPECT_EQ(DrovanOpenCountForTest(), 2u);
    closeNow(a);
    EXPECT_EQ(DrovanOpenCountForTest(), 1u);
    EXPECT_TRUE(DrovanLibraryReadyForTest());
    closeNow(b);
    EXPECT_EQ(DrovanOpenCountForTest(), 0u);
    EXPECT_FALSE(DrovanLibraryReadyForTest());
    ORV_HANDLE c = openDvn();
    EXPECT_NE(backend(c), nullptr);
    EXPECT_TRUE(DrovanLibraryReadyForTest());
}

// Opening an adapter that does not exist leaves the handle at 0 and the open count at 0, and
// closing a null back end changes nothing.
TEST_F(DrovanAdapters, OpeningAnAdapterThatIsNotThereAnswers3AndLeavesNothingOpen) {
    ORV_HANDLE h = 0;
    EXPECT_EQ(open(L"DVN5", ORV_ACC_READ_WRITE, &h), ORV_STS_NOT_FOUND);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(DrovanOpenCountForTest(), 0u);
    Drovan_CloseAdapter(nullptr);
    EXPECT_EQ(DrovanOpenCountForTest(), 0u);
}

// The number after "DVN" picks the adapter; a number no adapter can have
// (negative, past 32 bits) reaches none instead of wrapping round to one.
TEST_F(DrovanAdapters, OnlyANumberOfAnAdapterReachesIt) {
    // Case and leading zeros do not matter. 4294967296 (2^32), 8589934592 (2^33) and
    // 18446744073709551616 (2^64) would each become 0 if cut to 32 or 64 bits, so each must answer
    // NOT_FOUND instead of opening DVN0.
    struct Row {
        const wchar_t* name;
        ORV_STATUS status;
    } rows[] = {
        {L"dvn0", ORV_STS_OK},
        {L"DVN00", ORV_STS_OK},
        {L"dvn4294967296", ORV_STS_NOT_FOUND},
        {L"DVN-4294967296", ORV_STS_NOT_FOUND},
        {L"dvn8589934592", ORV_STS_NOT_FOUND},
        {L"dvn18446744073709551616", ORV_STS_NOT_FOUND},
    };
    for (const Row& r : rows) {
        ORV_HANDLE h = 0;
        EXPECT_EQ(open(r.name, ORV_ACC_READ_WRITE, &h), r.status)
            << std::string(r.name, r.name + std::wcslen(r.name));
        // Only names that opened are checked further; every one of them must be DVN0.
        if (r.status != ORV_STS_OK) continue;
        ORV_GENERAL_INFO g{};
        OrvGetGeneralInformation(h, &g);
        EXPECT_EQ(g.serialSignature, 0xFAFAF001u);  // DVN0's
        closeNow(h);
    }
    EXPECT_EQ(DrovanOpenCountForTest(), 0u);
}

// The adapter mutex carries the whole adapter part of the name, however
// long the part the parser lets through: a Drovan name is read by its
// number alone, so any length of it opens (a local adapter's name is
// sixteen characters at most).
TEST_F(DrovanAdapters, TheAdapterMutexIsNamedByTheWholeAdapterPart) {
    // Three names: a local one of 16 characters and Drovan ones of 60 and 132.
    for (std::wstring part : {L"ubo0" + std::wstring(12, L'z'), L"DVN0" + std::wstring(56, L'z'),
                              L"DVN0" + std::wstring(128, L'z')}) {
        ORV_HANDLE h = 0;
        ASSERT_EQ(open(part.c_str(), ORV_ACC_READ_ONLY, &h), ORV_STS_OK) << part.size();
        ORVAPI_CONTEXT* c = HandleToContext(h);
        ASSERT_NE(c, nullptr);
        std::string upper(part.begin(), part.end());
        // The expected mutex name is the whole part in capitals after the UboWrapperMutex prefix.
        // The part is plain ASCII, so narrowing each wide character to char keeps it intact.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(c->adapterMutex->name(), "UboWrapperMutex" + upper) << part.size();
        closeNow(h);
    }
}

// A Drovan adapter reports type 22, one bus of 15 devices, serial number 0 with the DVN0
// signature, no slot, and chunk sizes from 0x4000 to 65536.
TEST_F(DrovanAdapters, TheGeneralInformationDescribesOneBusOf15DevicesAndAGenuineSerial) {
    ORV_HANDLE h = openDvn();
    ORV_GENERAL_INFO g{};
    OrvGetGeneralInformation(h, &g);
    EXPECT_EQ(g.adapterType, 22u);
    EXPECT_EQ(g.cpuKind, 11u);  // no processor, speed or memory lines
    EXPECT_EQ(g.busCount, 1u);
    EXPECT_EQ(g.devicesPerBus, 15u);
    EXPECT_EQ(g.serialNumber, 0u);
    EXPECT_EQ(g.serialSignature, 0xFAFAF001u);
    EXPECT_EQ(g.oemCode, 3u);
    EXPECT_EQ(g.physicalSlot, -1);
    EXPECT_EQ(g.supplementWord, 4u);
    // Only bit 0x200 of the feature flags is required to be set; the other bits are not checked.
    EXPECT_EQ(g.featureFlags & 0x200u, 0x200u);
    EXPECT_EQ(g.minChunkSize, 0x4000u);
    EXPECT_EQ(g.maxChunkSize, 65536u);
    EXPECT_EQ(wide(g.deviceName), L"DVN0");
    EXPECT_FALSE(wide(g.modelName).empty());
}

// Only with rc -2 does the API code change the result: -2 gives 7 with api 0, 578 with api 1 and
// 58 with api 22 or -1. The other rc rows use api 0, and -5, -8, -9 and -17 all give 6.
TEST(DrovanTranslation, ReturnStructuresBecomeStatuses) {
    struct Row {
        int32_t rc, api;
        ORV_STATUS status;
    } rows[] = {{0, 0, 1},     {-1, 0, 31}, {-2, 0, 7},   {-2, 1, 578}, {-2, 7, 496},
                {-2, 10, 145}, {-2, 21, 7}, {-2, 22, 58}, {-2, -1, 58}, {-3, 0, 91},
                {-4, 0, 58},   {-5, 0, 6},  {-8, 0, 6},   {-9, 0, 6},   {-17, 0, 6}};
    for (const Row& r : rows) {
        drovan::ReturnStructure s(r.rc);
        s.SetAPIReturnCode(r.api);
        EXPECT_EQ(DrovanTranslateReturn(s), r.status) << r.rc << "/" << r.api;
    }
}

TEST(DrovanTranslation, SizesPrioritiesAndFunctionCodes) {
    // 8 maps to 8 and 128 to 128, and 16384 and 65536 map to 16 and 64. 12, 4096 and 0 all map to
    // 1.
    for (auto [chunk, stripe] : std::vector<std::pair<uint32_t, int32_t>>{
             {8, 8}, {16384, 16}, {65536, 64}, {128, 128}, {12, 1}, {4096, 1}, {0, 1}})
        EXPECT_EQ(DrovanStripeSize(chunk), stripe) << chunk;
    // Delays below 50 give priority 2, 50 to 99 give 1, and 100 gives 0. Going back, each priority
    // gives the lowest delay of its band: 2 to 0, 1 to 50 and 0 to 100.
    for (auto [delay, priority] :
         std::vector<std::pair<uint32_t, int32_t>>{{0, 2}, {49, 2}, {50, 1}, {99, 1}, {100, 0}})
        EXPECT_EQ(DrovanPriorityOfDelay(delay), priority) << delay;
    EXPECT_EQ(DrovanDelayOfPriority(1), 50u);
    EXPECT_EQ(DrovanDelayOfPriority(2), 0u);
    EXPECT_EQ(DrovanDelayOfPriority(0), 100u);
    EXPECT_EQ(DrovanRaidLevel(2), 0);
    EXPECT_EQ(DrovanRaidLevel(3), 15);
    EXPECT_EQ(DrovanRaidLevel(29), 1);
    EXPECT_EQ(DrovanRaidLevel(1), -1);  // a mirror built by scrubbing has no Drovan form
    // The task code depends on both arguments: 4 with 1 gives 7, 4 with 5 gives 20, 6 with 1 gives
    // 17, and 8 with 1 gives 0.
    EXPECT_EQ(DrovanTaskFunctionCode(4, 1), 7u);
    EXPECT_EQ(DrovanTaskFunctionCode(4, 5), 20u);
    EXPECT_EQ(DrovanTaskFunctionCode(6, 1), 17u);
    EXPECT_EQ(DrovanTaskFunctionCode(8, 1), 0u);
    EXPECT_EQ(DrovanListFunctionCode(6), 17u);
    EXPECT_EQ(DrovanDeviceKind(11), 2u);
    EXPECT_EQ(DrovanDeviceKind(9), 0u);
    EXPECT_EQ(DrovanDeviceKind(0), 1u);
}

// A volume's key is 0xFF0000 plus the path's third byte times 256 plus its fourth, so bytes 2 and
// 5 give 0xFF0205.
TEST(DrovanTranslation, AVolumeIsKeyedByItsPlaceOnTheController) {
    drovan::DevicePath path{0x00, 0x01, 0x02, 0x05};
    drovan::QuonBasicLogicalDrive volume(nullptr, 0, 2, 15, 10, 0, false, 0, false, false, path,
                                         false, 0, 0, 0, 0);
    EXPECT_EQ(DrovanDriveKey(&volume), 0xFF0000u + 2 * 256 + 5);
    drovan::QuonBasicLogicalDrive shortPath(nullptr, 0, 2, 15, 10, 0, false, 0, false, false,
                                            drovan::DevicePath{0x00, 0x01, 0x02}, false, 0, 0, 0,
                                            0);
    // A path of only three bytes gives key 0.
    EXPECT_EQ(DrovanDriveKey(&shortPath), 0u);
    drovan::QuonBasicLogicalDrive mirror(nullptr, 0, 2, 1, 10, 0, false, 0, false, false, path,
                                         false, 4097, 0, 0, 0);
    // The mirror, built with 1 where the volume has 15 and with 4097 further on, is keyed by 4097
    // and not by its path.
    EXPECT_EQ(DrovanDriveKey(&mirror), 4097u);
}

TEST_F(DrovanAdapters, ContainerNumbersSurviveRebuildsAndNewDrivesTakeTheLowestFreeNumber) {
    load(drovanScenario("[" + sataChannel(6) + "]", "[" + array("raid1", 11, {0, 1}) + ", " +
                                                        array("raid1", 22, {2, 3}) + ", " +
                                                        array("raid0", 33, {4, 5}) + "]"));
    ORV_HANDLE h = openDvn();
    DROVAN_HANDLE* d = backend(h);
    ASSERT_NE(d, nullptr);
    // The three arrays take container numbers 0, 1 and 2 in scenario order, each slot holding the
    // array's unique id.
    EXPECT_EQ(d->containerMap[0], 11u);
    EXPECT_EQ(d->containerMap[1], 22u);
    EXPECT_EQ(d->containerMap[2], 33u);
    {
        // The map is edited and rebuilt under DrovanLock, the same lock the fixture takes to read
        // the event thread's state.
        DrovanLock lock;
        // Slots 0 and 2 taken, the drive of 22 not yet known: it gets 1.
        d->containerMap[1] = 0;
        DrovanRebuildContainerMap(*d, DrovanFindAdapter(*d));
        EXPECT_EQ(d->containerMap[1], 22u);
        // A vanished drive frees its number until the next new drive.
        d->containerMap[0] = 99;
        d->containerMap[3] = 11;
        DrovanRebuildContainerMap(*d, DrovanFindAdapter(*d));
        EXPECT_EQ(d->containerMap[0], 0u);
        EXPECT_EQ(d->containerMap[3], 11u);
        // After the rebuilds, uid 33 is still found at slot 2.
        EXPECT_EQ(DrovanNumberOfUid(*d, 33), 2);
    }
}

}  // namespace
