// The controller's I/O counters: its total and one row per port.
#include <iostream>
#include <string>

#include "vk_cli/access/api/policies.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/port.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kRefused = 24;  // "Invalid operation(s) for the specified controller."

}  // namespace

void Controller::printIostatHeader() {
    std::cout << "\nObject  Status           Unit   P-IO\n" << std::string(36, '-') << std::endl;
}

void Controller::showIostat() {
    if (family <= vk::kFamilyCorvane) throwError(kRefused);
    vk::ApiIoCounts counts = {};
    if (vk::api_get_controller_io_counts(handle, &counts) != 0) throwApiError();
    printIostatHeader();
    // The total is an unsigned 16-bit counter like the port counts.
    std::cout << Shell::padString("/" + name, 8) << Shell::padText("-", 17)
              << Shell::padText("-", 7) << Shell::padInt(static_cast<uint16_t>(counts.total), 8)
              << std::endl;
    const size_t portLimit = sizeof counts.ports / sizeof counts.ports[0];
    for (size_t i = 0; i < ports.size() && i < portLimit; ++i) {
        auto it = ports.find("p" + std::to_string(i));
        if (it != ports.end()) it->second->showIostatRow(counts.ports[i]);
    }
}
