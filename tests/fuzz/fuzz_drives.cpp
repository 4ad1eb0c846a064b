// Drive status lists, and ATA and SCSI pass-through replies with their sense
// data, as the shell sends them (IDENTIFY, SMART, INQUIRY) and as a caller
// may send any command the library lets through.
#include "tests/fuzz/fuzz_driver.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/passthrough.h"

namespace {

using namespace vk;
using FDP = FuzzedDataProvider;

// Picks the controller from the input, then walks its drive list, the drives' statuses, its port
// list and its active-drive count.
void statusList(FDP& in) {
    ApiHandle c = vkfuzz::anyController(in);
    ApiHandleList128 drives;
    drives.clear();
    // Without a drive list there are no handles for the status call, so the op ends here.
    if (api_get_drive_list(c, &drives) != 0) return;
    uint8_t statuses[128];
    // The count runs from 0 to 128, the size of `statuses`, so empty, short and full requests are
    // all tried.
    api_get_drive_status_list(drives, statuses, in.ConsumeIntegralInRange<uint32_t>(0, 128));
    ApiHandleList128 ports;
    ports.clear();
    api_get_port_list(c, &ports);
    int32_t n;
    api_get_controller_active_drive_count(c, &n);
}

void pages(FDP& in) {
    ApiHandle d = vkfuzz::anyDrive(in);
    uint8_t page[512];
    uint8_t b;
    uint32_t u;
    int32_t n;
    // One 512-byte `page` takes both the IDENTIFY and the SMART answers.
    api_get_drive_identify_data(d, page);
    api_get_drive_smart_data(d, page);
    api_get_drive_queuing_supported(d, &b);
    api_get_drive_queuing_enabled(d, &b);
    api_get_drive_power_on_hours(d, &u);
    api_get_drive_spindle_speed(d, &u);
    api_get_drive_temperature(d, &n);
}

void ata(FDP& in) {
    ApiHandle d = vkfuzz::anyDrive(in);
    uint16_t features = in.ConsumeIntegral<uint16_t>(), count = in.ConsumeIntegral<uint16_t>();
    uint16_t low = in.ConsumeIntegral<uint16_t>(), mid = in.ConsumeIntegral<uint16_t>(),
             high = in.ConsumeIntegral<uint16_t>();
    uint8_t device = in.ConsumeIntegral<uint8_t>(), command = in.ConsumeIntegral<uint8_t>();
    uint32_t protocol = in.ConsumeIntegralInRange<uint32_t>(0, 8);
    // Static, so the 64 KiB buffer sits outside the stack; `size` may name any length from none to
    // all of it.
    static uint8_t data[64 * 1024];
    uint32_t size = in.ConsumeIntegralInRange<uint32_t>(0, sizeof data);
    api_send_ata_command(d, protocol, &features, &count, &low, &mid, &high, &device, &command, data,
                         size);
}

void scsi(FDP& in) {
    ApiHandle d = vkfuzz::anyDrive(in);
    uint8_t cdb[16] = {};
    int32_t cdbLength = in.ConsumeIntegralInRange<int32_t>(0, 16);
    // A short input gives fewer bytes than asked, so the rest of `cdb` stays zero while
    // `cdbLength` still names the asked length.
    std::vector<uint8_t> typed = in.ConsumeBytes<uint8_t>(size_t(cdbLength));
    std::copy(typed.begin(), typed.end(), cdb);
    uint8_t status = 0;
    uint8_t sense[252] = {};
    int32_t senseLength = in.ConsumeIntegralInRange<int32_t>(0, sizeof sense);
    static uint8_t data[64 * 1024];
    int32_t length = in.ConsumeIntegralInRange<int32_t>(0, sizeof data);
    api_send_drive_scsi_command(d, 0, in.ConsumeIntegralInRange<uint8_t>(0, 3), cdb, cdbLength,
                                &status, sense, senseLength, data, length, 30);
}

// `runOne` picks an op by its index from the input, so reordering this table sends saved inputs to
// other ops.
const vkfuzz::Op kOps[] = {
    {"drive status list", statusList},
    {"drive pages", pages},
    {"ATA pass-through", ata},
    {"SCSI pass-through", scsi},
};

}  // namespace

// Each input runs one op on the shared machine through `runOne`, which always returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vkfuzz::runOne(kOps, data, size);
}
