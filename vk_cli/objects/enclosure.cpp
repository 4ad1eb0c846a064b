// Construction of an enclosure: its protocol, the discovery of its elements,
// the lookups of the path resolver and the release of the elements.
#include "vk_cli/objects/enclosure.h"

#include <iostream>
#include <new>

#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/api/enclosures.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/alarm.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/fan.h"
#include "vk_cli/objects/owned_map.h"
#include "vk_cli/objects/power_supply.h"
#include "vk_cli/objects/slot.h"
#include "vk_cli/objects/temp_sensor.h"
#include "vk_cli/shell/controller_mgr.h"

namespace {

constexpr int kFailedToInstantiate = 21;  // "Failed to instantiate an object."
constexpr int kDeviceNotFound = 111;      // "Device not found."
constexpr int kNoSuchSlot = 113;          // "Specified enclosure slot does not exist."
constexpr int kNoSuchFan = 114;           // "Specified enclosure fan does not exist."
constexpr int kNoSuchTempSensor = 127;   // "Specified enclosure temperature sensor does not exist."
constexpr int kNoSuchPowerSupply = 129;  // "Specified enclosure power supply does not exist."
constexpr int kFamilyHalvane = 8;

constexpr uint8_t kProtocolSafte = 0;
constexpr uint8_t kProtocolSes = 1;

using Decoder = int32_t (*)(vk::ApiHandle, uint8_t*, uint8_t*);

// How one kind of element is found. Without a decoder an element is
// numbered by its place in the list. Without failure lines a failure is
// thrown as the library's text.
template <size_t N>
struct Discovery {
    int32_t (*list)(vk::ApiHandle, vk::ApiHandleList<N>*);
    Decoder decode;
    const char* prefix;
    const char* listFailure;
    const char* decodeFailure;
};

template <class T, size_t N>
bool discover(Enclosure* enclosure, std::map<std::string, T*>& map, const Discovery<N>& how) {
    vk::ApiHandleList<N> list;
    list.clear();
    list.count = 0;
    // A list that cannot be read is said, and the command ends as failed.
    auto fail = [](const char* line) {
        if (line == nullptr) throwLastApiError();
        std::cout << line << std::endl;
        noteFailedRead();
        return false;
    };
    if (how.list(enclosure->getHandle(), &list) != 0) return fail(how.listFailure);
    const int count = list.count >= 0 && list.count <= static_cast<int>(N) ? list.count : 0;
    for (int i = 0; i < count; ++i) {
        unsigned index = static_cast<unsigned>(i);
        if (how.decode != nullptr) {
            uint8_t enclosureIndex = 0;
            uint8_t elementIndex = 0;
            if (how.decode(list.handles[i], &enclosureIndex, &elementIndex) != 0)
                return fail(how.decodeFailure);
            index = elementIndex;
        }
        const std::string name = how.prefix + std::to_string(index);
        T* element = nullptr;
        try {
            element = new T(enclosure, name, static_cast<int>(index), list.handles[i]);
        } catch (const std::bad_alloc&) {
            throw VK_Exception(kFailedToInstantiate);
        }
        storeOwned(map, name, element);
    }
    return true;
}

template <class T>
void release(std::map<std::string, T*>& map) {
    for (auto& entry : map) delete entry.second;
    map.clear();
}

}  // namespace

Enclosure::Enclosure(const std::string& name, int number, vk::ApiHandle handle)
    : name(name), number(number), handle(handle) {
    protocol = getProtocolText();
    path = "/" + name;
    discoverElements();
}

Enclosure::~Enclosure() {
    releaseElements();
}

void Enclosure::releaseElements() {
    release(fans);
    release(slots);
    release(powerSupplies);
    release(tempSensors);
    release(alarms);
}

std::string Enclosure::getProtocolText() {
    uint8_t code = 0xFF;
    if (vk::api_get_enclosure_protocol(handle, &code) != 0) throwLastApiError();
    if (code == kProtocolSafte) return "SAF-TE";
    if (code == kProtocolSes) return "SES";
    return "Unknown";
}

