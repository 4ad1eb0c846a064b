// The adapter's configuration as its firmware keeps it, derived from the
// scenario's description in the hardware's own terms: the disks (slices),
// the containers over them, the drives the adapter remembers but cannot
// reach, and the disk sets. From it come the controller's partition table,
// each disk's own partition table, the container records and the
// physical-device (PPI) table, byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emu/ubo/scenario.h"

namespace uboemu {

constexpr size_t kPartitionEntryBytes = 196;
constexpr size_t kPpiEntryBytes = 12, kPpiHeaderBytes = 24;
constexpr uint32_t kFirstUsableSector = 128;
constexpr uint32_t kDiskTableSignature = 0x21956;
constexpr uint32_t kDiskTableEntries = 30;         // a freshly written disk table
constexpr uint32_t kHostIdSignature = 0xFAFAF001;  // high word of a genuine host id

using PartitionEntry = std::array<uint8_t, kPartitionEntryBytes>;
constexpr int kMemberContainerRef = -2;

// One row of the container kinds: the scenario's name and the numbers each
// layer uses for it (see the scenario format in README.md).
struct ContainerKind {
    const char* name;
    uint32_t creationType;   // what the library asks for when it creates one
    uint32_t recordKind;     // word 0 of the creation record
    uint32_t partitionType;  // an owner type in a partition entry
    uint32_t infoKind;       // the container-information reply code
    uint32_t apiType;        // the container type of the API records
};
const ContainerKind* containerKind(const std::string& name);

struct Slice {
    uint32_t bus = 0, target = 0, lun = 0;
    uint16_t cookie = 0;
    uint32_t capacity = 0, usable = 0, state = 6;
    bool initialized = true;
    bool flaggedMissing = false;  // the PPI table marks it although it answers
    int diskSet = -1;
};

struct MissingDisk {
    uint32_t bus = 0, target = 0, lun = 0;
    uint16_t cookie = 0;
    bool forgotten = false;  // cleared from the adapter's memory
};

struct Member {
    int slice = -1;    // a disk of the adapter
    int missing = -1;  // or a drive it cannot reach
    uint32_t start = 0, size = 0;
    bool failed = false, zeroed = false, twice = false;
    int committed = -1;  // -1: as the container
    bool inController = true, onDisk = true;
    int64_t diskAge = -1;  // the disk's copy's configuration age (-1: the adapter's)
    uint32_t diskIndex = 0;
    uint32_t flags = 0;      // the partition's state flags (word 84)
    bool attention = false;  // bit 7 of its mirror-state byte
};

struct Container {
    uint32_t number = 0;
    const ContainerKind* kind = nullptr;
    uint32_t uid = 0;
    bool committed = true, locked = false, readOnly = false;
    uint8_t readCache = 0, writeCache = 0;  // the container's cache settings
    uint32_t chunk = 128;
    int parent = -1;             // the container this one is a member of
    bool unreported = false;     // the controller no longer reports it; its partitions stay
    uint32_t mirrorState = 1;    // of a mirror's partitions: 1 normal, 2, 3 merging, 4 broken
    uint32_t mirrorPartner = 0;  // the other half of a broken or merging mirror
    int mirrorPrimary = -1;      // the pair's primary its partitions name (-1: itself)
    uint8_t reconfig[6] = {};    // reconfigured, source, destination, temporary, copy, RAID-5
    uint32_t recordKind = 0;     // the container-information reply code (the kind's, unless given)
    // The creation stamp its partitions carry: the year less 1900 and the
    // packed date word (month, day << 4, hour << 10, minute << 16, second << 22).
    uint8_t createdYear = 105;
    uint32_t createdWhen = 3 | (14u << 4) | (9u << 10);  // March 14th, 9:00
    bool createdGiven = false;
    std::vector<Member> members;
    std::vector<uint32_t> children;  // member containers, in order
    size_t docIndex = 0;
};

struct DiskSet {
    uint64_t stamp = 0, creator = 0, owner = 0, created = 0;
    std::string label;
    uint32_t state = 0, attributes = 0;
    uint32_t sequence = 1;  // raised by every change of the record
};

struct ConfigModel {
    uint32_t adapterId = 0;  // the low word of the adapter's host id
    uint64_t hostId = 0;
    uint32_t age = 1;
    uint32_t ppiAge = 1;
    uint32_t scsiMethod = 1;
    std::vector<Slice> slices;
    std::vector<MissingDisk> missing;
    std::vector<Container> containers;
    std::vector<DiskSet> sets;

    // Derived: the controller's table (entry 0 never used) and which member
    // each entry describes; each disk's table; the PPI entries.
    std::vector<PartitionEntry> controllerTable;
    // container, member (-1: unused; kMemberContainerRef - j: its j-th member container)
    std::vector<std::pair<int, int>> controllerRefs;
    std::vector<std::vector<PartitionEntry>> diskTables;
    std::vector<std::array<uint8_t, kPpiEntryBytes>> ppi;

    const Container* container(uint32_t number) const;
    // The container the controller reports under that number (not an
    // unreported one), or null.
    const Container* reported(uint32_t number) const;
    int sliceOfCookie(uint32_t cookie) const;
    uint64_t containerBlocks(const Container& c) const;
};

// The index of the disk set with this stamp and creator, -1 when there is none.
inline int findSet(const ConfigModel& m, uint64_t stamp, uint64_t creator) {
    for (size_t i = 0; i < m.sets.size(); ++i)
        if (m.sets[i].stamp == stamp && m.sets[i].creator == creator) return static_cast<int>(i);
    return -1;
}

// Reads the adapter's description; throws ScenarioError on a field that
// cannot be used (`where` names the adapter). The model of a description
// seen last time for that host is not derived again (see modelsDerived).
ConfigModel buildModel(const Json& adapter, int host, const std::string& where);
std::shared_ptr<const ConfigModel> sharedModel(const Json& adapter, int host,
                                               const std::string& where);
// How many models were derived from a description, rather than taken as the
// last one of an unchanged description.
uint64_t modelsDerived();
// Checks the description at load time.
void checkConfig(const Json& adapter, int host, const std::string& where);
// Checks the fields of what the firmware reports beyond the configuration
// (emu/ubo/described_fields.cpp); part of checkConfig.
void checkDescribed(const Json& adapter, const std::string& where);
// Checks the adapter's sections beyond the configuration: its settings, NVRAM,
// cluster, boot parameters, soft errors, profile, cache and service replies
// (emu/ubo/section_checks.cpp); part of checkConfig.
void checkSections(const Json& adapter, const std::string& where);
// The adapter's serial number, which deriving its model reads: checked first.
void checkSerial(const Json& adapter, const std::string& where);

uint16_t cookieOf(uint32_t bus, uint32_t target, uint32_t lun);

// True when a snapshot of the adapter lives on the container at `number`
// (its backing container): the adapter holds it while the snapshot lives.
bool backsLiveSnapshot(const Json& adapter, uint32_t number);

}  // namespace uboemu
