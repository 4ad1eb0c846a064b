/*
 * Classifies an address by which of its fields are set, prints it as a fixed block of text, and
 * writes its fields as unsigned attributes. An address without an adapter ID is INVALID whatever
 * else it holds. The chunk ID takes no part in the classification.
 */
#include "ubocli/drovan/model/addr.h"

#include "ubocli/drovan/model/writer.h"

namespace ubo::drovan {

// The order of the tests matters. A logical drive may carry an array ID or not: (0, 2, 1, unset,
// unset) and (0, unset, 1, unset, unset) are both LOGICAL. A device needs its channel, so (0,
// unset, unset, unset, 3) falls through to INVALID.
Addr::Type Addr::getType() const {
    if (adapterID_ == kUnset) return INVALID;
    const bool array = arrayID_ != kUnset, logical = logicalDriveID_ != kUnset,
               channel = channelID_ != kUnset, device = deviceID_ != kUnset;
    if (!array && !logical && !channel && !device) return ADAPTER;
    if (array && !logical && !channel && !device) return ARRAY;
    if (logical && !channel && !device) return LOGICAL;
    if (!array && !logical && channel && device) return DEVICE;
    if (!array && !logical && channel && !device) return CHANNEL;
    return INVALID;
}

void Addr::dump(FILE* out) const {
    // Indexed by the Type value, so the entries must keep the enum's order: six entries for six
    // values.
    static const char* const kTypeLines[] = {
        "Type                =ADAPTER\n", "Type                =???\n",
        "Type                =LOGICAL\n", "Type                =DEVICE\n",
        "Type                =CHANNEL\n", "Type                =INVALID\n",
    };
    static const char kRule[] = "-------------------------------------------------\n";
    std::fprintf(out, "%s", kRule);
    std::fprintf(out, "%s", kTypeLines[getType()]);
    std::fprintf(out, "getAdapterID()      =%d\n", adapterID_);
    std::fprintf(out, "getArrayID()        =%d\n", arrayID_);
    std::fprintf(out, "getLogicalDriveID() =%d\n", logicalDriveID_);
    std::fprintf(out, "getChannelID()      =%d\n", channelID_);
    std::fprintf(out, "getDeviceID()       =%d\n", deviceID_);
    std::fprintf(out, "%s", kRule);
}

// The cast keeps kUnset as 2147483647, but a negative ID would appear as a large unsigned number.
void Addr::writeAttributes(Writer& w) const {
    w.attrUInt("adapterID", static_cast<unsigned>(adapterID_));
    w.attrUInt("arrayID", static_cast<unsigned>(arrayID_));
    w.attrUInt("logicalDriveID", static_cast<unsigned>(logicalDriveID_));
    w.attrUInt("channelID", static_cast<unsigned>(channelID_));
    w.attrUInt("deviceID", static_cast<unsigned>(deviceID_));
    w.attrUInt("chunkID", static_cast<unsigned>(chunkID_));
}

}  // namespace ubo::drovan
