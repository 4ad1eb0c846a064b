// The class-wide tables of QuonAdapter: the board table, the SCSI host of
// each adapter id, and the logical-drive ids that survive rebuilds.
#include <cstdio>
#include <vector>

#include "ubocli/drovan/library/quon_adapter.h"

namespace ubo::drovan {

namespace {

// The boards the tool knows by name. Rows for a board variant (with its
// subsystem ids) stand before the row of its controller, whose subsystem
// ids are 0 and match any variant not listed.
constexpr ChipRow kChips[] = {
    {0x1DB7, 0x0120, 0x1DB7, 0x0121, "Drovan Q-1420SA", "moskev"},
    {0x1DB7, 0x0120, 0x1DB7, 0x0122, "Drovan Q-1420SA Low Profile", "moskev"},
    {0x1DB7, 0x0120, 0x1DB7, 0x0124, "Drovan Q-1440SA", "moskev"},
    {0x1DB7, 0x0120, 0, 0, "Drovan Q-1400 SATA", "moskev"},
    {0x1DB7, 0x0128, 0x1DB7, 0x0129, "Drovan Q-1210SA", "moskev"},
    {0x1DB7, 0x0128, 0, 0, "Drovan Q-1200 SATA", "moskev"},
    {0x1DB7, 0x0130, 0x1DB7, 0x0131, "Drovan Q-2920U320", "trunvel"},
    {0x1DB7, 0x0130, 0x1DB7, 0x0132, "Drovan Q-2940U320", "trunvel"},
    {0x1DB7, 0x0130, 0, 0, "Drovan Q-2900 Ultra320", "trunvel"},
    {0x1DB7, 0x0138, 0, 0, "Drovan Q-2600 Ultra160", "trunvel"},
    {0x1DB7, 0x0140, 0x1DB7, 0x0141, "Drovan Q-3410SA", "paldex"},
    {0x1DB7, 0x0140, 0, 0, "Drovan Q-3400 SATA", "paldex"},
    {0x1DB7, 0x0150, 0x1DB7, 0x0151, "Drovan Q-4805SAS", "deskorn"},
    {0x1DB7, 0x0150, 0, 0, "Drovan Q-4800 SAS", "deskorn"},
    {0x1DB7, 0x0160, 0x1DB7, 0x0161, "Drovan Q-5405 Embedded", "sindrac"},
    {0x1DB7, 0x0160, 0, 0, "Drovan Q-5400 Embedded", "sindrac"},
    {0, 0, 0, 0, "", ""},  // end of the table
};

// This maps an adapter id to its SCSI host number. Only ids 0 to 3 are kept; other ids are ignored
// when set and read back as 0.
constexpr int kHostMapEntries = 4;
uint32_t hostMap[kHostMapEntries] = {};

// There is one record per adapter key and device path, and its id is unique among the records that
// share that adapter key.
struct LogicalDriveIDRecord {
    std::string adapterKey;
    std::string path;
    int id;
};
// The list is a function-local static, made on the first call and shared by every QuonAdapter.
std::vector<LogicalDriveIDRecord>& logicalDriveIDs() {
    static std::vector<LogicalDriveIDRecord> list;
    return list;
}

// Logical drive ids for one adapter run from 0 to 999.
constexpr int kLogicalDriveIDs = 1000;

// The key is the PCI bus, device and function in hex, so ids follow the adapter's PCI location.
// For example, bus 3, device 0x1a, function 0 gives "Adapter_3_1a_0".
std::string adapterKey(const QuonAdapter* a) {
    char key[64];
    std::snprintf(key, sizeof key, "Adapter_%x_%x_%x", static_cast<unsigned>(a->getPciBus()),
                  static_cast<unsigned>(a->getPciDevice()),
                  static_cast<unsigned>(a->getPciFunction()));
    return key;
}

// Records hold the path as its hex text, so two paths match when their text is equal.
std::string pathText(const DevicePath& p) {
    char text[128];
    return pathToHex(p, text, sizeof text);
}

// A 0 in a table row is a wildcard that matches any value.
bool idMatches(uint32_t rowValue, uint32_t value) {
    return rowValue == 0 || rowValue == value;
}

}  // namespace

// The first matching row wins, so a variant row must come before its controller's wildcard row.
// For example, 0x1DB7/0x0120 with subsystem 0x1DB7/0x0123 fails the three variant rows and matches
// "Drovan Q-1400 SATA". It returns nullptr when no row matches.
const ChipRow* QuonAdapter::findChip(uint32_t vendor, uint32_t device, uint32_t subVendor,
                                     uint32_t subDevice) {
    for (const ChipRow& row : kChips) {
        // The all-zero end row must stop the scan: since all its fields are wildcards, it would
        // otherwise match any board.
        if (!row.vendor && !row.device && !row.subVendor && !row.subDevice) break;
        if (idMatches(row.vendor, vendor) && idMatches(row.device, device) &&
            idMatches(row.subVendor, subVendor) && idMatches(row.subDevice, subDevice))
            return &row;
    }
    return nullptr;
}

void QuonAdapter::clearHostMap() {
    for (uint32_t& h : hostMap) h = 0;
}

void QuonAdapter::setHostNumber(int adapterID, uint32_t host) {
    if (adapterID >= 0 && adapterID < kHostMapEntries) hostMap[adapterID] = host;
}

uint32_t QuonAdapter::getHostNumberOf(int adapterID) {
    return adapterID >= 0 && adapterID < kHostMapEntries ? hostMap[adapterID] : 0;
}

// A drive already recorded for this adapter and path keeps its id. Otherwise it gets the smallest
// id not taken on that adapter; for example, with 0, 1 and 3 taken it gets 2. When all 1000 ids
// are taken, it returns 0 and records nothing.
int QuonAdapter::assignLogicalDriveID(QuonAdapter* adapter, const DevicePath& path) {
    const std::string key = adapterKey(adapter), text = pathText(path);
    std::vector<bool> taken(kLogicalDriveIDs, false);
    for (const LogicalDriveIDRecord& r : logicalDriveIDs()) {
        if (r.adapterKey != key) continue;
        if (r.path == text) return r.id;
        // Stored ids outside 0 to 999 do not mark any slot as taken.
        if (r.id >= 0 && r.id < kLogicalDriveIDs) taken[static_cast<size_t>(r.id)] = true;
    }
    for (int id = 0; id < kLogicalDriveIDs; ++id) {
        if (taken[static_cast<size_t>(id)]) continue;
        logicalDriveIDs().push_back({key, text, id});
        return id;
    }
    return 0;
}

// Only the first record for this adapter and path is removed, which frees its id for the next
// assignLogicalDriveID. It returns false when there is no such record.
bool QuonAdapter::releaseLogicalDriveID(QuonAdapter* adapter, const DevicePath& path) {
    const std::string key = adapterKey(adapter), text = pathText(path);
    std::vector<LogicalDriveIDRecord>& list = logicalDriveIDs();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->adapterKey == key && it->path == text) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

// This drops the records of every adapter at once.
void QuonAdapter::clearLogicalDriveIDs() {
    logicalDriveIDs().clear();
}

}  // namespace ubo::drovan
