// SAF-TE enclosures on a Drovan channel, and the manager that lights drive
// slots, writes slot status from the drives' states and notices when an
// enclosure's slots change.
#pragma once

#include <map>
#include <string>

#include "ubocli/drovan/model/physical_device.h"
#include "ubocli/drovan/transport/config_pages.h"
#include "ubocli/drovan/transport/device_path.h"

namespace ubo::drovan {

class QuonAdapter;
class QuonHardDrive;

class QuonEnclosure : public Enclosure {
  public:
    QuonEnclosure(Adapter* adapter, Channel* channel, int32_t deviceID, const char* vendor,
                  const char* model, const char* serialNumber, const char* firmwareLevel,
                  int32_t state, const char* fruNumber, const DevicePath& path);
    ~QuonEnclosure() override;
    DROVAN_NODE_NAMES("QuonEnclosure", "Enclosure", Enclosure)
    DevicePath getEnclosurePath() const { return path_; }

    static QuonEnclosure* build(const JovSCSIDeviceDef& def, QuonAdapter* adapter, Channel* channel,
                                const DevicePath& channelPath);

  private:
    DevicePath path_;
};

class QuonSafteManager {
  public:
    // An identify indicator is switched off after this many seconds.
    static constexpr int64_t kIdentifySeconds = 900;

    static ReturnStructure identify(QuonHardDrive* drive, bool on);
    // The slot status of every slot of every SAF-TE enclosure of the
    // adapter, from the states of the drives in them; with a drive, only
    // that drive's slot is written (the others are written zero).
    static ReturnStructure updateSlotStatus(QuonAdapter* adapter, QuonHardDrive* drive);
    static ReturnStructure clearSlotStatus(QuonAdapter* adapter, QuonHardDrive* drive);
    static bool slotsChanged(QuonAdapter* adapter);
    // True when the drive's indicator is off or has just been switched off
    // for having been on longer than kIdentifySeconds.
    static bool identifyExpired(QuonHardDrive* drive);
    static std::string makeDeviceKey(QuonHardDrive* drive);
    static std::string makeEnclosureKey(QuonEnclosure* enclosure);
    // The status and second byte of a drive's slot.
    static void slotBytes(const QuonHardDrive* drive, uint8_t* status, uint8_t* second);

    // For tests: the two maps.
    static std::map<std::string, int64_t>& identifyTimers();
    static std::map<std::string, int32_t>& slotHash();

  private:
    static ReturnStructure writeSlots(QuonAdapter* adapter, QuonHardDrive* drive, bool clear);
};

}  // namespace ubo::drovan
