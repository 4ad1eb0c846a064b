// The /proc and /sys texts discovery reads: /proc/devices, the driver's
// /proc/scsi directory and host files, the sysfs host list and stats files,
// and /proc/scsi/scsi when a unit's OS devices are looked up.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "tests/vk_cli/support/fake_seam.h"
#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/access/os/os_awareness.h"

namespace {

using namespace vk;

std::vector<std::string> names(FuzzedDataProvider& in) {
    std::vector<std::string> out;
    size_t n = in.ConsumeIntegralInRange<size_t>(0, 20);
    for (size_t i = 0; i < n; ++i) out.push_back(in.ConsumeRandomLengthString(80));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vktest::FakeSeam seam;
    FuzzedDataProvider in(data, size);
    seam.release = in.ConsumeRandomLengthString(64);
    seam.files["/proc/devices"] = in.ConsumeRandomLengthString(4096);
    seam.files["/proc/scsi/scsi"] = in.ConsumeRandomLengthString(4096);
    // Every driver's node range exists, so discovery gets as far as the texts let it.
    seam.addNodes("vke", 253);
    seam.addNodes("vka", 254);
    seam.addNodes("vkn", 252);
    for (const char* driver : {"vn-xxxx", "vn-kxxx", "vn-nv"}) {
        if (!in.ConsumeBool()) continue;
        std::string dir = std::string("/proc/scsi/") + driver;
        seam.dirs[dir] = names(in);
        for (const std::string& host : seam.dirs[dir])
            seam.files[dir + "/" + host] = in.ConsumeRandomLengthString(256);
    }
    if (in.ConsumeBool()) seam.dirs["/proc/scsi/vn-kxxx_vm40"] = {};
    seam.dirs["/sys/class/scsi_host"] = names(in);
    for (const std::string& host : seam.dirs["/sys/class/scsi_host"])
        seam.files["/sys/class/scsi_host/" + host + "/stats"] = in.ConsumeRandomLengthString(256);

    os_mgr_reinit();
    ApiHandleList16 list;
    list.clear();
    if (api_get_controller_list(&list) != 0) return 0;
    for (int i = 0; i < list.count && i < 16; ++i) {
        char version[128];
        api_get_driver_version(list.handles[i], version);
        ApiHandle unit;
        if (api_make_unit_handle(list.handles[i].controller(), 0xFF, in.ConsumeIntegral<uint8_t>(),
                                 0xFF, 0xFF, &unit) == 0)
            os_notify_unit_change(list.handles[i], unit, in.ConsumeIntegralInRange<uint8_t>(0, 1));
    }
    uint8_t exists = 0;
    os_mgr_find_scsi_device(&os_mgr(), in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
                            in.ConsumeIntegral<uint8_t>(), &exists);
    return 0;
}
