// Taking a unit off the controller: remove (the unit with its drives),
// export (the unit alone) and delete, each after its confirmation.
#include <iostream>
#include <sstream>

#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/shell/action_log.h"
#include "vk_cli/shell/shell.h"

// Unless quiet, a declined confirmation returns 0 with nothing changed. exportOnly selects the
// export call instead of remove. A nonzero result throws before dropUnit, so the unit stays in the
// map when the call fails.
int Controller::removeUnit(const std::string& unitName, bool makeOsAware, bool exportOnly,
                           bool quiet) {
    LogicalDisk* unit = getUnit(unitName);
    vk::ApiHandle unitHandle = unit->getHandle();
    std::string path = "/" + name + "/" + unitName;
    if (!quiet) {
        std::stringstream warning;
        warning << "Removing " << path << " will take the unit offline.";
        // The unflushed-cache line is added only for a unit whose status text is INOPERABLE.
        if (unit->getStatusText() == "INOPERABLE")
            warning << "\nAny unflushed cache associated with this unit will be deleted.";
        if (!g_shell->confirm(warning)) return 0;
    }
    std::cout << "Removing " << path << " ... " << std::flush;
    int result = exportOnly ? g_actionLog->exportUnit(unitHandle, makeOsAware)
                            : g_actionLog->removeUnit(unitHandle, makeOsAware);
    if (result != 0) throwApiError();
    // After this, unit points to deleted memory, so nothing below reads it.
    dropUnit(unitName);
    std::cout << "Done.\n" << std::endl;
    return 0;
}

int Controller::deleteUnit(const std::string& unitName, bool makeOsAware, bool quiet) {
    if (!quiet) {
        std::stringstream warning;
        warning << "Deleting /" << name << "/" << unitName
                << " will cause the data on the unit to be permanently lost.";
        if (!g_shell->confirm(warning)) return 0;
    }
    std::cout << "Deleting unit c" << number << "/" << unitName << " ..." << std::flush;
    LogicalDisk* unit = getUnit(unitName);
    // Unlike removeUnit, the unit is looked up only after confirmation. A failure prints "Failed."
    // before throwing.
    if (g_actionLog->deleteUnit(unit->getHandle(), makeOsAware) != 0) {
        std::cout << "Failed." << std::endl;
        throwApiError();
    }
    dropUnit(unitName);
    std::cout << "Done.\n" << std::endl;
    return 0;
}

// Deletes the unit object and erases its entry. An unknown name returns without change, so a
// repeated drop does nothing.
void Controller::dropUnit(const std::string& unitName) {
    auto it = units.find(unitName);
    if (it == units.end()) return;
    delete it->second;
    units.erase(it);
}
