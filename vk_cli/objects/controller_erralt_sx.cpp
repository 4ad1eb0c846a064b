#include "vk_cli/objects/controller_erralt_sx.h"

#include "vk_cli/access/dispatch/dispatch.h"

ControllerErraltSX::ControllerErraltSX(const std::string& name, int number, vk::ApiHandle handle)
    : ControllerRindle(name, number, handle) {
    int32_t answer = -1;
    if (vk::api_get_controller_family(handle, &answer) != 0) throwApiError();
    // Any other answer keeps the code every newer family starts with.
    if (answer == kFamily || answer == kFamilyBus) family = answer;
}
