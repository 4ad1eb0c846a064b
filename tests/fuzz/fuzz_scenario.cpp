// Scenario files as users write them: the emulator loads the input as its
// scenario.json, then the access library discovers the machine and reads
// what the scenario describes (controllers, units, drives, enclosures,
// events), which makes the emulator derive every record from it, and the
// emulator writes the scenario back.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "emu/vk/emulator.h"
#include "emu/vk/scenario.h"
#include "tests/fuzz/emu_sandbox.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/enclosures.h"
#include "vk_cli/access/api/events.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/os/driver_manager.h"

namespace {

using namespace vk;

void readController(ApiHandle c) {
    int32_t family;
    api_get_controller_family(c, &family);
    ApiHandleList128 list;
    list.clear();
    if (api_get_unit_list(c, &list) == 0) {
        for (int i = 0; i < list.count && i < 128; ++i) {
            uint8_t status;
            uint32_t blocks[2];
            ApiHandleList128 members;
            members.clear();
            api_get_unit_status(list.handles[i], &status);
            api_get_unit_capacity(list.handles[i], blocks);
            api_get_subunit_list(list.handles[i], &members);
            api_get_unit_drive_list(list.handles[i], &members);
        }
    }
    list.clear();
    if (api_get_drive_list(c, &list) == 0) {
        uint8_t statuses[128];
        api_get_drive_status_list(list, statuses, sizeof statuses);
    }
    ApiHandleList16 enclosures;
    enclosures.clear();
    api_get_enclosure_list(c, &enclosures);
    ApiEvent e;
    api_get_first_event(c, &e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = vkfuzz::sandbox() + "/scenario.json";
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, data, size) != ssize_t(size)) __builtin_trap();
    ::close(fd);
    try {
        vkemu::resetForTest(vkfuzz::sandbox());
    } catch (const vkemu::ScenarioError&) {
        return 0;  // refused with its reason: what a user should get
    }
    os_mgr_reinit();
    ApiHandleList16 controllers;
    controllers.clear();
    if (api_get_controller_list(&controllers) != 0) return 0;
    for (int i = 0; i < controllers.count && i < 16; ++i) readController(controllers.handles[i]);
    vkemu::scenarioText();
    return 0;
}
