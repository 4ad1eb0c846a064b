// The object library for Drovan adapters: the tree of everything the
// drivers report, rebuilt on request, and the operations on its nodes, each
// run under a lock file that every process of the program shares.
#pragma once

#include "ubocli/drovan/library/quon_system.h"
#include "ubocli/drovan/model/stor_lib.h"
#include "ubocli/drovan/transport/stor_shmem.h"

namespace ubo::drovan {

class QuonLib : public StorLib {
  public:
    QuonLib();
    virtual ~QuonLib();
    QuonLib(const QuonLib&) = delete;
    QuonLib& operator=(const QuonLib&) = delete;

    System* getSystem() override { return root_; }
    // Deletes the tree, builds a new one from the drivers and writes it as
    // XML into the caller's text.
    ReturnStructure getSystemConfig(char** xml) override;
    ReturnStructure getControllerCount(int32_t* count) override;
    ReturnStructure scsiPassthrough(Addr device, ScsiRequest* request) override;
    ReturnStructure syncRescan(Addr adapter) override;
    ReturnStructure asyncRescan(Addr adapter) override;
    ReturnStructure getTasks(Addr logicalDrive, char** xml) override;
    virtual bool isSupported(const char* name);

  protected:
    // The node the address names, and the adapter node of its adapter id.
    RaidObject* objectAt(const Addr& a);
    RaidObject* adapterOf(const Addr& a);
    ReturnStructure rescan(const Addr& a, bool asynchronous);

    // Holds the library lock for one node operation.
    class Hold {
      public:
        explicit Hold(Locker& l) : l_(l) { l_.lock(); }
        ~Hold() { l_.unlock(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        Locker& l_;
    };
    LinuxLocker& lock() { return *lock_; }

  private:
    QuonSystem* root_;
    LinuxLocker* lock_;
};

}  // namespace ubo::drovan
