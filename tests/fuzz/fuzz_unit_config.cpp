// Configuration changes: the replies to unit creation, import, deletion and
// export, migration, mirror split, verify and rebuild, and to drive addition,
// removal and the controller rescan, which the library reads back (new unit
// numbers, drive statuses, unit lists) to decide what happened.
#include "tests/fuzz/fuzz_driver.h"
#include "vk_cli/access/api/drive_config.h"
#include "vk_cli/access/api/unit_create.h"
#include "vk_cli/access/api/unit_maintenance.h"

namespace {

using namespace vk;
using FDP = FuzzedDataProvider;

// Drives of the controller at the ports the input names.
ApiHandleList128 drives(FDP& in, ApiHandle c) {
    // Builds a member list of zero to eight drives on the chosen controller, each at a port byte
    // from the input that may name no drive at all; zero is allowed, so an empty list reaches the
    // calls too.
    ApiHandleList128 list;
    list.clear();
    int32_t n = 0;
    const int count = in.ConsumeIntegralInRange<int>(0, 8);
    for (int i = 0; i < count; ++i)
        list.append(ApiHandle::of(kHandleDrive, c.controller(), in.ConsumeIntegral<uint8_t>()), n);
    // The count is taken from n, which every append is handed, not from the loop's count.
    list.count = n;
    return list;
}

ApiHandle unit(FDP& in, ApiHandle c) {
    // The status of api_make_unit_handle is not checked, so u holds whatever the call leaves in
    // it, starting from blank.
    ApiHandle u = ApiHandle::blank();
    // Only the third address field comes from the input, from 0 to 32; the other three are fixed
    // at 0xFF.
    api_make_unit_handle(c.controller(), 0xFF, in.ConsumeIntegralInRange<uint8_t>(0, 32), 0xFF,
                         0xFF, &u);
    return u;
}

void create(FDP& in) {
    ApiHandle c = vkfuzz::anyController(in);
    ApiHandleList128 members = drives(in, c);
    ApiHandle made;
    // The consume calls in this argument list run in an order C++ leaves unspecified, so which
    // input bytes become which argument can differ between compilers.
    api_create_unit_grouped(&members, in.ConsumeIntegralInRange<int32_t>(0, 16),
                            in.PickValueInArray({0, 16, 64, 128, 256, 1024}), in.ConsumeBool(),
                            &made, in.ConsumeIntegralInRange<int32_t>(0, 16));
}

void importAndRemove(FDP& in) {
    ApiHandle c = vkfuzz::anyController(in);
    ApiHandleList128 members = drives(in, c);
    ApiHandleList128 units;
    units.clear();
    // The import's result is not looked at; the unit drawn next gets one of three calls, chosen by
    // the input, whatever the import did.
    api_import_unit(&members, in.ConsumeBool(), &units);
    ApiHandle u = unit(in, c);
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            api_delete_unit(u, in.ConsumeBool());
            break;
        case 1:
            api_export_unit(u, in.ConsumeBool());
            break;
        default:
            api_remove_unit(u, in.ConsumeBool());
    }
}

void maintain(FDP& in) {
    ApiHandle c = vkfuzz::anyController(in);
    // The unit and the member list are drawn before the switch, so every case uses up the same
    // prefix of the input before its own bytes.
    ApiHandle u = unit(in, c);
    ApiHandleList128 members = drives(in, c);
    ApiHandleList128 units;
    units.clear();
    switch (in.ConsumeIntegralInRange<int>(0, 6)) {
        case 0:
            api_migrate_unit(u, &members, in.ConsumeIntegralInRange<int32_t>(0, 16), 64,
                             in.ConsumeBool(), in.ConsumeIntegralInRange<int32_t>(0, 8));
            break;
        case 1:
            api_split_mirror(u, in.ConsumeBool(), &units);
            break;
        case 2:
            // Cases 2 and 4 pair a start with its stop or resume, so each state change and its
            // undo meet the replies in one input.
            api_start_unit_verify(u);
            api_stop_unit_verify(u);
            break;
        case 3:
            api_rebuild_unit(u, &members, in.ConsumeBool());
            break;
        case 4:
            api_pause_unit_rebuild(u);
            api_resume_unit_rebuild(u);
            break;
        case 5:
            api_flush_unit_write_cache(u);
            api_disable_unit_write_cache(u);
            break;
        default:
            api_enable_unit_ignore_ecc(u);
    }
}

void drivesAndRescan(FDP& in) {
    ApiHandle c = vkfuzz::anyController(in);
    ApiHandle d;
    // The added and the removed drive each take their own port byte, so they are usually different
    // drives.
    api_add_drive(ApiHandle::of(kHandleDrive, c.controller(), in.ConsumeIntegral<uint8_t>()), &d);
    api_remove_drive(ApiHandle::of(kHandleDrive, c.controller(), in.ConsumeIntegral<uint8_t>()));
    ApiHandleList128 units, found;
    units.clear();
    found.clear();
    // Both output lists are cleared first, so nothing left in their storage reads as a unit the
    // rescan found.
    api_rescan_controller(c, in.ConsumeBool(), &units, &found);
}

// Each entry pairs a label with an operation that takes the input.
const vkfuzz::Op kOps[] = {
    {"create", create},
    {"import, delete, export, remove", importAndRemove},
    {"unit maintenance", maintain},
    {"drives and rescan", drivesAndRescan},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The whole input goes to runOne together with the four operations.
    return vkfuzz::runOne(kOps, data, size);
}
