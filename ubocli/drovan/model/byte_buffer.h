// A block of raw bytes with its length, and the description of a logical
// drive to create with its member extents.
#pragma once

#include <cstdint>
#include <vector>

namespace ubo::drovan {

class ByteBuffer {
  public:
    ByteBuffer() = default;
    // Contents undefined (zero here) until written.
    explicit ByteBuffer(int32_t length);
    ByteBuffer(int32_t length, const void* source);
    ByteBuffer(const ByteBuffer& other);
    ~ByteBuffer() { delete[] data_; }
    // Copy and swap: safe on self-assignment, and an empty source leaves this
    // buffer empty (null data, length 0), not holding its old bytes as if
    // they were the source's.
    ByteBuffer& operator=(ByteBuffer other) noexcept;
    bool operator==(const ByteBuffer& other) const;

    uint8_t* resize(uint32_t length, bool keep);
    void zero();
    uint8_t* getData() const { return data_; }
    int32_t getLength() const { return length_; }
    uint8_t byteAt(uint32_t index) const;
    uint8_t* at(uint32_t index) const { return data_ + index; }

  private:
    uint8_t* data_ = nullptr;
    int32_t length_ = 0;
};

class ChunkSpec {
  public:
    ChunkSpec();
    ChunkSpec(int32_t channelID, int32_t deviceID, int32_t startSector, int32_t numSectors,
              int32_t further1, int32_t further2);
    ChunkSpec(const ChunkSpec&) = default;
    ChunkSpec& operator=(const ChunkSpec&) = default;
    ~ChunkSpec();

    // Naming a member by reference clears channel and device, and the other
    // way round.
    void setMemberReference(int32_t ref);
    void setChannelDevice(int32_t channelID, int32_t deviceID);
    int32_t getMemberReference() const { return memberReference_; }
    int32_t getChannelID() const { return channelID_; }
    int32_t getDeviceID() const { return deviceID_; }
    int32_t getStartSector() const { return startSector_; }
    int32_t getNumSectors() const { return numSectors_; }
    int32_t getFurther1() const { return further1_; }
    int32_t getFurther2() const { return further2_; }

  private:
    int32_t memberReference_;
    int32_t channelID_;
    int32_t deviceID_;
    int32_t startSector_ = 0;
    int32_t numSectors_ = 0;
    int32_t further1_ = 0;
    int32_t further2_ = 0;
};

class LogicalDriveSpec {
  public:
    LogicalDriveSpec();
    LogicalDriveSpec(int32_t raidLevel, int32_t stripeSize, const char* name);

    void reset(int32_t raidLevel, int32_t stripeSize, const char* name);
    // At most 31 characters are kept; null empties the name.
    void setName(const char* name);
    const char* getName() const { return name_; }
    void addChunk(int32_t channelID, int32_t deviceID, int32_t startSector, int32_t numSectors,
                  int32_t further1, int32_t further2);
    const std::vector<ChunkSpec>& getChunks() const { return chunks_; }

    int32_t raidLevel;
    int32_t stripeSize;
    int32_t reserved;
    int32_t cacheMode;
    int32_t initializeMode;
    int32_t priority;

  private:
    char name_[32];
    std::vector<ChunkSpec> chunks_;
};

}  // namespace ubo::drovan
