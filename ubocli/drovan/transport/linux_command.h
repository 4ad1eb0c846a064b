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

// While one lives, the first request of this thread that failed is kept: one
// that did not reach the adapter (no usable node, or the ioctl failed), or
// one the adapter or device answered with a failure status, whatever the
// status says. A walk of many reads, such as building the adapter's tree,
// tells by it whether what it built is whole. Only the step that asks a
// device whether it is there takes an answer that nothing is there as its
// answer (PresenceRead). A shield keeps what it sees from the scopes around
// it until passOut.
class FailedRequests {
  public:
    explicit FailedRequests(bool shield = false);
    ~FailedRequests();
    FailedRequests(const FailedRequests&) = delete;
    FailedRequests& operator=(const FailedRequests&) = delete;

    bool any() const { return any_; }
    ReturnStructure first() const { return first_; }
    // Whether the first request sent failed without reaching the adapter,
    // or was answered that nothing is there: an adapter that may answer
    // nothing at all (one that answers the same request when asked again is
    // there all the same).
    bool firstUnanswered() const;
    // Whether the first request sent could not be carried to the adapter
    // (no usable node): an adapter that is not there.
    bool firstWithoutNode() const { return firstAt_ == 0 && first_.GetReturnCode() == kRcNoNode; }
    // Hands the failure kept, if any, to the scopes around a shield.
    void passOut() const;
    // Called with the transport's result of every send.
    static void note(const ReturnStructure& result);
    // Called with a reached request's result once its status is decoded;
    // the sense key and code of the reply.
    static void noteAnswer(const ReturnStructure& result, uint8_t senseKey, uint8_t senseCode);

  private:
    static void noteFrom(FailedRequests* scope, const ReturnStructure& result, bool sent);

    FailedRequests* outer_;
    bool shield_;
    bool any_ = false;
    int sent_ = 0;
    int firstAt_ = -1;
    ReturnStructure first_;
};

// While one lives, the requests of this thread read a detail that the tree
// has a value for without them (whether a drive holds a partition table, a
// logical drive's name in the operating system, a drive's serial number): a
// failure status the device answers is that read's answer, the detail keeps
// that value, and the walk's FailedRequests do not count it. A request the
// driver cannot carry to the device still counts.
class DetailRead {
  public:
    DetailRead();
    ~DetailRead();
    DetailRead(const DetailRead&) = delete;
    DetailRead& operator=(const DetailRead&) = delete;
};

// While one lives, the requests of this thread ask whether a device is
// there (a drive's own INQUIRY, the true id of a device a page names): an
// answer that nothing is at the address or that the request is not offered
// (sense key ILLEGAL REQUEST, or NOT READY because the target does not
// respond to selection) is that read's answer, the device is absent, and the
// walk's FailedRequests do not count it. Any other failure still counts.
class PresenceRead {
  public:
    PresenceRead();
    ~PresenceRead();
    PresenceRead(const PresenceRead&) = delete;
    PresenceRead& operator=(const PresenceRead&) = delete;
};

class LinuxJovennaCommand : public LinuxCommand {
  public:
    LinuxJovennaCommand(int nodeKey, const DevicePath& path, int dataLength);
    ~LinuxJovennaCommand() override;

    // The base send, then the driver's status and sense data.
    ReturnStructure sendReceive() override;
    // A command whose failure status is its answer (TEST UNIT READY's not
    // ready) keeps it from the FailedRequests of a walk.
    void statusIsAnswer() { statusIsAnswer_ = true; }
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
    bool statusIsAnswer_ = false;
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
