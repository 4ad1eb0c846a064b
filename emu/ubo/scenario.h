// The family-B machine as the scenario describes it: the host, the driver
// and its adapters, and the /dev node table. The JSON document stays the
// truth: changes edit it and compile it again, so every field the emulator
// does not own is written back exactly as the author wrote it.
//
// Layout (all parts optional):
//   "host":    {"hostname", "uid", "time", "utc_offset"}   shared with family A
//   "devices": {"/dev/<name>": {"type", "major", "minor", "mode", "target"}}
//   "ubo":     {"driver": {...}, "adapters": [...], "char_devices": [...]}
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "emu/common/faults.h"
#include "emu/common/json_fields.h"

namespace uboemu {

using emucommon::Json;
using emucommon::ScenarioError;

struct Host {
    std::string hostname;
    uint32_t uid = 0;
    long utcOffset = 0;                // seconds east of UTC
    std::optional<int64_t> fixedTime;  // none: the real clock
    // Held: the program's sleeps leave the machine's clock where it stands;
    // only a change of `time` in the scenario moves it on.
    bool clockHeld = false;
};

// The family-B driver: one character major for all its adapters.
struct Driver {
    std::string name;  // its /proc/devices and /proc/scsi name
    uint32_t major = 0;
    bool loaded = true;
    // What the driver answers to the library's revision check.
    bool acceptsLibrary = true;
    uint32_t version = 0x04010400;  // 4.1
    uint32_t build = 7420;
};

struct Adapter {
    int host = 0;      // SCSI host number
    size_t index = 0;  // position in ubo.adapters
};

// A Drovan adapter (emu/ubo/drovan.h): the driver it is listed under, its
// SCSI host, its node's numbers (the minor counts the driver's adapters in
// scenario order) and its place in drovan.adapters.
struct DrovanAdapter {
    std::string driver;
    int host = 0;
    uint32_t major = 0, minor = 0;
    size_t index = 0;
};

struct Node {
    enum class Type { Char, Block, Regular, Directory, Symlink };
    Type type = Type::Char;
    uint32_t major = 0, minor = 0, mode = 0600;
    std::string target;  // symlink
};

// Extra /proc/devices lines.
struct CharDevice {
    uint32_t major = 0;
    std::string name;
};

// The fault types an adapter's "faults" list may hold.
#define UBOEMU_FAULT_TYPES "errno", "open", "reply", "cluster", "firmware_reply", "srb"

class Scenario {
  public:
    // Throws ScenarioError when the document cannot be used.
    static Scenario compile(Json doc);
    // This family's default machine (a new sandbox is seeded with it and
    // family A's: emu/common/default_machines.h).
    static std::string defaultText();

    const Host& host() const { return host_; }
    const Driver& driver() const { return driver_; }
    const std::vector<Adapter>& adapters() const { return adapters_; }
    const std::vector<CharDevice>& charDevices() const { return charDevices_; }
    // The SCSI hosts /proc/scsi/<driver> lists, in order: "proc_hosts", or
    // the adapters' hosts.
    const std::vector<int>& procHosts() const { return procHosts_; }
    // The whole text of /proc/devices when the scenario gives it.
    const std::optional<std::string>& procDevicesText() const { return procDevicesText_; }
    const std::map<std::string, Node>& nodes() const { return nodes_; }
    // The adapter that device minor `minor` reaches: the one at SCSI host
    // lowest + minor (the lowest host /proc/scsi/<driver> lists), as the
    // library counts its nodes.
    const Adapter* adapterForMinor(uint32_t minor) const;
    const Adapter* adapterAtHost(int host) const;
    int lowestHost() const;

    // The adapter's part of the document (its fields as the author wrote
    // them); after a change call recompile().
    Json& adapterDoc(const Adapter& a);
    const std::vector<DrovanAdapter>& drovanAdapters() const { return drovan_; }
    const DrovanAdapter* drovanForNode(uint32_t major, uint32_t minor) const;
    Json& drovanDoc(const DrovanAdapter& a);
    const Json& drovanDoc(const DrovanAdapter& a) const;
    void recompile();
    std::string text() const;

    void setNode(const std::string& path, const Node& n);
    // The commands the SCSI mid-layer accepted through /proc/scsi/scsi.
    std::vector<std::string> scsiCommands() const;
    void addScsiCommand(const std::string& line);
    void removeNode(const std::string& path);
    // The fault of the adapter's list that fires for this request.
    std::optional<Json> takeFault(const Adapter& a, std::initializer_list<const char*> types,
                                  const emucommon::FaultQuery& q, emucommon::FaultSpent& spent);

  private:
    Json doc_;
    Host host_;
    Driver driver_;
    std::vector<Adapter> adapters_;
    std::vector<DrovanAdapter> drovan_;
    std::vector<CharDevice> charDevices_;
    std::vector<int> procHosts_;
    std::optional<std::string> procDevicesText_;
    std::map<std::string, Node> nodes_;
};

}  // namespace uboemu
