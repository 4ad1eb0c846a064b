// The abstract interface of the object library. Every operation an
// implementation does not give answers return code -1.
#pragma once

#include <cstdint>

#include "ubocli/drovan/model/addr.h"
#include "ubocli/drovan/model/byte_buffer.h"
#include "ubocli/drovan/model/return_structure.h"

namespace ubo::drovan {

class System;
class ScsiRequest;

class StorLib {
  public:
    StorLib();

    virtual System* getSystem() = 0;
    // The text pointers of getSystemConfig, getEvents and getTasks designate
    // blocks allocated with new[]: the operation replaces the block and the
    // caller frees the final one.
    virtual ReturnStructure getSystemConfig(char** xml);
    virtual ReturnStructure getControllerCount(int32_t* count);
    virtual ReturnStructure createLogicalDrive(Addr adapter, LogicalDriveSpec& spec);
    virtual ReturnStructure getEvents(Addr adapter, uint32_t selector, char** xml);
    virtual ReturnStructure importConfiguration(Addr adapter, int32_t selector, ByteBuffer* data);
    virtual ReturnStructure exportConfiguration(Addr adapter, ByteBuffer* data);
    // For a hard drive value is the cache setting; for a logical drive it
    // carries the address of a NUL-terminated name.
    virtual ReturnStructure setWriteCacheMode(Addr a, intptr_t value);
    virtual ReturnStructure setPhysicalDriveCache(Addr logicalDrive, int32_t unused, int32_t mode);
    virtual ReturnStructure setWriteCacheDisabled(Addr a, bool disabled);
    virtual ReturnStructure synchronizeLogicalDrive(Addr logicalDrive, bool repair);
    virtual ReturnStructure initializeLogicalDrive(Addr logicalDrive, int32_t a, int32_t b);
    virtual ReturnStructure deleteLogicalDrive(Addr logicalDrive);
    virtual ReturnStructure reactivateLogicalDrive(Addr a, int32_t value);
    virtual ReturnStructure setDeviceState(Addr device, int32_t state);
    virtual ReturnStructure createDedicatedSpare(Addr hardDrive, AddrCollection logicalDrives);
    virtual ReturnStructure identifyDevice(Addr a, bool off);
    virtual ReturnStructure scsiPassthrough(Addr device, ScsiRequest* request);
    virtual ReturnStructure syncRescan(Addr adapter);
    virtual ReturnStructure asyncRescan(Addr adapter);
    virtual ReturnStructure getTasks(Addr logicalDrive, char** xml);
    virtual ReturnStructure setPriority(Addr a, int32_t first, int32_t second);
    virtual ReturnStructure abortTask(Addr logicalDrive, int32_t value);
    virtual ReturnStructure checkSpares(Addr adapter);
    virtual void setDebugFlag(int32_t value);

  protected:
    // Implementations are deleted through their own type.
    ~StorLib() = default;
};

}  // namespace ubo::drovan
