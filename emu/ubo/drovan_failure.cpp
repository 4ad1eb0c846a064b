// A Drovan drive that fails as a real one does. A device with "fail_after": N
// serves N more requests to its adapter (the library's event thread polls
// count too) and fails before the next one. An array that holds it has that
// member failed: a mirror runs on degraded (status 2), an array without
// redundancy goes offline (status 1); the controller queues a fatal disk
// failure event for the member. A drive in no array, or a spare's, is marked
// failed. The library's automatic failover then finds the degraded array at
// its next check and rebuilds it onto a spare that serves it.
#include <stdexcept>
#include <string>

#include "emu/common/json_fields.h"
#include "emu/ubo/drovan_internal.h"

namespace drovanemu {

namespace {

// Event record of a failed member: status 0x80, qualifier 3
// (SetFatalDiskFail), sense key 3 (DeviceEvent), code 130 (DeviceFailed).
constexpr int kGenerated = 0x80, kFatalDiskFail = 3, kDeviceEvent = 3, kDeviceFailed = 130;
// Array statuses: a mirror runs on degraded; an array without redundancy
// goes offline until it is reactivated.
constexpr int kArrayOffline = 1, kArrayDegraded = 2;

bool count(const Json& device, int64_t& left) {
    if (!device.is_object() || !device.contains("fail_after")) return false;
    // A count that is no count never fires (a scenario that holds one is
    // refused when it is loaded).
    return emucommon::wholeNumber(device["fail_after"], left);
}

void fail(Json& adapter, int channel, int id) {
    int member = 0;
    auto i = arrayOfDevice(adapter, channel, id, &member);
    if (i && raidOf(adapter["arrays"][*i]) != Raid::Spare) {
        Json& arr = adapter["arrays"][*i];
        arr["members"][member]["state"] = "failed";
        const Raid r = raidOf(arr);
        arr["status"] = r == Raid::Raid1 || r == Raid::Raid10 ? kArrayDegraded : kArrayOffline;
        recordMemberState(adapter, arr, static_cast<size_t>(member), kRecordFailed);
        Bytes path = logicalPath(slotOf(adapter, *i));
        path.push_back(static_cast<uint8_t>(member));
        adapter["events"].push_back({{"path", path},
                                     {"status", kGenerated},
                                     {"qualifier", kFatalDiskFail},
                                     {"key", kDeviceEvent},
                                     {"code", kDeviceFailed}});
    } else if (Json* d = findDevice(adapter, channel, id)) {
        (*d)["failed"] = true;
    }
}

// Whether a device of these channels counts its requests: most requests
// meet none, and then the walk below, which edits the adapter as it goes,
// has nothing to do.
bool anyCounting(const Json& chans) {
    for (const Json& chan : chans) {
        if (!chan.is_object()) continue;
        auto devices = chan.find("devices");
        if (devices == chan.end() || !devices->is_array()) continue;
        int64_t left = 0;
        for (const Json& d : *devices)
            if (count(d, left)) return true;
    }
    return false;
}

}  // namespace

void wearDevices(Json& adapter, bool& changed) {
    if (!adapter.contains("channels") || !adapter["channels"].is_array()) return;
    if (!anyCounting(adapter["channels"])) return;
    // The event list a failure adds to exists before the walk holds the
    // channel list: adding a member to the adapter moves its others.
    const bool hadEvents = adapter.contains("events");
    if (!hadEvents) adapter["events"] = Json::array();
    if (!adapter["events"].is_array()) return;
    Json& chans = adapter["channels"];
    for (size_t c = 0; c < chans.size(); ++c) {
        if (!chans[c].is_object() || !chans[c].contains("devices") ||
            !chans[c]["devices"].is_array())
            continue;
        for (size_t k = 0; k < chans[c]["devices"].size(); ++k) {
            Json& d = chans[c]["devices"][k];
            int64_t left = 0;
            if (!count(d, left)) continue;
            changed = true;
            if (left > 0) {
                d["fail_after"] = left - 1;
                continue;
            }
            d.erase("fail_after");
            int64_t id = 0;
            if (!d.contains("id") || !emucommon::wholeNumber(d["id"], id)) continue;
            try {
                fail(adapter, static_cast<int>(c), static_cast<int>(id));
            } catch (const std::exception&) {
                // An array description the failure cannot be read into keeps it.
            }
        }
    }
    if (!hadEvents && adapter["events"].empty()) adapter.erase("events");
}

}  // namespace drovanemu
