/*
 * Implements an owning byte buffer and the chunk and logical-drive specifications. A buffer holds
 * an array allocated with new[], and length_ is 0 whenever data_ is null. Copies take fresh bytes,
 * and assignment swaps with a by-value parameter. A ChunkSpec names its member either by a
 * reference or by a channel and device pair, and setting one clears the other. A LogicalDriveSpec
 * returns to fixed defaults on every reset.
 */
#include "ubocli/drovan/model/byte_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ubocli/drovan/model/addr.h"
#include "ubocli/drovan/model/debug_flag.h"

namespace ubo::drovan {

// A length of zero or below gives an empty buffer: a negative length is no
// size, and allocating by it would fail.
ByteBuffer::ByteBuffer(int32_t length) {
    if (length > 0) {
        data_ = new uint8_t[length]();
        length_ = length;
    }
}

// A null source or a non-positive length gives an empty buffer; the bytes are not zeroed first,
// because memcpy fills them all.
ByteBuffer::ByteBuffer(int32_t length, const void* source) {
    if (length > 0 && source) {
        data_ = new uint8_t[length];
        std::memcpy(data_, source, static_cast<size_t>(length));
        length_ = length;
    }
}

// Delegates to the copying constructor, so copying an empty buffer gives an empty copy with null
// data.
ByteBuffer::ByteBuffer(const ByteBuffer& other) : ByteBuffer(other.length_, other.data_) {}

// The parameter is already a copy, so self-assignment works, and the old bytes leave with the
// parameter.
ByteBuffer& ByteBuffer::operator=(ByteBuffer other) noexcept {
    std::swap(data_, other.data_);
    std::swap(length_, other.length_);
    return *this;
}

// Two empty buffers compare equal without reading their null pointers.
bool ByteBuffer::operator==(const ByteBuffer& other) const {
    if (length_ != other.length_) return false;
    return length_ == 0 || std::memcmp(data_, other.data_, static_cast<size_t>(length_)) == 0;
}

// Without keep, the old bytes are dropped first, so the new block is all zero. With keep, the
// first min(old, new) bytes carry over: growing 4 bytes to 6 keeps 4 and zeroes 2. Length 0 always
// frees the block and returns null.
uint8_t* ByteBuffer::resize(uint32_t length, bool keep) {
    if (!keep || length == 0) {
        delete[] data_;
        data_ = nullptr;
        length_ = 0;
    }
    if (length == 0) return data_;
    uint8_t* block = new uint8_t[length]();
    if (data_) std::memcpy(block, data_, std::min<size_t>(length_, length));
    delete[] data_;
    data_ = block;
    length_ = static_cast<int32_t>(length);
    return data_;
}

void ByteBuffer::zero() {
    if (data_) std::memset(data_, 0, static_cast<size_t>(length_));
}

// An out-of-range read gives 0, so an empty buffer answers 0 for every index.
uint8_t ByteBuffer::byteAt(uint32_t index) const {
    return index < static_cast<uint32_t>(length_) ? data_[index] : 0;
}

ChunkSpec::ChunkSpec() : memberReference_(kUnset), channelID_(kUnset), deviceID_(kUnset) {
    trace(kTraceConstruct, "Constructing ChunkSpec (default constructor)\n");
}

ChunkSpec::ChunkSpec(int32_t channelID, int32_t deviceID, int32_t startSector, int32_t numSectors,
                     int32_t further1, int32_t further2)
    : memberReference_(kUnset),
      channelID_(channelID),
      deviceID_(deviceID),
      startSector_(startSector),
      numSectors_(numSectors),
      further1_(further1),
      further2_(further2) {
    trace(kTraceConstruct, "Constructing ChunkSpec\n");
}

ChunkSpec::~ChunkSpec() {
    trace(kTraceDestruct, "Destructing ChunkSpec\n");
}

// A set reference clears the channel and device; passing kUnset clears only the reference itself.
void ChunkSpec::setMemberReference(int32_t ref) {
    memberReference_ = ref;
    if (ref != kUnset) channelID_ = deviceID_ = kUnset;
}

// Only a complete pair clears the member reference; a half-set pair leaves it as it was.
void ChunkSpec::setChannelDevice(int32_t channelID, int32_t deviceID) {
    channelID_ = channelID;
    deviceID_ = deviceID;
    if (channelID != kUnset && deviceID != kUnset) memberReference_ = kUnset;
}

// The default spec has level kUnset, stripe 1 and an empty name.
LogicalDriveSpec::LogicalDriveSpec() {
    reset(kUnset, 1, nullptr);
}

LogicalDriveSpec::LogicalDriveSpec(int32_t level, int32_t stripe, const char* name) {
    reset(level, stripe, name);
}

// Drops every chunk and restores the fixed defaults for the other fields.
void LogicalDriveSpec::reset(int32_t level, int32_t stripe, const char* name) {
    chunks_.clear();
    raidLevel = level;
    stripeSize = stripe;
    setName(name);
    reserved = 2;
    cacheMode = 2;
    initializeMode = 0;
    priority = 2;
}

// Copies at most sizeof name_ - 1 characters, so the name always ends in a zero byte; a null name
// leaves it empty.
void LogicalDriveSpec::setName(const char* name) {
    std::memset(name_, 0, sizeof name_);
    if (name) std::strncpy(name_, name, sizeof name_ - 1);
}

void LogicalDriveSpec::addChunk(int32_t channelID, int32_t deviceID, int32_t startSector,
                                int32_t numSectors, int32_t further1, int32_t further2) {
    chunks_.emplace_back(channelID, deviceID, startSector, numSectors, further1, further2);
}

}  // namespace ubo::drovan
