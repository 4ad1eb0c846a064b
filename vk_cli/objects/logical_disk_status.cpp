// Status words of units, subunits and RAID-6 status groups, and the
// percent texts of their background tasks.
#include <vector>

#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"

namespace {

using vk::kFamilyTarsis;

// Unit status bytes.
enum : int {
    // Status bytes the driver reports for a unit, subunit or RAID-6 group. Every status table and
    // test in this file is keyed on these values.
    kStatusOk = 255,
    kStatusVerifying = 251,
    kStatusInitializing = 247,
    kStatusDegraded = 239,
    kStatusRebuilding = 223,
    kStatusRecovery = 191,
    kStatusMigrating = 175,
    kStatusInoperable = 0,
};

// Unit types whose task percent needs no subunit list.
bool isPlainType(int type) {
    // A plain type goes straight to its own status and percent. Every other type must first return
    // a subunit list; getCompletionText lets RAID-6 through with an empty list.
    return type == 15 || type == 13 || type == 11;  // JBOD, spare, single disk
}
// A RAID-6 unit is described by its groups: its status word and percents are pooled from each
// group's status byte rather than read from the unit itself.
constexpr int kTypeRaid6 = 7;

struct StatusWord {
    int status;
    const char* running;
    const char* paused;  // null: not a task status
};
// Each task status has a paused word. Rows with a null paused word are what isTaskStatus reads as
// "not a task". Any byte missing from this table shows as "UNKNOWN".
const StatusWord kStatusWords[] = {
    {kStatusOk, "OK", nullptr},
    {kStatusVerifying, "VERIFYING", "VERIFY-PAUSED"},
    {kStatusInitializing, "INITIALIZING", "INIT-PAUSED"},
    {kStatusDegraded, "DEGRADED", nullptr},
    {kStatusRebuilding, "REBUILDING", "REBUILD-PAUSED"},
    {kStatusRecovery, "RECOVERY", nullptr},
    {kStatusMigrating, "MIGRATING", "MIGRATE-PAUSED"},
    {kStatusInoperable, "INOPERABLE", nullptr},
};

// Linear search over the table. Each status value appears once, so the first match is the only
// one. Any byte not listed gives null.
const StatusWord* findStatus(int status) {
    for (const StatusWord& w : kStatusWords)
        if (w.status == status) return &w;
    return nullptr;
}

// Letters of the RAID-6 combined word: a group in this status is present.
enum Letter : unsigned {
    kV = 1u << 0,  // verifying
    kI = 1u << 1,  // initializing
    kR = 1u << 2,  // rebuilding
    kM = 1u << 3,  // migrating
    kD = 1u << 4,  // degraded
    kX = 1u << 5,  // inoperable
};

// Tried in order; the first row whose letters are all present wins.
struct CombinedWord {
    unsigned letters;
    const char* word;
};
// Three-letter rows come before two-letter rows, and those come before single letters, so the
// fullest description wins. Groups rebuilding and degraded match DEGRADED-RBLD before REBUILDING
// or DEGRADED. INOPERABLE only outranks the single letters.
const CombinedWord kCombinedWords[] = {
    {kV | kR | kD, "DGRD-RBLD-VRFY"},
    {kI | kR | kD, "DGRD-RBLD-INIT"},
    {kR | kM | kD, "DGRD-RBLD-MGRT"},
    {kV | kR, "REBUILD-VERIFY"},
    {kV | kD, "DEGRADED-VRFY"},
    {kR | kD, "DEGRADED-RBLD"},
    {kI | kR, "REBUILD-INIT"},
    {kI | kD, "DEGRADED-INIT"},
    {kM | kD, "DEGRADED-MGRT"},
    {kR | kM, "REBUILD-MGRT"},
    {kX, "INOPERABLE"},
    {kV, "VERIFYING"},
    {kI, "INITIALIZING"},
    {kR, "REBUILDING"},
    {kM, "MIGRATING"},
    {kD, "DEGRADED"},
};

// OK and unlisted bytes add no letter, so a set of groups that are all OK leaves the mask at zero.
unsigned letterOf(int status) {
    switch (status) {
        case kStatusVerifying:
            return kV;
        case kStatusInitializing:
            return kI;
        case kStatusRebuilding:
            return kR;
        case kStatusMigrating:
            return kM;
        case kStatusDegraded:
            return kD;
        case kStatusInoperable:
            return kX;
        default:
            return 0;
    }
}

// A failed driver call becomes an exception through throwLastApiError, so this reader and
// readProgress return only values that were actually read.
uint8_t readStatus(vk::ApiHandle id) {
    uint8_t status = 0;
    if (vk::api_get_unit_status(id, &status) != 0) LogicalDisk::throwLastApiError();
    return status;
}

int readProgress(vk::ApiHandle id) {
    int32_t percent = 0;
    if (vk::api_get_unit_progress(id, &percent) != 0) LogicalDisk::throwLastApiError();
    return percent;
}

// The handles of a list; a failed read ends the listing with its error.
bool readList(int32_t (*call)(vk::ApiHandle, vk::ApiHandleList128*), vk::ApiHandle id,
              std::vector<vk::ApiHandle>* out) {
    vk::ApiHandleList128 list;
    // The list is cleared and its count zeroed before the driver call, so the copy below starts
    // from an empty list.
    list.clear();
    list.count = 0;
    if (call(id, &list) != 0) LogicalDisk::throwLastApiError();
    // Copies at most capacity entries, even when the driver reports a larger count.
    for (int i = 0; i < list.count && i < static_cast<int>(list.capacity); ++i)
        out->push_back(list.handles[i]);
    // A failed call has already thrown, so any return from here is true.
    return true;
}

}  // namespace

