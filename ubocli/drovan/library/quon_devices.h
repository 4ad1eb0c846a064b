// CD-ROM and tape drives on a Drovan channel, and the INQUIRY texts that
// every device build takes.
#pragma once

#include "ubocli/drovan/model/physical_device.h"
#include "ubocli/drovan/transport/config_pages.h"
#include "ubocli/drovan/transport/device_path.h"

namespace ubo::drovan {

class QuonAdapter;

// The device texts of an INQUIRY reply, each as many characters as its
// field holds (blanks kept), and the serial and FRU numbers that only an
// identity INQUIRY of "IBM" devices gives.
struct InquiryTexts {
    char vendor[9] = {};         // bytes 8-15
    char model[15] = {};         // bytes 16-29: the product field's first 14
    char firmwareLevel[5] = {};  // bytes 32-35
    char serialNumber[9] = "none";
    char fruNumber[13] = "none";
    bool safte = false;  // "SAF-TE" at bytes 44-49: an enclosure that speaks it
};

// Sends INQUIRY with the allocation length and LUN; false when it fails.
bool readInquiry(int nodeKey, const DevicePath& path, int allocationLength, int lun,
                 InquiryTexts& out);
// For a vendor whose first three characters are "IBM": the 164-byte
// INQUIRY with its serial (bytes 36-43) and FRU (114-125) numbers; a
// failure keeps "none".
void readIdentity(int nodeKey, const DevicePath& path, int lun, InquiryTexts& out);
// Transfer rates and speed codes of a device definition on its channel.
void setRates(PhysicalDevice* device, const JovSCSIDeviceDef& def, Channel* channel);
// The channel's path with the target number's low byte appended.
DevicePath devicePathOf(const DevicePath& channelPath, const JovSCSIDeviceDef& def);

class QuonCDROMDrive : public CDROMDrive {
  public:
    QuonCDROMDrive(Adapter* adapter, Channel* channel, int32_t deviceID, const char* vendor,
                   const char* model, const char* serialNumber, const char* firmwareLevel,
                   const char* fruNumber, const DevicePath& path);
    ~QuonCDROMDrive() override;
    DROVAN_NODE_NAMES("QuonCDROMDrive", "CDROMDrive", CDROMDrive)
    DevicePath getPath() const { return path_; }
    static QuonCDROMDrive* build(const JovSCSIDeviceDef& def, QuonAdapter* adapter,
                                 Channel* channel, const DevicePath& channelPath);

  private:
    DevicePath path_;
};

class QuonTapeDrive : public TapeDrive {
  public:
    QuonTapeDrive(Adapter* adapter, Channel* channel, int32_t deviceID, const char* vendor,
                  const char* model, const char* serialNumber, const char* firmwareLevel,
                  const char* fruNumber, const DevicePath& path);
    ~QuonTapeDrive() override;
    DROVAN_NODE_NAMES("QuonTapeDrive", "TapeDrive", TapeDrive)
    DevicePath getPath() const { return path_; }
    static QuonTapeDrive* build(const JovSCSIDeviceDef& def, QuonAdapter* adapter, Channel* channel,
                                const DevicePath& channelPath);

  private:
    DevicePath path_;
};

}  // namespace ubo::drovan
