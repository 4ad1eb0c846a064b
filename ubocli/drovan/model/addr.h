// The address with which every caller names a node of the object tree, and
// an ordered list of addresses.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace ubo::drovan {

class Writer;

// Marks an address field (and many other library fields) as unset.
constexpr int32_t kUnset = 2147483647;

// Any field not given to a constructor stays kUnset; even the five-field constructor leaves
// chunkID_ unset.
class Addr {
  public:
    // The numeric values index dump's table of type lines.
    enum Type { ADAPTER = 0, ARRAY = 1, LOGICAL = 2, DEVICE = 3, CHANNEL = 4, INVALID = 5 };

    Addr() = default;
    explicit Addr(int32_t adapterID) : adapterID_(adapterID) {}
    Addr(int32_t adapterID, int32_t arrayID, int32_t logicalDriveID, int32_t channelID,
         int32_t deviceID)
        : adapterID_(adapterID),
          arrayID_(arrayID),
          logicalDriveID_(logicalDriveID),
          channelID_(channelID),
          deviceID_(deviceID) {}

    int32_t getAdapterID() const { return adapterID_; }
    int32_t getArrayID() const { return arrayID_; }
    int32_t getLogicalDriveID() const { return logicalDriveID_; }
    int32_t getChannelID() const { return channelID_; }
    int32_t getDeviceID() const { return deviceID_; }
    int32_t getChunkID() const { return chunkID_; }
    void setAdapterID(int32_t v) { adapterID_ = v; }
    void setArrayID(int32_t v) { arrayID_ = v; }
    void setLogicalDriveID(int32_t v) { logicalDriveID_ = v; }
    void setChannelID(int32_t v) { channelID_ = v; }
    void setDeviceID(int32_t v) { deviceID_ = v; }
    void setChunkID(int32_t v) { chunkID_ = v; }

    // Compares all six fields, chunk ID included.
    bool operator==(const Addr&) const = default;

    Type getType() const;
    void dump(FILE* out) const;
    const char* getClassName() const { return "Addr"; }
    const char* getElementName() const { return "Addr"; }
    void writeAttributes(Writer& w) const;

  private:
    int32_t adapterID_ = kUnset;
    int32_t arrayID_ = kUnset;
    int32_t logicalDriveID_ = kUnset;
    int32_t channelID_ = kUnset;
    int32_t deviceID_ = kUnset;
    int32_t chunkID_ = kUnset;
};

// Keeps addresses in insertion order, duplicates included.
class AddrCollection {
  public:
    void add(const Addr& a) { list_.push_back(a); }
    int size() const { return static_cast<int>(list_.size()); }
    // at() throws std::out_of_range for any index outside 0 to size()-1; negative indexes are
    // included, because the cast makes them huge.
    Addr elementAt(int32_t i) const { return list_.at(static_cast<size_t>(i)); }
    bool operator==(const AddrCollection&) const = default;

  private:
    std::vector<Addr> list_;
};

}  // namespace ubo::drovan
