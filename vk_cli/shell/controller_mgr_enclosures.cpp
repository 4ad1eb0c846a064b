// The enclosures the registry keeps: the top-level enclosures eK of family
// 6 and 7 controllers, and one summary object per enclosure of a family 8
// (or later) controller, whose own objects the controller holds.
#include <climits>
#include <iostream>

#include "vk_cli/access/api/enclosures.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/failure_ledger.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/enclosure.h"
#include "vk_cli/objects/owned_map.h"
#include "vk_cli/shell/controller_mgr.h"

namespace {

constexpr int kNoSuchEnclosure = 112;  // "Specified enclosure does not exist."
constexpr int32_t kFamilyErraltSX6 = 6;
constexpr int32_t kFamilyErraltSX7 = 7;
constexpr int32_t kFamilyHalvane = 8;

// False when the list cannot be read (the library's error stays); a count
// out of range holds no enclosure.
bool enclosureList(vk::ApiHandle controller, vk::ApiHandleList16* list) {
    list->clear();
    list->count = 0;
    if (vk::api_get_enclosure_list(controller, list) != 0) return false;
    if (list->count < 0 || list->count > 16) list->count = 0;
    return true;
}

// K of a top-level name "eK" as the registry writes it (no sign, no
// leading zero); -1 for any other name.
int topLevelNumber(const std::string& name) {
    if (name.size() < 2 || name[0] != 'e' ||
        name.find_first_not_of("0123456789", 1) != std::string::npos ||
        (name.size() > 2 && name[1] == '0'))
        return -1;
    // Nine digits always fit; a longer number is past every number given.
    return name.size() > 10 ? INT_MAX : std::stoi(name.substr(1));
}

}  // namespace

void ControllerMgr::discoverEnclosures(const vk::ApiHandleList16& controllerList) {
    const int count =
        controllerList.count >= 0 && controllerList.count <= 16 ? controllerList.count : 0;
    int base = 0;
    for (int i = 0; i < count; ++i) {
        const vk::ApiHandle controller = controllerList.handles[i];
        int32_t family = -1;
        if (vk::api_get_controller_family(controller, &family) != 0) {
            // A controller whose family could not be read may hold top-level
            // enclosures (reported with its controller): no later number is
            // given either. One of a family this program does not know holds
            // none.
            const vk::ApiErrorRecord* unread = vk::os_mgr_family_error(&vk::os_mgr(), controller);
            if (unread && !undecidedNames)
                undecidedNames = UndecidedNames{base, VK_Exception(unread->text)};
            continue;
        }
        const bool topLevel = family == kFamilyErraltSX6 || family == kFamilyErraltSX7;
        if (!topLevel && family < kFamilyHalvane) continue;
        vk::ApiHandleList16 list;
        if (!enclosureList(controller, &list)) {
            // A family the library does not serve is refused without an
            // error of its own: it has no enclosures.
            if (family > kFamilyHalvane) continue;
            // Otherwise the failure is no answer that there is no enclosure:
            // kept for the summary and the lookups.
            const VK_Exception failure = lastApiError();
            summaryFailures.push_back(failure);
            if (topLevel && !undecidedNames) undecidedNames = UndecidedNames{base, failure};
            continue;
        }
        // Past a top-level list that could not be read the numbers are not
        // known: an enclosure never answers to a name that may be another's.
        if (topLevel && undecidedNames) continue;
        for (int j = 0; j < list.count; ++j) {
            // One enclosure that cannot be built is reported like a
            // controller that cannot: the others are still served. What
            // fails is about the enclosure alone: the commands that show it
            // fail, not every command of the controller its requests go
            // through. One whose number cannot be read concerns every
            // enclosure of its kind.
            const std::string topLevelName = "e" + std::to_string(base + j);
            std::string object = topLevel ? "/" + topLevelName : "/c*/e*";
            try {
                uint8_t controllerId = 0;
                uint8_t enclosureId = 0;
                if (vk::api_decode_enclosure_handle(list.handles[j], &controllerId, &enclosureId) !=
                    0)
                    throwLastApiError();
                const std::string owner = "c" + std::to_string(controllerId);
                if (!topLevel) {
                    const std::string name = "/" + owner + "/e" + std::to_string(enclosureId);
                    object = name;
                    failures::ObjectScope building(name);
                    storeOwned(controllerEnclosures, name,
                               new Enclosure(name, enclosureId, list.handles[j]));
                } else if (controllers.count(owner) != 0) {
                    // The enclosures of a controller that could not be built
                    // (already reported) keep their numbers but are left out.
                    failures::ObjectScope building(object);
                    storeOwned(topLevelEnclosures, topLevelName,
                               new EnclosureFostrel(this, topLevelName, base + j, controllerId,
                                                    list.handles[j]));
                }
            } catch (VK_Exception& e) {
                noteFailedObject(e, object);
                summaryFailures.push_back(e);
                if (topLevel) topLevelFailures.insert_or_assign(topLevelName, e);
                std::cerr << e.getMessage() << std::endl;
            }
        }
        if (topLevel) base += list.count;
    }
}

void ControllerMgr::release() {
    for (auto& entry : controllers) delete entry.second;
    controllers.clear();
    for (auto& entry : controllerEnclosures) delete entry.second;
    controllerEnclosures.clear();
    for (auto& entry : topLevelEnclosures) delete entry.second;
    topLevelEnclosures.clear();
}

EnclosureFostrel* ControllerMgr::getEnclosure(const std::string& name) {
    // A command that names an enclosure covers it, one that could not be
    // built too.
    failures::coverNamed("/" + name);
    auto it = topLevelEnclosures.find(name);
    if (it != topLevelEnclosures.end()) return it->second;
    auto failed = topLevelFailures.find(name);
    if (failed != topLevelFailures.end()) throw failed->second;
    // A name the failed list leaves undecided is about that name.
    if (undecidedNames && topLevelNumber(name) >= undecidedNames->from) {
        VK_Exception error = undecidedNames->error;
        noteFailedObject(error, "/" + name);
        throw error;
    }
    throw VK_Exception(kNoSuchEnclosure);
}

void ControllerMgr::showEnclosureSummary() {
    failures::cover("/c*/e*");
    failures::cover("/e*");
    // Only the very first row of the whole summary carries a header.
    bool first = true;
    for (auto& entry : controllerEnclosures) {
        entry.second->showSummaryRow(first);
        first = false;
        std::cout.flush();
    }
    for (auto& entry : topLevelEnclosures) {
        entry.second->showTopLevelSummaryRow(first);
        first = false;
        std::cout.flush();
    }
    // The rows of the enclosures that could be read are shown; a list that
    // could not be read, or an enclosure that could not be built, fails the
    // summary.
    if (!summaryFailures.empty()) throw summaryFailures.front();
}
