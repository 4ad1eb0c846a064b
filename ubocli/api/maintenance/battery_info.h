// The battery backup unit as the API reports it: the controller's status
// record (or, when the controller announces it, its extended record)
// converted into the API's battery record, whose fields count only where
// their validity bit is set.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/maintenance/alarm_battery.h"

namespace ubo {

// Form 1 is the record's first kBatteryForm1Bytes (alarm_battery.h).
constexpr uint32_t kBatteryForm2Bytes = 60;

// VM_Ioctl sub-commands of the battery (SCSI method 3).
enum BatteryRequest : uint32_t {
    kVmBatteryStatus = 0x30000,           // 24 bytes
    kVmBatteryNextRecondition = 0xA0000,  // 4 bytes
    kVmBatteryExtended = 0x700000,        // 56 bytes
};

// Runs the battery's requests with its SCSI method (3) and restores the
// context's method afterwards.
class CBatteryMethodScope {
  public:
    explicit CBatteryMethodScope(ORVAPI_CONTEXT& c) : c_(c), saved_(c.scsiMethodId) {
        c.scsiMethodId = 3;
    }
    ~CBatteryMethodScope() { c_.scsiMethodId = saved_; }
    CBatteryMethodScope(const CBatteryMethodScope&) = delete;
    CBatteryMethodScope& operator=(const CBatteryMethodScope&) = delete;

  private:
    ORVAPI_CONTEXT& c_;
    uint32_t saved_;
};

// Fills `record` (40 bytes in form 1, 60 in form 2, cleared first) from
// the controller's records: the status of the status record's read, or of
// the extended record's when that was read. Runs its requests with the
// battery's SCSI method and restores the context's afterwards.
ORV_STATUS ReadBatteryInfo(ORVAPI_CONTEXT& context, uint32_t form, uint8_t* record);

}  // namespace ubo
