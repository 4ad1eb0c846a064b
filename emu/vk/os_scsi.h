// The SCSI devices the host's kernel knows, and the kernel files that add
// and remove them: /proc/scsi/scsi (procfs hosts), /sys/class/scsi_host/
// host<N>/scan and /sys/bus/scsi/devices/<h>:<c>:<t>:<l>/delete.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vkemu {

class Scenario;

struct ScsiAddress {
    int host = 0, channel = 0, target = 0, lun = 0;
    bool operator==(const ScsiAddress&) const = default;
    auto operator<=>(const ScsiAddress&) const = default;
    std::string name() const;  // "h:c:t:l"
};

// /proc/scsi/scsi: "Attached devices:" and three lines per device.
std::string procScsiListing(const Scenario& sc);
// The names under /sys/bus/scsi/devices, and whether one is there.
std::vector<std::string> scsiDeviceNames(const Scenario& sc);
bool scsiDeviceListed(const Scenario& sc, const std::string& name);

// One write to each file, as the kernel takes it: 0, or -1 with errno
// (EINVAL for a text it does not parse, ENXIO for an unknown host or a device
// to remove that it does not have). `changed` tells whether the list changed.
int writeProcScsi(Scenario& sc, const std::string& text, bool& changed);
int writeHostScan(Scenario& sc, int host, const std::string& text, bool& changed);
int writeDeviceDelete(Scenario& sc, const std::string& name, const std::string& text,
                      bool& changed);

}  // namespace vkemu
