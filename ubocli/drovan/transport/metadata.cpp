/*
 * Reads and writes the fields of the 228-byte metadata image at fixed byte offsets, with
 * multi-byte values in little-endian order through the wire helpers. The member-record wrappers
 * hold a pointer into the image owned by a JovMetaData, which deletes them when it is cleared,
 * reloaded or destroyed, so a wrapper is usable only until one of those happens.
 */
#include "ubocli/drovan/transport/metadata.h"

#include <cstring>

#include "ubocli/drovan/transport/wire.h"

namespace ubo::drovan {

// Offsets here are relative to the start of one 20-byte record: state is the 16-bit value at 0,
// and the physical type is at 2.
uint16_t JovStoredMember::getState() const {
    return wire::le16(r_);
}
void JovStoredMember::setState(uint16_t v) {
    wire::put16(r_, v);
}
uint16_t JovStoredMember::getPhysType() const {
    return wire::le16(r_ + 2);
}
void JovStoredMember::setPhysType(uint16_t v) {
    wire::put16(r_ + 2, v);
}
// These are the same four bytes at record offset 4 that JovBasicStoredMember reads as the
// capacity, seen as a plain value.
uint32_t JovHStoredMember::getValue() const {
    return wire::le32(r_ + 4);
}
void JovHStoredMember::setValue(uint32_t v) {
    wire::put32(r_ + 4, v);
}
uint32_t JovBasicStoredMember::getCapacity() const {
    return wire::le32(r_ + 4);
}
void JovBasicStoredMember::setCapacity(uint32_t v) {
    wire::put32(r_ + 4, v);
}
uint32_t JovBasicStoredMember::getStart() const {
    return wire::le32(r_ + 8);
}
void JovBasicStoredMember::setStart(uint32_t v) {
    wire::put32(r_ + 8, v);
}
uint32_t JovBasicStoredMember::getEnd() const {
    return wire::le32(r_ + 12);
}
void JovBasicStoredMember::setEnd(uint32_t v) {
    wire::put32(r_ + 12, v);
}
uint16_t JovBasicStoredMember::getBusIndex() const {
    return wire::le16(r_ + 16);
}
void JovBasicStoredMember::setBusIndex(uint16_t v) {
    wire::put16(r_ + 16, v);
}
uint16_t JovBasicStoredMember::getDevice() const {
    return wire::le16(r_ + 18);
}
void JovBasicStoredMember::setDevice(uint16_t v) {
    wire::put16(r_ + 18, v);
}

JovMetaData::JovMetaData() {
    clear();
}

JovMetaData::JovMetaData(const uint8_t* image) {
    load(image);
}

// The image must hold at least kMetaDataSize bytes; clearing first deletes wrappers made over the
// previous contents.
void JovMetaData::load(const uint8_t* image) {
    clear();
    std::memcpy(image_, image, kMetaDataSize);
}

JovMetaData::~JovMetaData() {
    for (JovBasicStoredMember* m : members_) delete m;
}

// Wrappers handed out before are released with the image they point into.
void JovMetaData::clear() {
    // The wrappers point into image_ itself, so they are deleted rather than re-pointed, and later
    // getMember calls make fresh ones.
    std::memset(image_, 0, sizeof image_);
    for (JovBasicStoredMember*& m : members_) {
        delete m;
        m = nullptr;
    }
}

void JovMetaData::copyTo(uint8_t* destination) const {
    std::memcpy(destination, image_, kMetaDataSize);
}

void JovMetaData::setSignature(const uint8_t* sixteen) {
    std::memcpy(image_, sixteen, 16);
}

void JovMetaData::setAlias(const char* text) {
    std::memset(image_ + 20, 0, 16);
    // strnlen caps the copy at 16 bytes, so longer text is cut; shorter text keeps the zero fill
    // from the memset as its terminator.
    if (text) std::memcpy(image_ + 20, text, strnlen(text, 16));
}

uint32_t JovMetaData::getOtcMagic(int i) const {
    // Entry i sits at 192 + 4*i, so i = 2 reads bytes 200-203, and the last entry, i = 8, ends at
    // 228, the end of the image.
    return i >= 0 && i < kOtcMagicCount ? u32(kOtcMagicAt + 4 * i) : 0;
}

void JovMetaData::setOtcMagic(int i, uint32_t v) {
    if (i >= 0 && i < kOtcMagicCount) put32(kOtcMagicAt + 4 * i, v);
}

JovBasicStoredMember* JovMetaData::getMember(int i) {
    if (i < 0 || i >= kMemberRecords) return nullptr;
    delete members_[i];
    // Record i starts at 92 + 20*i; for i = 3 that is bytes 152-171, the last record.
    members_[i] = new JovBasicStoredMember(image_ + kMemberRecordsAt + kMemberRecordSize * i);
    return members_[i];
}

uint32_t JovMetaData::u32(int off) const {
    return wire::le32(image_ + off);
}
uint16_t JovMetaData::u16(int off) const {
    return wire::le16(image_ + off);
}
void JovMetaData::put32(int off, uint32_t v) {
    wire::put32(image_ + off, v);
}
void JovMetaData::put16(int off, uint16_t v) {
    wire::put16(image_ + off, v);
}

}  // namespace ubo::drovan
