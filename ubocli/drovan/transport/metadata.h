// The 228-byte metadata image every array member and spare carries on disk,
// with its four 20-byte member records.
#pragma once

#include <cstdint>

namespace ubo::drovan {

// The OTC magic table, 9 four-byte entries from offset 192, ends exactly at 228, and the four
// member records take bytes 92-171.
constexpr int kMetaDataSize = 228;
constexpr int kMemberRecordsAt = 92;
constexpr int kMemberRecordSize = 20;
constexpr int kMemberRecords = 4;
constexpr int kOtcMagicAt = 192;
constexpr int kOtcMagicCount = 9;

// Holds only a pointer into a record inside an image and copies nothing: every setter writes
// straight into that image, and the pointer is valid only while the image's storage lives.
class JovStoredMember {
  public:
    explicit JovStoredMember(uint8_t* record) : r_(record) {}
    uint16_t getState() const;
    void setState(uint16_t v);
    uint16_t getPhysType() const;
    void setPhysType(uint16_t v);

  protected:
    uint8_t* r_;
};

// Another view of the same 20-byte record, reading record offset 4 as a single 32-bit value.
class JovHStoredMember : public JovStoredMember {
  public:
    using JovStoredMember::JovStoredMember;
    uint32_t getValue() const;
    void setValue(uint32_t v);
};

// Record layout: state at 0, physical type at 2, capacity at 4, start at 8, end at 12, bus index
// at 16 and device at 18, which fills the 20 bytes exactly.
class JovBasicStoredMember : public JovStoredMember {
  public:
    using JovStoredMember::JovStoredMember;
    uint32_t getCapacity() const;
    void setCapacity(uint32_t v);
    uint32_t getStart() const;
    void setStart(uint32_t v);
    uint32_t getEnd() const;
    void setEnd(uint32_t v);
    uint16_t getBusIndex() const;
    void setBusIndex(uint16_t v);
    uint16_t getDevice() const;
    void setDevice(uint16_t v);
};

// Copying is deleted because members_ holds owned pointers; two copies would each delete the same
// wrappers.
class JovMetaData {
  public:
    JovMetaData();
    explicit JovMetaData(const uint8_t* image);
    ~JovMetaData();
    JovMetaData(const JovMetaData&) = delete;
    JovMetaData& operator=(const JovMetaData&) = delete;

    void clear();
    // Clears, then takes over a 228-byte image.
    void load(const uint8_t* image);
    void copyTo(uint8_t* destination) const;
    // The pointer stays valid for the object's lifetime, and load or clear change what it shows in
    // place.
    const uint8_t* image() const { return image_; }

    // The signature is the first 16 raw bytes and carries no terminator.
    const uint8_t* getSignature() const { return image_; }
    void setSignature(const uint8_t* sixteen);
    uint8_t getVersion() const { return image_[16]; }
    void setVersion(uint8_t v) { image_[16] = v; }
    uint8_t getRevision() const { return image_[17]; }
    void setRevision(uint8_t v) { image_[17] = v; }
    uint8_t getSpareFlag() const { return image_[18]; }
    void setSpareFlag(uint8_t v) { image_[18] = v; }
    uint8_t getQuonFlags() const { return image_[19]; }
    const uint8_t* getAlias() const { return image_ + 20; }
    // At most 16 bytes; a 16-character name leaves no terminator.
    void setAlias(const char* text);
    // Multi-byte getters and setters go through u32, u16, put32 and put16, so every value is
    // stored little-endian at the offset given.
    uint32_t getArrayId() const { return u32(36); }
    void setArrayId(uint32_t v) { put32(36, v); }
    uint32_t getTimestamp() const { return u32(40); }
    void setTimestamp(uint32_t v) { put32(40, v); }
    uint32_t getTotalBlocks() const { return u32(44); }
    void setTotalBlocks(uint32_t v) { put32(44, v); }
    uint32_t getCheckpointLba() const { return u32(48); }
    void setCheckpointLba(uint32_t v) { put32(48, v); }
    uint32_t getVerifyDate() const { return u32(52); }
    void setVerifyDate(uint32_t v) { put32(52, v); }
    uint32_t getRecreateDate() const { return u32(56); }
    void setRecreateDate(uint32_t v) { put32(56, v); }
    uint16_t getMemberIndex() const { return u16(60); }
    void setMemberIndex(uint16_t v) { put16(60, v); }
    uint16_t getNumMembers() const { return u16(62); }
    void setNumMembers(uint16_t v) { put16(62, v); }
    uint16_t getNumHeads() const { return u16(64); }
    void setNumHeads(uint16_t v) { put16(64, v); }
    uint16_t getNumSPT() const { return u16(66); }
    void setNumSPT(uint16_t v) { put16(66, v); }
    uint16_t getNumCylinders() const { return u16(68); }
    void setNumCylinders(uint16_t v) { put16(68, v); }
    uint16_t getDataStripe() const { return u16(70); }
    void setDataStripe(uint16_t v) { put16(70, v); }
    uint8_t getPhysDriveIndex() const { return image_[72]; }
    void setPhysDriveIndex(uint8_t v) { image_[72] = v; }
    uint8_t getCheckpointActivity() const { return image_[73]; }
    void setCheckpointActivity(uint8_t v) { image_[73] = v; }
    uint8_t getSpareCnt() const { return image_[74]; }
    void setSpareCnt(uint8_t v) { image_[74] = v; }
    uint8_t getIVRPriority() const { return image_[75]; }
    void setIVRPriority(uint8_t v) { image_[75] = v; }
    uint32_t getRCTBL_LBA() const { return u32(76); }
    void setRCTBL_LBA(uint32_t v) { put32(76, v); }
    uint32_t getSpareDriveMagic() const { return u32(80); }
    void setSpareDriveMagic(uint32_t v) { put32(80, v); }
    uint16_t getRedundancyStripe() const { return u16(84); }
    void setRedundancyStripe(uint16_t v) { put16(84, v); }
    uint16_t getRedundancyType() const { return u16(86); }
    void setRedundancyType(uint16_t v) { put16(86, v); }
    uint8_t getRedundancyState() const { return image_[88]; }
    void setRedundancyState(uint8_t v) { image_[88] = v; }
    uint8_t getRedundancySubstate() const { return image_[89]; }
    void setRedundancySubstate(uint8_t v) { image_[89] = v; }
    uint8_t getDirty() const { return image_[90]; }
    void setDirty(uint8_t v) { image_[90] = v; }
    // Values 0-8; others read 0 and are not written.
    uint32_t getOtcMagic(int i) const;
    void setOtcMagic(int i, uint32_t v);

    // A new wrapper over member record i (0-3; else null), owned by this
    // object; any wrapper made earlier for i is deleted.
    JovBasicStoredMember* getMember(int i);

  private:
    // Offsets are counted from the start of image_.
    uint32_t u32(int off) const;
    uint16_t u16(int off) const;
    void put32(int off, uint32_t v);
    void put16(int off, uint16_t v);

    uint8_t image_[kMetaDataSize];
    // Each slot is null until getMember fills it, and clear sets it back to null after deleting
    // the wrapper.
    JovBasicStoredMember* members_[kMemberRecords] = {};
};

}  // namespace ubo::drovan
