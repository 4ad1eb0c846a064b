/*
 * Chooses the data-area size a request needs from its type code: the data-out buffer, the data-in
 * buffer, the larger of the two, or none.
 */
#include "ubocli/drovan/transport/scsi_request.h"

#include <algorithm>

namespace ubo::drovan {

ScsiRequest::ScsiRequest(const ByteBuffer& commandBlock, int type)
    : type_(type), commandBlock_(commandBlock) {}

int32_t ScsiRequest::getTransferLength() const {
    switch (type_) {
        case kDataOut:
        case kDataOutSense:
            return dataOut_.getLength();
        case kBoth:
            // One area serves both directions, so it must fit the larger; for example, 512 bytes
            // in and 64 bytes out need 512.
            return std::max(dataIn_.getLength(), dataOut_.getLength());
        case kDataIn:
        case kDataInSense:
            return dataIn_.getLength();
        // kNoData and any unknown type code need no data area.
        default:
            return 0;
    }
}

}  // namespace ubo::drovan
