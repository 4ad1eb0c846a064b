// Names of the API error numbers the library records (message class 11).
#pragma once

#include <cstdint>

namespace vk {

enum ApiError : int32_t {
    kApiNoController = 1,          // "No controller"
    kApiNotSupported = 2,          // "Feature not supported"
    kApiNoMemory = 7,              // "Memory allocation failed"
    kApiBadControllerId = 8,       // "Invalid controller ID"
    kApiBadUnitId = 9,             // "Invalid unit ID"
    kApiBadDriveId = 10,           // "Invalid drive ID"
    kApiBadPortId = 11,            // "Invalid port ID"
    kApiDriverNotLoaded = 12,      // "Driver not loaded"
    kApiUnitDescriptor = 13,       // "Retrieving unit descriptor"
    kApiPercentComplete = 17,      // "Failed to get percentage complete"
    kApiNotifyOs = 21,             // "Failed to notify OS of unit change"
    kApiUnitCapacity = 22,         // "Failed to get unit capacity"
    kApiScanBadPort = 24,          // "Scan invalid port"
    kApiUnitIdLookup = 34,         // "Failed to get unit ID"
    kApiBadTaskRate = 45,          // "Invalid task rate"
    kApiPercentBadConfig = 55,     // "Percentage invalid config"
    kApiBadSpinups = 57,           // "Invalid spinups value"
    kApiBadStaggerTime = 58,       // "Invalid stagger time value"
    kApiStripeForConfig = 60,      // "Invalid stripe size for unit configuration"
    kApiPortEmpty = 62,            // "Port empty"
    kApiNoUnit = 63,               // "No unit"
    kApiRemoveNode = 69,           // "Failed to remove device node; ..."
    kApiAddNode = 70,              // "Failed to add device node for new unit"
    kApiNoBbu = 74,                // "Controller has no battery backup unit"
    kApiNoBattery = 75,            // "Battery backup unit has no battery"
    kApiInitInfo = 76,             // "Failed to get unit's initialization information"
    kApiInitInfoConfig = 77,       // "Invalid unit configuration for initialization ..."
    kApiTaskInfo = 78,             // "Failed to get unit's task information"
    kApiTaskInfoConfig = 79,       // "Invalid unit configuration for task information"
    kApiEccPolicyConfig = 82,      // "Invalid unit configuration for ECC policy"
    kApiAtaNotSupported = 83,      // "ATA command is not supported"
    kApiSmartNotSupported = 84,    // "ATA SMART feature is not supported"
    kApiBbuDisabled = 90,          // "Battery backup unit is disabled"
    kApiBinaryArch = 106,          // "Invalid API binary arch, ..."
    kApiNoLuns = 107,              // "Unit has no luns"
    kApiBadLunId = 108,            // "Invalid lun ID"
    kApiNotRebuilding = 112,       // "specified unit or subunit is not in rebuilding state"
    kApiUnitNotFound = 114,        // "Unit not found."
    kApiBufferTooSmall = 116,      // "User buffer is too small."
    kApiBadArgument = 122,         // "Invalid argument or value"
    kApiScsiNotSupported = 123,    // "SCSI command is not supported"
    kApiUnknownEventSource = 131,  // "AEN source not known or not supported"
};

}  // namespace vk
