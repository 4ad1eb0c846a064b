// The enclosures a controller of family 8 or above holds itself, /cN/eM.
#include "vk_cli/access/api/enclosures.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/failure_ledger.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/enclosure.h"
#include "vk_cli/objects/owned_map.h"

namespace {

constexpr int kNoSuchEnclosure = 112;  // "Specified enclosure does not exist."

}  // namespace

void Controller::buildEnclosures() {
    vk::ApiHandleList16 list;
    list.clear();
    list.count = 0;
    // A list that cannot be read is no answer that there is no enclosure:
    // its error answers every lookup.
    if (vk::api_get_enclosure_list(handle, &list) != 0) {
        enclosureListFailure = lastApiError();
        return;
    }
    const int count = list.count >= 0 && list.count <= 16 ? list.count : 0;
    for (int i = 0; i < count; ++i) {
        uint8_t controllerId = 0;
        uint8_t enclosureId = 0;
        if (vk::api_decode_enclosure_handle(list.handles[i], &controllerId, &enclosureId) != 0)
            throwApiError();
        const std::string enclosureName = "e" + std::to_string(enclosureId);
        // One enclosure that cannot be built leaves the controller and its
        // other enclosures be; a lookup of it answers its error. What fails
        // while it is built is about the enclosure alone: the controller it
        // is built for still serves its other commands.
        const std::string object = "/" + name + "/" + enclosureName;
        Enclosure* made = nullptr;
        try {
            failures::ObjectScope building(object, failures::ObjectScope::Reach::Own);
            made = new EnclosureHalvane(this, enclosureName, enclosureId, list.handles[i]);
        } catch (VK_Exception& e) {
            noteFailedObject(e, object);
            enclosureFailures.insert_or_assign(enclosureName, e);
            continue;
        }
        storeOwned(enclosures, enclosureName, made);
    }
}

Enclosure* Controller::getEnclosure(const std::string& enclosureName) {
    // A command that names an enclosure covers it, one that could not be
    // built too.
    failures::coverNamed("/" + name + "/" + enclosureName);
    auto it = enclosures.find(enclosureName);
    if (it != enclosures.end()) return it->second;
    auto failed = enclosureFailures.find(enclosureName);
    if (failed != enclosureFailures.end()) throw failed->second;
    if (enclosureListFailure) throw *enclosureListFailure;
    throw VK_Exception(kNoSuchEnclosure);
}
