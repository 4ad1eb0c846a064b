/*
 * Reads and writes controller parameters through firmware commands, takes and releases the driver
 * lock, and turns lists of port handles into scan commands, alongside small helpers used
 * elsewhere. A get or set goes from corvane_get_param or corvane_set_param into paramCommand.
 * paramCommand answers kept configuration reads from the read cache when it can, and otherwise
 * calls sendParamCommand. sendParamCommand opens the controller node, frames an 8-byte parameter
 * header, sends one firmware command and closes the node. param_size supplies the size in bytes
 * for each table and id from static tables, for the read and write wrappers. corvane_unlock_after
 * releases the lock while keeping the work's first error.
 */
#include "vk_cli/access/corvane/params.h"

#include <sys/utsname.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/corvane/param_ids.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/facade.h"
#include "vk_cli/access/os/os_seam.h"
#include "vk_cli/access/os/read_cache.h"

namespace vk {

namespace {

// One row of the size lookup: every table in the row's range shares one sizes array indexed by id,
// which has ids entries.
struct SizeRow {
    uint16_t first_table;
    uint16_t table_count;  // tables first_table .. first_table + count - 1
    uint16_t ids;
    const int32_t* sizes;
};

// Parameter sizes by table, indexed by id (0 = not defined).
const int32_t kCtlInfo[22] = {0, 2, 16, 16, 16, 8, 8, 8, 16, 20, 4,
                              4, 8, 16, 4,  4,  4, 4, 8, 8,  4,  8};
const int32_t kDriveSummary[4] = {0, 2, 2, 128};
const int32_t kUnitSummary[4] = {0, 2, 2, 32};
const int32_t kEnclosure[10] = {0, 2, 1, 1024, 32, 0, 0, 0, 0, 0};
const int32_t kDrive[40] = {0, 2, 4, 40, 20, 2, 2, 2, 2, 2, 2, 1, 1, 4, 8, 1, 1, 1, 1, 2,
                            2, 2, 2, 8,  1,  1, 1, 8, 8, 8, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0};
const int32_t kUnit[32] = {0, 2,  1,  1, 4, 2, 2, 1, 1, 2,  1, 20, 8, 1, 1, 1,
                           1, 21, 20, 8, 1, 1, 2, 2, 2, 20, 1, 1,  1, 1, 0, 0};
const int32_t kSettings[64] = {0, 2, 2, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1024, 8192, 8192, 2,
                               2, 1, 1, 1, 1, 8, 1, 1, 1, 1, 4, 1, 1,    8,    4,    4,
                               4, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 8, 1,    4,    1,    4,
                               4, 4, 4, 4, 1, 1, 1, 1, 2, 1, 2, 0, 0,    0,    0,    0};
const int32_t kTasks[16] = {0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 1, 2, 8, 1, 1, 2};
const int32_t kSchedule[8] = {0, 0, 2, 4, 4, 0, 0, 0};
const int32_t kBattery[27] = {0, 0, 4, 20, 16, 16, 1, 32, 12, 12, 1, 1, 4, 1,
                              0, 2, 2, 2,  1,  4,  2, 12, 12, 1,  1, 2, 2};
const int32_t kCounters[7] = {0, 0, 2, 512, 1, 28, 20};
const int32_t kSettings2[6] = {0, 0, 1, 1, 2, 1};
const int32_t kPhys[8] = {0, 2, 1, 0, 0, 0, 0, 0};
const int32_t kPhy[8] = {0, 2, 1, 1, 1, 1, 8, 2};
const int32_t kCapture[18] = {0, 2, 4, 4, 4, 4, 32832, 4, 4, 4, 4, 4, 4, 4, 8, 4, 8, 8};

// param_size scans these rows in order and takes the first one whose table range holds the table.
const SizeRow kParamSizeTable[] = {
    {0x402, 1, 22, kCtlInfo},  {2, 1, 4, kDriveSummary}, {3, 1, 4, kUnitSummary},
    {8, 1, 10, kEnclosure},    {0x200, 128, 40, kDrive}, {0x300, 32, 32, kUnit},
    {0x403, 1, 64, kSettings}, {0x840C, 1, 16, kTasks},  {0x8410, 7, 8, kSchedule},
    {0x8006, 1, 27, kBattery}, {9, 1, 7, kCounters},     {10, 1, 6, kSettings2},
    {1, 1, 8, kPhys},          {0x80, 128, 8, kPhy},     {0x407, 1, 18, kCapture},
};

// A buffer for a command's data, freed on every path.
struct DataBuffer {
    uint8_t* p;
    // Asks calloc for at least one byte, so a zero-length request still gives a pointer that can
    // be tested and freed. The buffer starts zeroed.
    explicit DataBuffer(size_t n) : p(static_cast<uint8_t*>(std::calloc(n ? n : 1, 1))) {}
    ~DataBuffer() { std::free(p); }
};

// The parameters that describe the configuration and whose reads have no
// side effect: the drive, unit and phy summaries, each drive's, unit's and
// phy's table, the controller information, its settings apart from the two
// logs, the enclosure table and the battery. Their replies are kept for the
// command.
struct KeptRange {
    // A half-open range of tables, from first up to first + count - 1.
    uint16_t first, count;
};
constexpr KeptRange kKeptTables[] = {
    {1, 1},                       // phys
    {table::kDriveSummary, 1},    // 2
    {table::kUnitSummary, 1},     // 3
    {8, 1},                       // enclosures
    {0x80, 128},                  // one phy each
    {table::kDriveBase, 128},     // one drive each
    {table::kUnitBase, 32},       // one unit each
    {table::kControllerInfo, 1},  // 0x402
    {0x8006, 1},                  // battery
};

// Settings are decided by id, so the log parameters always go to the controller. Any other table
// is kept only when it falls inside one of the ranges above; for example, table 0x85 lies in
// {0x80, 128}.
bool keptParam(uint16_t t, uint16_t id) {
    if (t == table::kControllerSettings)
        return id != kSettingsDiagLog && id != kSettingsLog && id != kSettingsLogLength;
    for (const KeptRange& r : kKeptTables)
        if (t >= r.first && t < r.first + r.count) return true;
    return false;
}

// Checks the reply's 8-byte header against what sendParamCommand wrote: the table with its top bit
// set, the id, the size cut to 16 bits, and a zero word.
bool replyNamesParam(const uint8_t* header, uint16_t table, uint16_t id, uint32_t size) {
    return get16(header) == (table | 0x8000) && get16(header + 2) == id &&
           get16(header + 4) == uint16_t(size) && get16(header + 6) == 0;
}

// Sends one parameter command made of an 8-byte header followed by size bytes of value, on a node
// opened here and closed on every path once the open succeeds. A set copies the caller's value in.
// A get clears the caller's buffer before the send and fills it only when the send succeeded and
// the header still names the parameter.
int32_t sendParamCommand(uint8_t opcode, ApiHandle h, void* inout, uint32_t in_size,
                         uint32_t buffer_size, uint16_t table, uint16_t id, uint32_t size) {
    // Eight header bytes plus the value; for example, a 16-byte parameter uses 24 bytes.
    DataBuffer data(size_t(size) + 8);
    if (!data.p) return err_api(kApiNoMemory);
    int fd;
    if (os_open_controller(h, &fd) != 0) return -1;
    // min keeps a short caller value from being over-read; the calloc'd tail past it stays zero.
    if (opcode == kOpSetParam) std::memcpy(data.p + 8, inout, std::min(in_size, size));
    put16(data.p, table | 0x8000);
    put16(data.p + 2, id);
    put16(data.p + 4, size);
    put16(data.p + 6, 0);
    uint8_t region[kCorvaneRegionSize] = {};
    uint8_t* cmd = region + kCorvaneCommandOffset;
    cmd[0] = opcode;
    // Two plus the host word count, so 5 on x86_64 or ppc64 hosts and 4 on others.
    cmd[1] = uint8_t(2 + corvane_host_word_count());
    put16(cmd + 6, 1);
    // Cleared to buffer_size rather than size, so bytes past the parameter read back as zero.
    if (opcode == kOpGetParam) std::memset(inout, 0, buffer_size);
    int32_t rc = corvane_send_firmware(&fd, region, data.p, size + 8);
    if (rc == 0 && opcode == kOpGetParam && !replyNamesParam(data.p, table, id, size)) {
        // The firmware leaves the header as it was sent: one that names
        // another parameter came back spoiled, and so did its value.
        err_clear();
        // The record is cleared first, so after a mismatch it holds only this error and nothing
        // the send left behind.
        err_set(kErrOs, 0, EBADMSG, 0, 0, nullptr, nullptr);
        rc = -1;
    }
    // Only size bytes come back; corvane_get_param has already refused a size larger than
    // buffer_size.
    if (rc == 0 && opcode == kOpGetParam) std::memcpy(inout, data.p + 8, size);
    os_close_controller(fd);
    return rc;
}

// Sets always go to the controller. A get runs inside a ReadOnlyScope held until return. For a
// kept parameter, the get is first looked up in the read cache by controller, table, id and size;
// a miss sends the command.
int32_t paramCommand(uint8_t opcode, ApiHandle h, void* inout, uint32_t in_size,
                     uint32_t buffer_size, uint16_t table, uint16_t id, uint32_t size) {
    if (opcode != kOpGetParam)
        return sendParamCommand(opcode, h, inout, in_size, buffer_size, table, id, size);
    ReadOnlyScope reading;
    uint8_t controller = controllerOf(h).controller();
    bool kept = keptParam(table, id);
    if (kept) {
        // Cleared before the lookup, so any bytes the cache does not fill read as zero.
        std::memset(inout, 0, buffer_size);
        if (read_cache_find(controller, table, id, size, inout)) return 0;
    }
    int32_t rc = sendParamCommand(opcode, h, inout, in_size, buffer_size, table, id, size);
    // Only successful replies with a matching header are stored; failures are never cached.
    if (rc == 0 && kept) read_cache_store(controller, table, id, size, inout);
    return rc;
}

// Sends the lock or unlock control code with a 12-byte record whose first four bytes hold the
// timeout. It retries up to attempts times until a send returns 0, on one node opened for all
// attempts. With attempts at 0 it sends nothing and returns -1.
int32_t lockCommand(ApiHandle h, uint32_t code, uint32_t timeout, int attempts) {
    ApiHandle ctl = controllerOf(h);
    int fd;
    if (os_open_controller(ctl, &fd) != 0) return -1;
    int32_t rc = -1;
    for (int i = 0; i < attempts && rc != 0; ++i) {
        DriverCommandHeader header = {};
        header.control_code = code;
        uint8_t region[kCorvaneRegionSize] = {};
        uint8_t record[12] = {};
        put32(record, timeout);
        rc = os_send_corvane_command(&fd, &header, region, record, sizeof record);
    }
    os_close_controller(fd);
    return rc;
}

}  // namespace

// The first matching row wins. A table in no row, an id at or past the row's id count, or an id
// whose entry is 0 all give 0. For example, table 0x8412 falls in {0x8410, 7}, and id 3 gives
// kSchedule[3] = 4.
uint32_t param_size(uint16_t table, uint16_t id) {
    for (const SizeRow& r : kParamSizeTable) {
        if (table >= r.first_table && table < r.first_table + r.table_count) {
            return id < r.ids ? uint32_t(r.sizes[id]) : 0;
        }
    }
    return 0;
}

// Uses the caller's open node and region; the caller must already have written the command bytes
// into the region.
int32_t corvane_send_firmware(int* fd, uint8_t region[1024], void* data, uint32_t length) {
    DriverCommandHeader header = {};
    header.control_code = kCtlFirmware;
    return os_send_corvane_command(fd, &header, region, data, length);
}

// Holds the node for exactly one send: open, send, close.
int32_t corvane_firmware_command(ApiHandle h, uint8_t region[1024], void* data, uint32_t length) {
    int fd;
    if (os_open_controller(h, &fd) != 0) return -1;
    int32_t rc = corvane_send_firmware(&fd, region, data, length);
    os_close_controller(fd);
    return rc;
}

int32_t corvane_get_param(ApiHandle h, void* buffer, uint32_t buffer_size, uint16_t table,
                          uint16_t id, uint32_t size) {
    // Refused before any I/O; for example, a 16-byte parameter into an 8-byte buffer.
    if (size > buffer_size) return err_api(kApiBufferTooSmall);
    return paramCommand(kOpGetParam, h, buffer, 0, buffer_size, table, id, size);
}

int32_t corvane_set_param(ApiHandle h, const void* value, uint32_t value_size, uint16_t table,
                          uint16_t id, uint32_t size) {
    (void)value_size;
    return paramCommand(kOpSetParam, h, const_cast<void*>(value), size, 0, table, id, size);
}

int32_t corvane_read_param(ApiHandle h, void* buffer, uint32_t buffer_size, uint16_t table,
                           uint16_t id) {
    // A table and id missing from the size table give size 0, so the command carries only its
    // 8-byte header.
    return corvane_get_param(h, buffer, buffer_size, table, id, param_size(table, id));
}

int32_t corvane_write_param(ApiHandle h, const void* value, uint16_t table, uint16_t id) {
    uint32_t size = param_size(table, id);
    return corvane_set_param(h, value, size, table, id, size);
}

int32_t corvane_lock_driver(ApiHandle h, uint32_t timeout_ms) {
    // Locking gets up to 10 attempts with the caller's timeout; unlocking below gets one attempt
    // with timeout 0.
    return lockCommand(h, kCtlLock, timeout_ms, 10);
}

int32_t corvane_unlock_driver(ApiHandle h) {
    return lockCommand(h, kCtlUnlock, 0, 1);
}

int32_t corvane_unlock_after(ApiHandle h, int32_t rc) {
    if (rc != 0) {
        // The work's own error is the one to answer.
        ApiErrorRecord first = err_record();
        corvane_unlock_driver(h);
        err_restore(first);
        return rc;
    }
    // When the work succeeded but the release failed, the result is -1 and the release's error
    // stays in the record.
    return corvane_unlock_driver(h) != 0 ? -1 : 0;
}

uint8_t corvane_host_word_count() {
    struct ::utsname u;
    // A failed uname counts as a host with two words.
    if (sys::os().uname(&u) != 0) return 2;
    return (std::strcmp(u.machine, "x86_64") == 0 || std::strcmp(u.machine, "ppc64") == 0) ? 3 : 2;
}

// Both port checks read the whole 128-byte drive status array each time; the drive summary is a
// kept table, so repeated checks can be answered from the read cache.
int32_t corvane_port_has_drive(ApiHandle controller, uint8_t port) {
    if (port >= 128) return 0;
    uint8_t status[128];
    if (corvane_get_param(controller, status, sizeof status, table::kDriveSummary,
                          kParamDriveStatusArray, kDriveStatusArraySize) != 0)
        return -1;
    return (status[port] & 0x80) ? 1 : 0;
}

int32_t corvane_port_is_known(ApiHandle controller, uint8_t port) {
    if (port >= 128) return 0;
    uint8_t status[128];
    if (corvane_get_param(controller, status, sizeof status, table::kDriveSummary,
                          kParamDriveStatusArray, kDriveStatusArraySize) != 0)
        return -1;
    return status[port] != 0 ? 1 : 0;
}

// The first handle fixes the controller. Every entry must be a drive on that controller with a
// port below 128, and one bad entry rejects the whole list before *controller is written. Port p
// sets bit p % 8 of byte p / 8; for example, port 19 sets bit 3 of byte 2. A repeated port sets
// the same bit again.
int32_t corvane_port_bitmap(const ApiHandleList128* list, ApiHandle* controller,
                            uint8_t bitmap[32]) {
    int32_t count = list->count;
    // An empty list is not an error: 1 tells callers there is nothing to send.
    if (count <= 0) return 1;
    if (count > 128) return err_api(kApiScanBadPort);
    ApiHandle ctl = controllerOf(list->handles[0]);
    std::memset(bitmap, 0, 32);
    for (int32_t i = 0; i < count; ++i) {
        const ApiHandle& p = list->handles[i];
        if (p.kind() != kHandleDrive || p.controller() != ctl.controller() || p.port() >= 128)
            return err_api(kApiScanBadPort);
        bitmap[p.port() / 8] |= uint8_t(1u << (p.port() % 8));
    }
    *controller = ctl;
    return 0;
}

// Reads the layout value first: above 34 the command's second byte is 6, otherwise 3. The mode
// goes at command offset 6 and the 32-byte bitmap at offset 8, with no data buffer after them.
int32_t corvane_port_scan(ApiHandle controller, const uint8_t bitmap[32], uint8_t mode) {
    uint32_t srl = 0;
    if (corvane_get_layout_srl(controller, &srl) != 0) return -1;
    uint8_t region[kCorvaneRegionSize] = {};
    uint8_t* cmd = region + kCorvaneCommandOffset;
    cmd[0] = kOpPortScan;
    cmd[1] = srl > 34 ? 6 : 3;
    cmd[6] = mode;
    std::memcpy(cmd + 8, bitmap, 32);
    return corvane_firmware_command(controller, region, nullptr, 0);
}

int32_t corvane_rescan_port_list(const ApiHandleList128* list) {
    ApiHandle ctl;
    uint8_t bitmap[32];
    int32_t rc = corvane_port_bitmap(list, &ctl, bitmap);
    // A 1 from the bitmap (an empty list) becomes success with nothing sent; a failure becomes -1.
    if (rc != 0) return rc > 0 ? 0 : -1;
    return corvane_port_scan(ctl, bitmap, 0);
}

int32_t corvane_set_port_list_auto_detect(const ApiHandleList128* list, uint8_t mode) {
    ApiHandle ctl;
    uint8_t bitmap[32];
    int32_t rc = corvane_port_bitmap(list, &ctl, bitmap);
    // Same as the rescan, but with the caller's mode in place of 0.
    if (rc != 0) return rc > 0 ? 0 : -1;
    return corvane_port_scan(ctl, bitmap, mode);
}

// Reads 128 bytes into a local buffer and copies them to out only on success, so out is untouched
// when the send fails.
int32_t corvane_get_driver_compat_info(ApiHandle h, uint8_t out[128]) {
    ReadOnlyScope reading;
    int fd;
    if (os_open_controller(h, &fd) != 0) return -1;
    DriverCommandHeader header = {};
    header.control_code = kCtlCompatInfo;
    uint8_t region[kCorvaneRegionSize] = {};
    uint8_t info[128] = {};
    int32_t rc = os_send_corvane_command(&fd, &header, region, info, sizeof info);
    os_close_controller(fd);
    if (rc == 0) std::memcpy(out, info, sizeof info);
    return rc;
}

// Removes leading and trailing spaces, tabs and newlines in place and returns how many characters
// went; for example, "  ab \n" (length 6) becomes "ab" and returns 4. An all-blank string becomes
// empty and returns its length. memmove is used because source and target overlap.
int32_t os_trim_whitespace(char* text) {
    if (text == nullptr) return 1;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    size_t len = std::strlen(text);
    size_t start = 0;
    while (start < len && blank(text[start])) ++start;
    size_t end = len;
    while (end > start && blank(text[end - 1])) --end;
    std::memmove(text, text + start, end - start);
    text[end - start] = '\0';
    return int32_t(len - (end - start));
}

}  // namespace vk
