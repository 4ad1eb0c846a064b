// The object library for Drovan adapters: the tree of everything the
// drivers report, rebuilt on request, and the operations on its nodes, each
// run under a lock file that every process of the program shares.
#pragma once

#include <map>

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
    // False while the tree lacks what a failed read would have added (the
    // driver failed it, or the adapter or a device answered it with a
    // failure status): the last getSystemConfig answered that failure.
    bool treeWhole() const { return incomplete_.empty(); }
    // The same for one adapter's subtree: whether it holds all the adapter
    // answered, and when not, the failure it answers for (the first of its
    // reads that failed, or the failure of a change that acted on it).
    bool adapterWhole(int32_t adapterID) const { return incomplete_.count(adapterID) == 0; }
    ReturnStructure adapterFailure(int32_t adapterID) const;
    // A change that failed after some of its writes took effect: the
    // adapter's subtree no longer shows what its drives hold, until the next
    // getSystemConfig builds it again.
    void markIncomplete(int32_t adapterID, const ReturnStructure& failure) {
        incomplete_.emplace(adapterID, failure);
    }
    // Deletes the tree, builds a new one from the drivers and writes it as
    // XML into the caller's text.
    ReturnStructure getSystemConfig(char** xml) override;
    ReturnStructure getControllerCount(int32_t* count) override;
    ReturnStructure scsiPassthrough(Addr device, ScsiRequest* request) override;
    ReturnStructure syncRescan(Addr adapter) override;
    ReturnStructure asyncRescan(Addr adapter) override;
    ReturnStructure getTasks(Addr logicalDrive, char** xml) override;
    ReturnStructure createLogicalDrive(Addr adapter, LogicalDriveSpec& spec) override;
    ReturnStructure getEvents(Addr adapter, uint32_t first, char** xml) override;
    // The kind must be 2.
    ReturnStructure importConfiguration(Addr adapter, int32_t kind, ByteBuffer* data) override;
    ReturnStructure exportConfiguration(Addr adapter, ByteBuffer* data) override;
    // The operations below check the class of the node the address names
    // and refuse (-2) a node of any other class.
    ReturnStructure setWriteCacheMode(Addr a, intptr_t value) override;
    // The logical drive's rename, which setWriteCacheMode hands a name to.
    ReturnStructure renameLogicalDrive(Addr logicalDrive, const char* name);
    ReturnStructure setPhysicalDriveCache(Addr logicalDrive, int32_t unused, int32_t mode) override;
    ReturnStructure setWriteCacheDisabled(Addr a, bool disabled) override;
    ReturnStructure synchronizeLogicalDrive(Addr logicalDrive, bool repair) override;
    ReturnStructure initializeLogicalDrive(Addr logicalDrive, int32_t mode, int32_t level) override;
    ReturnStructure deleteLogicalDrive(Addr logicalDrive) override;
    // As deleteLogicalDrive; a failure's `note` names the members whose
    // metadata the delete had already wiped, and `deleted` (when given) says
    // whether the array is gone all the same.
    ReturnStructure deleteLogicalDrive(Addr logicalDrive, std::string* note,
                                       bool* deleted = nullptr);
    ReturnStructure reactivateLogicalDrive(Addr a, int32_t value) override;
    ReturnStructure setDeviceState(Addr device, int32_t state) override;
    ReturnStructure createDedicatedSpare(Addr hardDrive, AddrCollection logicalDrives) override;
    ReturnStructure identifyDevice(Addr a, bool off) override;
    ReturnStructure setPriority(Addr a, int32_t value, int32_t level) override;
    ReturnStructure abortTask(Addr logicalDrive, int32_t value) override;
    ReturnStructure checkSpares(Addr adapter) override;
    virtual bool isSupported(const char* name);

  protected:
    // The node the address names, and the adapter node of its adapter id.
    RaidObject* objectAt(const Addr& a);
    RaidObject* adapterOf(const Addr& a);
    // The node when it is of the class, else null.
    template <class T>
    T* objectOf(const Addr& a, const char* className) {
        RaidObject* n = objectAt(a);
        return n && n->isA(className) ? static_cast<T*>(n) : nullptr;
    }
    ReturnStructure rescan(const Addr& a, bool asynchronous);
    // The answer of a change to the adapter of `a` (create, rename, delete).
    // One that a failed command ended may have acted before it, and nothing
    // is rolled back: the adapter's subtree is marked incomplete, so that the
    // next lookup builds it again from what the drives hold.
    ReturnStructure changed(const Addr& a, const ReturnStructure& r);

    // Holds the library lock for one node operation. An operation whose
    // lock cannot be had does nothing and answers refusal(): without it
    // another process could change the same adapter at the same time.
    class Hold {
      public:
        explicit Hold(LinuxLocker& l) : l_(l), held_(l.lock()) {}
        ~Hold() {
            if (held_) l_.unlock();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        bool held() const { return held_; }
        ReturnStructure refusal() const { return l_.notLocked(); }

      private:
        LinuxLocker& l_;
        bool held_;
    };
    LinuxLocker& lock() { return *lock_; }
    // The answer of op, run under one Hold; refusal() when the lock cannot be had.
    template <class Op>
    ReturnStructure underLock(Op&& op) {
        Hold hold(lock());
        if (!hold.held()) return hold.refusal();
        return op();
    }

  private:
    QuonSystem* root_;
    std::map<int32_t, ReturnStructure> incomplete_;
    LinuxLocker* lock_;
};

}  // namespace ubo::drovan
