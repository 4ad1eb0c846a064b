// One Drovan command: a buffer holding the 656-byte request header and the
// data area, handed to the controller's device node with a single ioctl.
#pragma once

#include <cstdint>

#include "ubocli/drovan/model/return_structure.h"
#include "ubocli/drovan/transport/device_path.h"

namespace ubo::drovan {

class LinuxCommand {
  public:
    LinuxCommand(int nodeKey, int bufferLength);
    virtual ~LinuxCommand();
    LinuxCommand(const LinuxCommand&) = delete;
    LinuxCommand& operator=(const LinuxCommand&) = delete;

    virtual uint8_t* getCommandBuffer() { return buffer_; }
    virtual uint8_t* getBuffer() { return buffer_; }
    // Sends the buffer to the adapter's node: 0 when the ioctl answered 0,
    // -3 without a usable node, -4 when the ioctl failed.
    virtual ReturnStructure sendReceive();
    ReturnStructure getResult() const { return result_; }
    int getBufferLength() const { return bufferLength_; }
    int getNodeKey() const { return nodeKey_; }

  protected:
    uint8_t* buffer_;
    ReturnStructure result_;
    int nodeKey_;
    int bufferLength_;
};

// While one lives, the first request of this thread that did not reach the
// adapter (no usable node, or the ioctl failed) is kept: a walk of many
// reads, such as building the adapter's tree, tells by it whether what it
// built is whole. A device's own refusal (a bad status) is not kept. A
// shield keeps what it sees from the scopes around it until passOut.
class UnreachedRequests {
  public:
    explicit UnreachedRequests(bool shield = false);
    ~UnreachedRequests();
    UnreachedRequests(const UnreachedRequests&) = delete;
    UnreachedRequests& operator=(const UnreachedRequests&) = delete;

    bool any() const { return any_; }
    ReturnStructure first() const { return first_; }
    // The number of requests sent before the first one kept.
    int firstAt() const { return firstAt_; }
    // Hands the failure kept, if any, to the scopes around a shield.
    void passOut() const;
    // Called with the result of every send.
    static void note(const ReturnStructure& result);

  private:
    static void noteFrom(UnreachedRequests* scope, const ReturnStructure& result);

    UnreachedRequests* outer_;
    bool shield_;
    bool any_ = false;
    int sent_ = 0;
    int firstAt_ = -1;
    ReturnStructure first_;
};

class LinuxJovennaCommand : public LinuxCommand {
  public:
    LinuxJovennaCommand(int nodeKey, const DevicePath& path, int dataLength);
    ~LinuxJovennaCommand() override;

    // The base send, then the driver's status and sense data.
    ReturnStructure sendReceive() override;
    virtual bool succeeded() const { return result_.GetReturnCode() == kRcSuccess; }
    virtual int getDataInLength() const { return dataInLength_; }
    virtual int getDataOutLength() const { return dataOutLength_; }

    void clearBuffer();
    uint8_t* getHeader() { return buffer_; }
    uint8_t* getData() { return buffer_ + 656; }
    DevicePath getPath() const { return path_; }
    void setDataInLength(int n) { dataInLength_ = n; }
    void setDataOutLength(int n) { dataOutLength_ = n; }
    void decodeStatus();
    uint16_t getStatus() const;

  protected:
    // The common fields of a request: clears the buffer, writes the path,
    // the constant, direction, timeout and sense length, the data segment
    // (dataLength < 0: none) and the command block length.
    void build(const DevicePath& target, uint8_t direction, int dataLength, int cdbLength,
               int timeout = 60, int senseLength = 16);
    void build(uint8_t direction, int dataLength, int cdbLength) {
        build(path_, direction, dataLength, cdbLength);
    }
    uint8_t* cdb() { return buffer_ + 60; }
    // Bytes 7 and 8 of the command block, most significant first.
    void setTransferLength(uint16_t n);
    // Reads a page-like reply: direction in, 10-byte block with the opcode,
    // the selector in byte 2 and the data-in length in bytes 7-8. The data
    // area when the read succeeded, else null.
    const uint8_t* readPage(uint8_t opcode, uint8_t selector, const char* name);
    // Sends and keeps the result, with the traces of the request and reply
    // under the class's name.
    ReturnStructure send(const char* name);

  private:
    DevicePath path_;
    int dataInLength_;
    int dataOutLength_;
};

// Prints the construction and destruction lines of a command class under the
// trace bits; a command class holds one as its first member.
class CommandTrace {
  public:
    explicit CommandTrace(const char* name);
    ~CommandTrace();
    const char* name() const { return name_; }

  private:
    const char* name_;
};

}  // namespace ubo::drovan
