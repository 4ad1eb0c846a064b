// The availability flags: which command rows exist for the host, the open
// adapter and the build; and the session's adapter.
#include <cstdint>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/interpreter.h"

namespace ubo {

namespace {

// Host OS types of the general information record.
constexpr uint32_t kOsId1 = 1;
constexpr uint32_t kOsId3 = 3;
constexpr uint32_t kOsId10 = 10;

bool IsThisOsFamily(uint32_t os) {
    return os == 4 || os == 5 || os == 9 || os == 11 || os == 12;
}

// OEM codes of the record (field 45).
constexpr uint32_t kOemCode3 = 3;
constexpr uint32_t kOemCode4 = 4;

// Feature flags of the adapter (field 52).
constexpr uint32_t kFeatureSnapshot = 0x1;    // bit 0
constexpr uint32_t kFeatureClustering = 0x2;  // bit 1
constexpr uint32_t kFeatureAlarm = 0x800;     // bit 11

// Adapter word 19 (field 51) values without battery commands.
bool HasNoBatteryCommands(uint32_t word19) {
    return word19 == 4 || word19 == 5;
}

}  // namespace

void CTreskCmdCLI::ComputeContextFlags() {
    const ORV_HANDLE handle = Session->Handle;
    const bool adapterOpen = handle != 0;
    uint32_t flags = kFlagsAll;
    // With no adapter the library answers its local record (this build's OEM
    // code, this host's OS type).
    OrvGetGeneralInformation(handle, ContextInfo);
    const ORV_GENERAL_INFO& info = *ContextInfo;
    flags &= ~kFlagBit17;

    const uint32_t os = info.remoteOsType != 0 ? info.remoteOsType : info.osType;
    if (os == kOsId10) {
        flags &= ~(kFlagOsId1 | kFlagOsId3 | kFlagOsThisFamily);
    } else if (os == kOsId1) {
        flags &= ~(kFlagOsId3 | kFlagOsThisFamily | kFlagOsId10);
    } else if (os == kOsId3) {
        flags &= ~(kFlagOsId1 | kFlagOsThisFamily | kFlagOsId10 | kFlagSnapshot | kFlagBit17);
    } else if (IsThisOsFamily(os)) {
        flags &= ~(kFlagOsId1 | kFlagOsId3 | kFlagOsId10 | kFlagSnapshot | kFlagBit17);
    }

    if (adapterOpen && (info.featureFlags & kFeatureSnapshot) == 0) flags &= ~kFlagSnapshot;
    flags &= ~kFlagBit20;
    if (adapterOpen &&
        ((info.featureFlags & kFeatureClustering) == 0 || !OrvOsHasDriveLetters(kHostOsId))) {
        flags &= ~kFlagPartner;
    }
    if (adapterOpen && HasNoBatteryCommands(info.adapterWord19)) flags &= ~kFlagBattery;
    if (adapterOpen && !IsLabMode()) flags &= ~kFlagLab;
    if (adapterOpen && (info.featureFlags & kFeatureAlarm) == 0) flags &= ~kFlagAlarm;

    flags &= ~kFlagOemByte;
    if (info.oemCode == kOemCode3) {
        flags |= kFlagOem3;
    } else if (info.oemCode == kOemCode4) {
        flags |= kFlagOem4;
    } else {
        flags |= kFlagOemOther;
    }
    Flags = flags;
}

bool IsCommandAvailable(uint32_t mask, uint32_t flags) {
    // A lab bit makes a row available once all its lab bits are set.
    const uint32_t lab = mask & kMaskLabBits;
    if (lab != 0 && (lab & flags) == lab) return true;
    // Rows of other OS families exist when the user asked for all of them.
    const uint32_t cluster = mask & kMaskClusterForAllBits;
    if (cluster != 0 && (cluster & flags) == 0 && ClusterForAll != 0) return true;
    // The OS byte and the OEM byte need any of their bits, the feature bits
    // all of theirs.
    const uint32_t osByte = mask & kMaskOsByte;
    if (osByte != 0 && (osByte & flags) == 0) return false;
    const uint32_t oemByte = mask & kMaskOemByte;
    if (oemByte != 0 && (oemByte & flags) == 0) return false;
    const uint32_t features = mask & kMaskFeatureBits;
    return features == 0 || (features & flags) == features;
}

ORV_STATUS CTreskCmdCLI::CloseSessionAdapter() {
    if (Session->Handle == 0) return ORV_STS_INVALID_HANDLE;  // none open
    return OrvCloseAdapter(Session->Handle);
}

ORV_HANDLE CTreskCmdCLI::GetPartnerHandle(uint32_t index) {
    ORV_HANDLE handle = 0;
    if (OrvGetHandleByIndex(Session->Handle, index, &handle) != ORV_STS_OK) return 0;
    return handle;
}

}  // namespace ubo
