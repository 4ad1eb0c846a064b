#include "ubocli/api/pck_devices.h"

#include "ubocli/os/raw_scsi.h"

namespace ubo {

void PCK_ValidateDeviceList(ORVAPI_CONTEXT& context, uint32_t busKind, const ORV_DEVICE_ID* devices,
                            uint32_t count) {
    if (devices == nullptr) throw ORV_STATUS{ORV_STS_BAD_PARAMETER};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t bus = devices[i].bus;
        if (bus >= context.generalInformation.busCount) throw ORV_STATUS{ORV_STS_BUS_OUT_OF_RANGE};
        // The context keeps the kinds of its first buses; later ones are ordinary.
        uint32_t kind = bus < kBusKindCount ? context.busKinds[bus] : kBusKindOrdinary;
        if (kind != busKind) throw ORV_STATUS{ORV_STS_WRONG_BUS_KIND};
    }
}

}  // namespace ubo
