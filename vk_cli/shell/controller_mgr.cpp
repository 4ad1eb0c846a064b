#include "vk_cli/shell/controller_mgr.h"

#include <iostream>

#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/failure_ledger.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/controller_corvane.h"
#include "vk_cli/objects/controller_erralt_sx.h"
#include "vk_cli/objects/controller_halvane.h"
#include "vk_cli/objects/controller_tarsis.h"

namespace {

constexpr int kFamilyNotCompatible = 4;  // catalog: firmware not compatible
constexpr int kNoSuchController = 3;

template <class T>
Controller* makeController(const std::string& name, int number, vk::ApiHandle handle) {
    return new T(name, number, handle);
}

}  // namespace

const std::vector<ControllerMgr::ControllerClass>& ControllerMgr::familyClasses() {
    // A family without a class is refused.
    static const std::vector<ControllerClass> kClasses = {
        {ControllerTarsis::kFamily, makeController<ControllerTarsis>},
        {ControllerCorvane::kFamily, makeController<ControllerCorvane>},
        {ControllerErraltSX::kFamily, makeController<ControllerErraltSX>},
        {ControllerErraltSX::kFamilyBus, makeController<ControllerErraltSX>},
        {ControllerHalvane::kFamily, makeController<ControllerHalvane>},
    };
    return kClasses;
}

ControllerMgr::ControllerMgr() {
    build(familyClasses());
}

ControllerMgr::ControllerMgr(const std::vector<ControllerClass>& classes) {
    build(classes);
}

void ControllerMgr::build(const std::vector<ControllerClass>& classes) {
    // A controller whose family could not be read by an earlier line is
    // asked again: the line sees it as it answers now.
    vk::os_mgr_refresh_families(&vk::os_mgr());
    vk::ApiHandleList16 list;
    list.clear();
    list.count = 0;
    if (vk::api_get_controller_list(&list) != 0) throwLastApiError();
    int count = list.count;
    if (count < 0 || count > static_cast<int>(list.capacity)) count = 0;
    try {
        for (int i = 0; i < count; ++i) {
            const vk::ApiHandle& handle = list.handles[i];
            // A controller of a kind this program does not manage is reported
            // and left out, but nothing failed for it.
            bool unmanaged = false;
            // The object a failure here concerns; a handle that names no
            // controller concerns every command that covers them all.
            std::string object = "/c*";
            try {
                uint8_t number = 0;
                if (vk::api_decode_controller_handle(handle, &number) != 0) throwLastApiError();
                object = "/c" + std::to_string(number);
                int32_t family = -1;
                if (vk::api_get_controller_family(handle, &family) != 0) {
                    // The families are all read before the first line: a
                    // failed read is reported with its own error.
                    const vk::ApiErrorRecord* failed =
                        vk::os_mgr_family_error(&vk::os_mgr(), handle);
                    if (failed) throw VK_Exception(failed->text);
                    unmanaged = true;
                    throwLastApiError();
                }
                std::string name = "c" + std::to_string(number);
                const ControllerClass* kind = nullptr;
                for (const ControllerClass& c : classes)
                    if (c.family == family) kind = &c;
                unmanaged = kind == nullptr;
                if (unmanaged) throw VK_Exception(kFamilyNotCompatible);
                Controller* made = nullptr;
                {
                    // What fails while it is built is about this controller.
                    failures::ObjectScope building(object);
                    made = kind->make(name, number, handle);
                }
                Controller*& slot = controllers[name];
                delete slot;
                slot = made;
            } catch (VK_Exception& e) {
                std::cerr << e.getMessage() << std::endl;
                // Reported on every line; it fails the lines that cover
                // this controller.
                if (!unmanaged) {
                    ++setupFailures;
                    failures::note(object);
                }
            }
        }
        discoverEnclosures(list);
    } catch (...) {
        release();
        throw;
    }
}

ControllerMgr::~ControllerMgr() {
    release();
}

Controller* ControllerMgr::getController(const std::string& name) {
    auto it = controllers.find(name);
    if (it == controllers.end()) throw VK_Exception(kNoSuchController);
    // A command that names a controller covers it.
    failures::cover("/" + name);
    return it->second;
}
