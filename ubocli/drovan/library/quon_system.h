// Discovery of the Drovan adapters from the SCSI mid-layer's host files, the
// node table it fills, and the root of the library's object tree.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ubocli/drovan/model/adapter.h"
#include "ubocli/drovan/transport/node_table.h"

namespace ubo::drovan {

class QuonAdapter;
class QuonBasicLogicalDrive;

class QuonSystem : public System {
  public:
    QuonSystem();
    ~QuonSystem() override;
    DROVAN_NODE_NAMES("QuonSystem", "System", System)
    // A fresh counting scan of the host files; the tree is not looked at.
    int32_t getControllerCount() override;
    // Hangs one adapter subtree per qualifying host below this empty root.
    void build();
    // The adapters whose subtree lacks what a failed read would have added,
    // by adapter id, each with the first read of its own that failed; an
    // adapter not named here was built whole.
    const std::map<int32_t, ReturnStructure>& incomplete() const { return incomplete_; }
    void setIncomplete(int32_t adapterID, const ReturnStructure& failure) {
        incomplete_.emplace(adapterID, failure);
    }

  private:
    std::map<int32_t, ReturnStructure> incomplete_;
};

// Class-wide operations over the process's node table (QuonNodes).
class LinuxQuonConfigBuilder {
  public:
    // The names the Drovan drivers register under, in scan order.
    static const char* const kDriverNames[10];

    // Scans /proc/scsi/<name>: the number of qualifying hosts. With a
    // record list, appends one record per host, numbered from
    // firstAdapterID.
    static int scanDriver(const char* name, std::vector<QuonNodeRecord>* records,
                          int firstAdapterID);
    // All ten names in order; a building scan replaces the node table.
    static int scanAllDrivers(bool build);
    static int countAdapters() { return scanAllDrivers(false); }
    static void build(QuonSystem* root);
    // Forgets which hosts answered, as at program start; nothing in the
    // library does.
    static void forgetAnswered();
    static bool getNode(int adapterID, QuonNodeRecord* out) {
        return QuonNodes::getNode(adapterID, out);
    }
    // "/dev/" and the name the operating system gives the logical drive, or
    // the empty text.
    static std::string getOSDeviceName(QuonAdapter* adapter, QuonBasicLogicalDrive* drive);

    // One line piece of a host file: the "Drovan" marker, and the number of
    // a "Major:" text at the piece's start (-1 when there is none).
    static bool hasMarker(const char* piece);
    static int majorOf(const char* piece);
};

}  // namespace ubo::drovan
