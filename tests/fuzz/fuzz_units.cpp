// Unit descriptor lists and their walk: every unit the firmware lists, then
// down its sub-units, groups, members and LUNs, as the shell walks them.
#include "tests/fuzz/fuzz_driver.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/unit_info.h"

namespace {

using namespace vk;
using FDP = FuzzedDataProvider;

// A bound on the walk: a garbled list may name any number of children.
constexpr int kMaxVisits = 64;

// Reads every field of one unit and throws the values away, so only what each call does with its
// reply matters; b, n and text are reused from call to call.
void readUnit(ApiHandle u) {
    uint8_t b;
    int32_t n;
    uint32_t type;
    uint32_t blocks[2];
    // 21 bytes for the name and serial number calls.
    char text[21];
    ApiHandle h;
    api_get_unit_number(u, &b);
    api_get_unit_flags(u, &b);
    api_get_unit_status(u, &b);
    api_get_unit_progress(u, &n);
    api_get_unit_type(u, &type);
    api_get_unit_capacity(u, blocks);
    api_get_unit_stripe_size(u, &n);
    api_get_unit_name(u, text);
    api_get_unit_serial_number(u, text);
    api_get_unit_initialized(u, &b);
    api_get_unit_task_running(u, &b);
    api_get_unit_lun_count(u, &b);
    api_get_subunit_count(u, &n);
    api_get_unit_group_count(u, &n);
    api_get_group_drive(u, &h);
}

void walk(ApiHandle u, int& visits) {
    // visits is shared by the whole walk, so across all nesting at most 64 units are entered; the
    // 65th entry returns at once.
    if (++visits > kMaxVisits) return;
    readUnit(u);
    ApiHandleList128 list;
    list.clear();
    if (api_get_subunit_list(u, &list) == 0)
        for (int i = 0; i < list.count && i < 128; ++i) walk(list.handles[i], visits);
    list.clear();
    if (api_get_unit_group_list(u, &list) == 0)
        for (int i = 0; i < list.count && i < 128 && visits < kMaxVisits; ++i, ++visits)
            readUnit(list.handles[i]);
    list.clear();
    if (api_get_unit_lun_list(u, &list) == 0)
        for (int i = 0; i < list.count && i < 128; ++i) {
            uint32_t blocks[2];
            uint8_t number;
            api_get_lun_capacity(list.handles[i], blocks);
            api_get_lun_number(list.handles[i], &number);
        }
    list.clear();
    if (api_get_unit_drive_list(u, &list) == 0)
        for (int i = 0; i < list.count && i < 128 && visits < kMaxVisits; ++i, ++visits) {
            ApiHandle back;
            api_get_drive_unit(list.handles[i], &back);
        }
}

void unitList(FDP& in) {
    ApiHandleList128 units;
    units.clear();
    if (api_get_unit_list(vkfuzz::anyController(in), &units) != 0) return;
    int visits = 0;
    // A single counter serves all the listed units, so the bound covers the whole list rather than
    // each unit.
    for (int i = 0; i < units.count && i < 128; ++i) walk(units.handles[i], visits);
}

// A handle the shell would build from a typed path: any unit address.
void typedAddress(FDP& in) {
    ApiHandle c = vkfuzz::anyController(in);
    ApiHandle u;
    // Four input bytes fill every address field, so addresses no listing would name get tried; an
    // address the call refuses ends the operation.
    if (api_make_unit_handle(c.controller(), in.ConsumeIntegral<uint8_t>(),
                             in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
                             in.ConsumeIntegral<uint8_t>(), &u) != 0)
        return;
    int visits = 0;
    walk(u, visits);
}

void driveUnits(FDP& in) {
    ApiHandleList128 drives;
    drives.clear();
    if (api_get_drive_list(vkfuzz::anyController(in), &drives) != 0) return;
    // Only each drive's unit is asked for; no walk follows.
    for (int i = 0; i < drives.count && i < 128; ++i) {
        ApiHandle u;
        api_get_drive_unit(drives.handles[i], &u);
    }
}

const vkfuzz::Op kOps[] = {
    {"unit list and walk", unitList},
    {"typed unit address", typedAddress},
    {"the unit of each drive", driveUnits},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vkfuzz::runOne(kOps, data, size);
}
