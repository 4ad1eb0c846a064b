/*
 * Reads fields straight out of reply bytes. Each page or definition object keeps the pointer it
 * was given, and every getter reads at a fixed offset from it, so the reply buffer must outlive
 * the reader. The clamp helpers bound a reply's count to what its data area holds before any entry
 * is indexed.
 */
#include "ubocli/drovan/transport/config_pages.h"

#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/transport/wire.h"

namespace ubo::drovan {

// A reply claiming 20 entries yields 18; counts below the limit pass through unchanged.
int clampConfigCount(uint16_t count) {
    return count < kConfigListMax ? count : kConfigListMax;
}
int clampDeviceCount(uint16_t count) {
    return count < kDeviceListMax ? count : kDeviceListMax;
}

JovConfigPage::JovConfigPage(const uint8_t* entry) : entry_(entry) {
    trace(kTraceConstruct, "Constructing JovConfigPage command\n");
}
JovConfigPage::~JovConfigPage() {
    trace(kTraceDestruct, "Destructing JovConfigPage command\n");
}
// The type is the two-byte field at offset 0 of the entry.
uint16_t JovConfigPage::getType() const {
    return u16(0);
}
uint16_t JovConfigPage::u16(int off) const {
    return wire::le16(entry_ + off);
}
uint32_t JovConfigPage::u32(int off) const {
    return wire::le32(entry_ + off);
}

JovControllerConfigPage::JovControllerConfigPage(const uint8_t* e) : JovConfigPage(e) {
    trace(kTraceConstruct, "Constructing JovControllerConfigPage command\n");
}
JovControllerConfigPage::~JovControllerConfigPage() {
    trace(kTraceDestruct, "Destructing JovControllerConfigPage command\n");
}
// Example: a long form of 0 and a short form of 16 give 16. A long form of 2048 wins whatever the
// short byte holds.
uint32_t JovControllerConfigPage::getReservedEnd() const {
    const uint32_t longForm = getReservedEndLong();
    return longForm ? longForm : getReservedEndShort();
}

JovAdapterConfigPage::JovAdapterConfigPage(const uint8_t* e) : JovConfigPage(e) {
    trace(kTraceConstruct, "Constructing JovAdapterConfigPage command\n");
}
JovAdapterConfigPage::~JovAdapterConfigPage() {
    trace(kTraceDestruct, "Destructing JovAdapterConfigPage command\n");
}

JovDeviceConfigPage::JovDeviceConfigPage(const uint8_t* e) : JovConfigPage(e) {
    trace(kTraceConstruct, "Constructing JovDeviceConfigPage command\n");
}
JovDeviceConfigPage::~JovDeviceConfigPage() {
    trace(kTraceDestruct, "Destructing JovDeviceConfigPage command\n");
}

JovSCSIDeviceDef::JovSCSIDeviceDef(const uint8_t* def) : def_(def) {
    trace(kTraceConstruct, "Constructing JovSCSIDeviceDef command\n");
}
JovSCSIDeviceDef::~JovSCSIDeviceDef() {
    trace(kTraceDestruct, "Destructing JovSCSIDeviceDef command\n");
}
// Offsets are from the start of the 24-byte definition: target 0, LUN 2, capacity 4, device type
// 8, and the two rates 12 and 16.
uint16_t JovSCSIDeviceDef::getTarget() const {
    return wire::le16(def_);
}
uint16_t JovSCSIDeviceDef::getLun() const {
    return wire::le16(def_ + 2);
}
uint32_t JovSCSIDeviceDef::getCapacity() const {
    return wire::le32(def_ + 4);
}
uint16_t JovSCSIDeviceDef::getDeviceType() const {
    return wire::le16(def_ + 8);
}
uint32_t JovSCSIDeviceDef::getMaxRate() const {
    return wire::le32(def_ + 12);
}
uint32_t JovSCSIDeviceDef::getNegotiatedRate() const {
    return wire::le32(def_ + 16);
}

uint32_t ControllerFuncPageView::getRaidLevels() const {
    return wire::le32(p + 4);
}

uint32_t DeviceFuncPageView::getTotalBlocks() const {
    return wire::le32(p + 4);
}
uint32_t DeviceFuncPageView::getBlocksDone() const {
    return wire::le32(p + 8);
}
// Entries lie two bytes apart from offset 20, so member 3 reads bytes 26-27. A member outside 0-3
// returns 0 without touching the page.
uint16_t DeviceFuncPageView::getMemberEntry(int member) const {
    return member >= 0 && member < 4 ? wire::le16(p + 20 + 2 * member) : 0;
}

}  // namespace ubo::drovan
