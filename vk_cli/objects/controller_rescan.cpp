// The controller looks for new units and drives and names what it found;
// they become objects from the next command line on.
#include <iostream>
#include <sstream>
#include <string>

#include "vk_cli/objects/controller.h"
#include "vk_cli/shell/action_log.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kInvalidSyntax = 32;  // "Invalid controller command syntax."

int handleCount(const vk::ApiHandleList128& list) {
    const int capacity = static_cast<int>(vk::ApiHandleList128::capacity);
    return list.count < 0 ? 0 : list.count > capacity ? capacity : list.count;
}

vk::ApiHandleList128 emptyList() {
    vk::ApiHandleList128 list;
    list.clear();
    list.count = 0;
    return list;
}

}  // namespace

int Controller::rescan(bool makeOsAware) {
    std::cout << "Rescanning controller /" << name << " for units and drives ..." << std::flush;
    vk::ApiHandleList128 units = emptyList(), drives = emptyList();
    if (g_actionLog->rescanController(handle, makeOsAware, &units, &drives) != 0) {
        std::cout << "Failed." << std::endl;
        throwApiError();
    }
    std::cout << "Done." << std::endl;
    // Each entry is printed as it is decoded: a failing decode ends the
    // listing where it stands.
    std::cout << "Found the following unit(s): [";
    if (handleCount(units) == 0) std::cout << "none";
    for (int i = 0; i < handleCount(units); ++i) {
        uint8_t c = 0, l3 = 0, unit = 0, l1 = 0, l2 = 0;
        if (vk::api_decode_unit_handle(units.handles[i], &c, &l3, &unit, &l1, &l2) != 0)
            throwApiError();
        std::cout << (i ? ", /" : "/") << name << "/u" << int(unit);
    }
    std::cout << "]." << std::endl;
    std::cout << "Found the following drive(s): [";
    if (handleCount(drives) == 0) std::cout << "none";
    for (int i = 0; i < handleCount(drives); ++i) {
        uint8_t c = 0, drive = 0;
        if (vk::api_decode_drive_handle(drives.handles[i], &c, &drive) != 0) throwApiError();
        std::cout << (i ? ", /" : "/") << name << "/p" << int(drive);
    }
    std::cout << "]." << std::endl;
    return 0;
}

// Every noscan word runs one rescan that leaves the OS out; help shows its
// page and the words go on.
int Controller::rescanCommand(std::istream& args) {
    args >> std::ws;
    if (args.eof()) return rescan(true);
    std::string word;
    while (args >> word) {
        if (word.find("noscan") != std::string::npos)
            rescan(false);
        else if (word == "?" || word == "help")
            g_shell->getHelp()->showControllerHelp("rescan");
        else
            throwError(kInvalidSyntax);
    }
    return 0;
}
