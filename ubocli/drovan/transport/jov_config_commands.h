// The Drovan commands that read the controller's pages and metadata and
// define logical devices, arrays and spares.
#pragma once

#include <array>
#include <memory>

#include "ubocli/drovan/transport/config_pages.h"
#include "ubocli/drovan/transport/linux_command.h"
#include "ubocli/drovan/transport/metadata.h"

namespace ubo::drovan {

// One member of an array definition: its path and first and last block.
struct MemberExtent {
    DevicePath path;
    uint32_t firstBlock = 0;
    uint32_t lastBlock = 0;  // inclusive
    static constexpr int kSize = 60;
    void toBytes(uint8_t* out) const;
};

// The array definition: member count (1-4) and four member extents.
struct ArrayDefinition {
    uint16_t memberCount = 0;
    MemberExtent members[4];
    static constexpr int kSize = 244;
    void toBytes(uint8_t* out) const;
};

// The configuration list read at the root path or an adapter's path.
class JovControllerConfig : public LinuxJovennaCommand {
  public:
    JovControllerConfig(int nodeKey, const DevicePath& path);
    // Entries as far as the data area holds them.
    int getCount() const;
    // A new reader over entry index, owned by the caller; null when the
    // index is not below the count or the read failed.
    JovConfigPage* getPage(int index) const;
    const uint8_t* getPagePointer() const { return page_; }

  private:
    CommandTrace trace_{"JovControllerConfig"};
    const uint8_t* page_ = nullptr;
};

class JovControllerFuncPage : public LinuxJovennaCommand {
  public:
    JovControllerFuncPage(int nodeKey, const DevicePath& path);
    // Only after a successful read.
    ControllerFuncPageView page() const { return {page_}; }
    const uint8_t* getPagePointer() const { return page_; }

  private:
    CommandTrace trace_{"JovControllerFuncPage"};
    const uint8_t* page_ = nullptr;
};

class JovDeviceFuncPage : public LinuxJovennaCommand {
  public:
    JovDeviceFuncPage(int nodeKey, const DevicePath& path);
    DeviceFuncPageView page() const { return {page_}; }
    const uint8_t* getPagePointer() const { return page_; }

  private:
    CommandTrace trace_{"JovDeviceFuncPage"};
    const uint8_t* page_ = nullptr;
};

class JovAdapterPhysDevicePage : public LinuxJovennaCommand {
  public:
    JovAdapterPhysDevicePage(int nodeKey, const DevicePath& path);
    int getCount() const;
    // A new reader over definition index, owned by the caller; null for an
    // index outside the count.
    JovSCSIDeviceDef* getDeviceDef(int index) const;
    const uint8_t* getPagePointer() const { return page_; }

  private:
    CommandTrace trace_{"JovAdapterPhysDevicePage"};
    const uint8_t* page_ = nullptr;
};

class JovGetTrueID : public LinuxJovennaCommand {
  public:
    JovGetTrueID(int nodeKey, const DevicePath& path, const DevicePath& queried);
    uint8_t getResultByte();

  private:
    CommandTrace trace_{"JovGetTrueID"};
    DevicePath queried_;
};

class JovGetDiskInfo : public LinuxJovennaCommand {
  public:
    JovGetDiskInfo(int nodeKey, const DevicePath& path);
    std::array<uint8_t, 32> getInfo() const { return info_; }

  private:
    CommandTrace trace_{"JovGetDiskInfo"};
    std::array<uint8_t, 32> info_{};
};

class JovReadMetaData : public LinuxJovennaCommand {
  public:
    JovReadMetaData(int nodeKey, const DevicePath& path);
    ReturnStructure readFromArray(JovMetaData& out);
    ReturnStructure readFromDevice(JovMetaData& out);

  private:
    ReturnStructure read(uint8_t opcode, JovMetaData& out);
    CommandTrace trace_{"JovReadMetaData"};
};

class JovWriteMetaData : public LinuxJovennaCommand {
  public:
    JovWriteMetaData(int nodeKey, const DevicePath& path);
    ReturnStructure writeToDevice(const JovMetaData& m);

  private:
    CommandTrace trace_{"JovWriteMetaData"};
};

class JovDefineLogicalDevice : public LinuxJovennaCommand {
  public:
    JovDefineLogicalDevice(int nodeKey, const DevicePath& path);
    ReturnStructure send(const JovMetaData& m);
    // The new device's path relative to the adapter (first 52 reply bytes).
    DevicePath getNewPath();

  private:
    CommandTrace trace_{"JovDefineLogicalDevice"};
};

class JovDefineArray : public LinuxJovennaCommand {
  public:
    JovDefineArray(int nodeKey, const DevicePath& path);
    ReturnStructure send(ArrayDefinition definition);

  private:
    CommandTrace trace_{"JovDefineArray"};
};

class JovCreateSpare : public LinuxJovennaCommand {
  public:
    JovCreateSpare(int nodeKey, const DevicePath& path);
    ReturnStructure send(const JovMetaData& m);

  private:
    CommandTrace trace_{"JovCreateSpare"};
};

class JovDeleteSpare : public LinuxJovennaCommand {
  public:
    JovDeleteSpare(int nodeKey, const DevicePath& path);
    ReturnStructure send();

  private:
    CommandTrace trace_{"JovDeleteSpare"};
};

class JovChangeDrive : public LinuxJovennaCommand {
  public:
    JovChangeDrive(int nodeKey, const DevicePath& path);
    ReturnStructure send(const MemberExtent& replacement);

  private:
    CommandTrace trace_{"JovChangeDrive"};
};

}  // namespace ubo::drovan