void Enclosure::discoverElements() {
    try {
        fansListed = discoverFans();
        slotsListed = discoverSlots();
        suppliesListed = discoverPowerSupplies();
        sensorsListed = discoverTempSensors();
        const bool alarmsFound = discoverAlarms();
        discoveryFailed =
            !fansListed && !slotsListed && !suppliesListed && !sensorsListed && !alarmsFound;
        // The lists hold the elements that could be read; a part of the
        // enclosure that could not be read is kept to be reported.
        if (vk::api_check_enclosure_elements(handle) != 0) unreadElements = lastApiError();
    } catch (...) {
        // The enclosure is not created: the elements made so far go with it.
        releaseElements();
        throw;
    }
}

bool Enclosure::discoverFans() {
    static const Discovery<16> how = {vk::api_get_fan_list, vk::api_decode_fan_handle, "fan",
                                      "Error: Cannot get fan ID list from API",
                                      "Error: Cannot get fan number from API"};
    return discover(this, fans, how);
}

bool Enclosure::discoverSlots() {
    static const Discovery<128> how = {vk::api_get_slot_list, vk::api_decode_slot_handle, "slot",
                                       "Error: Cannot get slot ID list from API",
                                       "Error: Cannot get slot number from API"};
    return discover(this, slots, how);
}

bool Enclosure::discoverPowerSupplies() {
    static const Discovery<16> how = {vk::api_get_power_supply_list, nullptr, "pwrs",
                                      "Error: Cannot get power supply ID list from API", nullptr};
    return discover(this, powerSupplies, how);
}

bool Enclosure::discoverTempSensors() {
    static const Discovery<32> how = {vk::api_get_temp_sensor_list, nullptr, "temp",
                                      "Error: Cannot get temp sensor ID list from API", nullptr};
    return discover(this, tempSensors, how);
}

bool Enclosure::discoverAlarms() {
    // An enclosure whose alarms cannot be read is not built at all.
    static const Discovery<16> how = {vk::api_get_alarm_list, vk::api_decode_alarm_handle, "alm",
                                      nullptr, nullptr};
    return discover(this, alarms, how);
}

void Enclosure::requireAllElements() const {
    if (unreadElements) throw *unreadElements;
}

template <class T>
T* Enclosure::lookUp(const std::map<std::string, T*>& map, const std::string& name,
                     int missingCode) const {
    auto it = map.find(name);
    if (it != map.end()) return it->second;
    // An element of a part that could not be read may be the one asked for.
    requireAllElements();
    throw VK_Exception(missingCode);
}

Slot* Enclosure::getSlot(const std::string& elementName) {
    return lookUp(slots, elementName, kNoSuchSlot);
}

Fan* Enclosure::getFan(const std::string& elementName) {
    return lookUp(fans, elementName, kNoSuchFan);
}

TempSensor* Enclosure::getTempSensor(const std::string& elementName) {
    return lookUp(tempSensors, elementName, kNoSuchTempSensor);
}

PowerSupply* Enclosure::getPowerSupply(const std::string& elementName) {
    return lookUp(powerSupplies, elementName, kNoSuchPowerSupply);
}

Alarm* Enclosure::getAlarm(const std::string& elementName) {
    return lookUp(alarms, elementName, kDeviceNotFound);
}

Object* Enclosure::getDoor(const std::string&) {
    throw VK_Exception(kDeviceNotFound);
}

EnclosureFostrel::EnclosureFostrel(ControllerMgr* registry, const std::string& name, int number,
                                   int controllerNumber, vk::ApiHandle handle)
    : Enclosure(name, number, handle) {
    this->controllerNumber = controllerNumber;
    // The registry builds these only for controllers it holds; a lookup
    // here is no command naming the controller.
    controllerFamily =
        registry->getControllers().at("c" + std::to_string(controllerNumber))->getFamily();
}

EnclosureHalvane::EnclosureHalvane(Controller* controller, const std::string& name, int number,
                                   vk::ApiHandle handle)
    : Enclosure(name, number, handle) {
    controllerNumber = controller->getNumber();
    controllerFamily = kFamilyHalvane;
}
