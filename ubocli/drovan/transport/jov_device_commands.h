// The Drovan commands addressed to one device: INQUIRY, block 0 reads and
// writes, TEST UNIT READY, SCSI pass-through, SAF-TE enclosure services and
// the controller's event queue.
#pragma once

#include <memory>

#include "ubocli/drovan/model/safte.h"
#include "ubocli/drovan/transport/linux_command.h"
#include "ubocli/drovan/transport/scsi_request.h"

namespace ubo::drovan {

class JovInquiry : public LinuxJovennaCommand {
  public:
    JovInquiry(int nodeKey, const DevicePath& path, int allocationLength, int lun);
    // Pointers into the reply, null unless the command succeeded.
    const uint8_t* getVendor() const { return at(8); }
    const uint8_t* getProduct() const { return at(16); }
    const uint8_t* getRevision() const { return at(32); }
    const uint8_t* getVendorSpecific() const { return at(36); }
    const uint8_t* getByte114() const { return at(114); }
    const uint8_t* getReply() const { return reply_; }

  private:
    const uint8_t* at(int off) const {
        return reply_ && off < allocationLength_ ? reply_ + off : nullptr;
    }
    CommandTrace trace_{"JovInquiry"};
    int allocationLength_;
    int lun_;
    const uint8_t* reply_ = nullptr;
};

class JovReadDevice : public LinuxJovennaCommand {
  public:
    JovReadDevice(int nodeKey, const DevicePath& path, uint32_t blockAddress);

  private:
    CommandTrace trace_{"JovReadDevice"};
};

class JovWriteDevice : public LinuxJovennaCommand {
  public:
    JovWriteDevice(int nodeKey, const DevicePath& path);
    // Writes one 512-byte block (zeros when data is null).
    ReturnStructure write(const uint8_t* data, uint32_t blockAddress);

  private:
    CommandTrace trace_{"JovWriteDevice"};
};

class JovTestUnitReady : public LinuxJovennaCommand {
  public:
    // Up to five attempts; a "not ready" answer that cannot change by
    // retrying ends them at once.
    JovTestUnitReady(int nodeKey, const DevicePath& path);
    bool isReady() const { return done_ && ready_; }
    // An attempt ended with an answer that settles readiness either way.
    bool completed() const { return done_ != 0; }
    int attempts() const { return attempts_; }

  private:
    CommandTrace trace_{"JovTestUnitReady"};
    uint8_t ready_ = 0;
    uint8_t done_ = 0;
    int attempts_ = 0;
};

class JovSCSIPassthrough : public LinuxJovennaCommand {
  public:
    JovSCSIPassthrough(int nodeKey, const DevicePath& path, ScsiRequest* request);
    // A command block longer than the header's 12 bytes is refused (-2)
    // without sending anything.
    ReturnStructure send();

  private:
    CommandTrace trace_{"JovSCSIPassthrough"};
    ScsiRequest* request_;
};

class JovSafteCommand : public LinuxJovennaCommand {
  public:
    JovSafteCommand(int nodeKey, const DevicePath& path, int dataLength, bool readAll);
    ~JovSafteCommand() override;

    ReturnStructure getSafteConfig();
    ReturnStructure getSafteStatus();
    // Lights (or clears) the identify indicator of the slot that holds
    // deviceID; -2 without sending when no slot holds it.
    ReturnStructure identify(bool on, int32_t deviceID);
    ReturnStructure writeSlotStatus(const uint8_t* data, int length);
    ReturnStructure readSlotStatus();

    SafteConfig* getConfig() const { return config_; }
    SafteStatus* getStatus() const { return status_; }
    int32_t getSlotHash() const { return slotHash_; }

  private:
    // READ or WRITE BUFFER with the given buffer id and length; -2 when the
    // length does not fit the data area.
    ReturnStructure buffer(uint8_t opcode, uint8_t bufferId, int length);

    CommandTrace trace_{"JovSafteCommand"};
    SafteConfig* config_ = nullptr;
    SafteStatus* status_ = nullptr;
    int32_t slotHash_ = 0;
};

class JovGetEvents : public LinuxJovennaCommand {
  public:
    // Reads at the command's path with one byte 0 appended.
    JovGetEvents(int nodeKey, const DevicePath& path);
    // 0 after a failed send; never more than the 16 records the area holds.
    int getCount();
    void getEvent(int index, uint8_t* entry);
    bool isValid(int index);

  private:
    CommandTrace trace_{"JovGetEvents"};
};

}  // namespace ubo::drovan