std::string LogicalDisk::statusWord(int status) {
    const StatusWord* w = findStatus(status);
    // Only the running word is used here. Paused words are chosen by getStatusTextById alone.
    return w ? w->running : "UNKNOWN";
}

bool LogicalDisk::isTaskStatus(int status) {
    const StatusWord* w = findStatus(status);
    // True exactly for verifying, initializing, rebuilding and migrating, the rows that carry a
    // paused word.
    return w && w->paused;
}

// Example: group statuses {223, 239} set kR|kD, and the first row holding both letters is
// DEGRADED-RBLD. If every group is 255 the mask stays zero, no row matches, and the result is
// "OK".
std::string LogicalDisk::combinedGroupWord(const uint8_t* statuses, int count) {
    unsigned letters = 0;
    for (int i = 0; i < count; ++i) letters |= letterOf(statuses[i]);
    for (const CombinedWord& row : kCombinedWords)
        if ((letters & row.letters) == row.letters) return row.word;
    return "OK";
}

std::string LogicalDisk::getStatusText() {
    // A RAID-6 unit's own status byte is never shown here; the word is combined from its groups
    // instead.
    if (typeCode == kTypeRaid6) return getGroupStatusText();
    return getStatusTextById(handle);
}

std::string LogicalDisk::getStatusTextById(vk::ApiHandle id) {
    uint8_t status = readStatus(id);
    const StatusWord* w = findStatus(status);
    if (!w) return "UNKNOWN";
    // Non-task statuses, and every status on a Tarsis controller, give the running word. Other
    // families get the paused word when the task is reported not running.
    if (!w->paused || controller->getFamily() == kFamilyTarsis) return w->running;
    // A RAID-6 rebuild runs per group: ask the group that was named.
    bool running = (status == kStatusRebuilding && typeCode == kTypeRaid6) ? isTaskRunning(id)
                                                                           : isTaskRunning();
    return running ? w->running : w->paused;
}

std::string LogicalDisk::getGroupStatusText() {
    std::vector<vk::ApiHandle> groups;
    // A unit that lists no groups shows "-" instead of a status word.
    if (!readList(vk::api_get_unit_group_list, handle, &groups) || groups.empty()) return "-";
    std::vector<uint8_t> statuses;
    for (const vk::ApiHandle& g : groups) statuses.push_back(readStatus(g));
    return combinedGroupWord(statuses.data(), static_cast<int>(statuses.size()));
}

bool LogicalDisk::isTaskRunning(vk::ApiHandle id) {
    uint8_t running = 0;
    if (vk::api_get_unit_task_running(id, &running) != 0) throwLastApiError();
    // Only the value 1 counts as running; any other byte reads as paused.
    return running == 1;
}

std::string LogicalDisk::getCompletionText(vk::ApiHandle id) {
    if (!isPlainType(typeCode)) {
        std::vector<vk::ApiHandle> subunits;
        if (!readList(vk::api_get_subunit_list, id, &subunits)) return "-";
        // A RAID-6 unit may show a percent with no subunits listed. Other non-plain types need at
        // least one subunit.
        if (subunits.empty() && typeCode != kTypeRaid6) return "-";
    }
    // Statuses with no paused word, such as OK or degraded, have no percent and show "-".
    if (!isTaskStatus(readStatus(id))) return "-";
    return std::to_string(readProgress(id)) + "%";
}

void LogicalDisk::getProgressTexts(std::string& rebuild, std::string& vim) {
    rebuild = "-";
    vim = "-";
    // RAID-6 percents are pooled from the groups, so the unit's own byte is not read.
    if (typeCode == kTypeRaid6) {
        getGroupProgressTexts(rebuild, vim);
        return;
    }
    if (!isPlainType(typeCode)) {
        std::vector<vk::ApiHandle> subunits;
        if (!readList(vk::api_get_subunit_list, handle, &subunits) || subunits.empty()) return;
    }
    uint8_t status = readStatus(handle);
    if (!isTaskStatus(status)) return;
    // A rebuild fills the rebuild column. Verify, initialize and migrate fill the second column.
    // The column not used stays "-".
    std::string text = std::to_string(readProgress(handle)) + "%";
    (status == kStatusRebuilding ? rebuild : vim) = text;
}

void LogicalDisk::getGroupProgressTexts(std::string& rebuild, std::string& vim) {
    std::vector<vk::ApiHandle> groups;
    if (!readList(vk::api_get_unit_group_list, handle, &groups) || groups.empty()) return;
    // Groups are pooled by task kind. active records whether any group of that kind reports its
    // task running.
    struct Class {
        long sum = 0;
        int count = 0;
        bool active = false;
    } classes[2];  // 0 rebuild, 1 verify, initialize or migrate
    for (const vk::ApiHandle& g : groups) {
        uint8_t status = readStatus(g);
        // Groups that are OK, degraded or inoperable add nothing to either kind.
        if (!isTaskStatus(status)) continue;
        Class& c = classes[status == kStatusRebuilding ? 0 : 1];
        c.sum += readProgress(g);
        c.count += 1;
        if (isTaskRunning(g)) c.active = true;
    }
    std::string* texts[2] = {&rebuild, &vim};
    for (int k = 0; k < 2; ++k) {
        // Example: two groups rebuilding at 40% and 61%, one of them running, give sum 101 and
        // count 2, so the text is "50%(A)" by integer division. If neither runs, the mark is
        // "(P)". A kind with no groups keeps "-".
        if (classes[k].count == 0) continue;
        *texts[k] = std::to_string(classes[k].sum / classes[k].count) + "%" +
                    (classes[k].active ? "(A)" : "(P)");
    }
}
