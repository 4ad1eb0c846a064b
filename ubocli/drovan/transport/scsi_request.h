// A SCSI pass-through request: command block, data to send, room for the
// data to receive and for sense data, and the type code that says which of
// them the request uses.
#pragma once

#include "ubocli/drovan/model/byte_buffer.h"

namespace ubo::drovan {

class ScsiRequest {
  public:
    // Type codes.
    static constexpr int kDataIn = 0, kDataOut = 1, kBoth = 2, kDataOutSense = 3, kDataInSense = 4,
                         kNoData = 5;

    ScsiRequest(const ByteBuffer& commandBlock, int type);

    int getType() const { return type_; }
    void setDataIn(const ByteBuffer& b) { dataIn_ = b; }
    void setDataOut(const ByteBuffer& b) { dataOut_ = b; }
    void setSense(const ByteBuffer& b) { sense_ = b; }
    ByteBuffer& getCommandBlock() { return commandBlock_; }
    ByteBuffer& getDataIn() { return dataIn_; }
    ByteBuffer& getDataOut() { return dataOut_; }
    ByteBuffer& getSense() { return sense_; }
    // The data area a command needs for this request.
    int32_t getTransferLength() const;

  private:
    int type_;
    ByteBuffer commandBlock_;
    ByteBuffer dataIn_;
    ByteBuffer dataOut_;
    ByteBuffer sense_;
};

}  // namespace ubo::drovan
