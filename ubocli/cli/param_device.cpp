// Drive parameters: a SCSI address with optional bus and LUN, and a free
// space on a drive with an optional size.

#include <cstring>

#include "ubocli/cli/params.h"

namespace ubo {
namespace {

constexpr int64_t kMaxAddressByte = 255;

// One number of an address: an integer expression from 0 to 255.
bool ParseAddressByte(const char* s, int& p, uint8_t& out) {
    // Out-of-range values fail instead of wrapping: 300 would otherwise become 44 through the
    // uint8_t cast. On failure `out` is left unchanged.
    int64_t v = 0;
    if (!CParamInt::ParseExpression(s, p, v) || v < 0 || v > kMaxAddressByte) return false;
    out = static_cast<uint8_t>(v);
    return true;
}

// Either sign separates the numbers, so "(0:3)" and "(0,3)" parse alike.
bool IsAddressSeparator(char c) {
    return c == ',' || c == ':';
}

void SkipBlanks(const char* s, int& p) {
    while (s[p] == ' ' || s[p] == '\t') ++p;
}

}  // namespace

// Marks the bus and LUN as given but leaves set_ as it is.
CParamScsiDevice::CParamScsiDevice(uint8_t bus, uint8_t target, uint8_t lun) {
    value_.bus = bus;
    value_.target = target;
    value_.lun = lun;
    busGiven_ = lunGiven_ = 1;
}

CParamScsiDevice::CParamScsiDevice(const ORV_DEVICE_ID& id) {
    value_ = id;
    set_ = busGiven_ = lunGiven_ = 1;
}

CParamScsiDevice::CParamScsiDevice(uint32_t address, uint32_t adapter) {
    SetValue(0, address, adapter);
}

// Packs the value the way SetValue unpacks it. For example, bus 1, target 3, LUN 2 and pad 0 give
// 0x00020301.
void CParamScsiDevice::GetAddress(uint32_t& address, uint32_t& adapter) const {
    address = static_cast<uint32_t>(value_.bus) | static_cast<uint32_t>(value_.target) << 8 |
              static_cast<uint32_t>(value_.lun) << 16 | static_cast<uint32_t>(value_.pad) << 24;
    adapter = value_.hostAdapterId;
}

void CParamScsiDevice::SetValue(uint32_t kind, uint32_t address, uint32_t adapter) {
    value_.kind = kind;
    value_.bus = static_cast<uint8_t>(address);
    value_.target = static_cast<uint8_t>(address >> 8);
    value_.lun = static_cast<uint8_t>(address >> 16);
    value_.pad = static_cast<uint8_t>(address >> 24);
    value_.hostAdapterId = adapter;
    set_ = busGiven_ = lunGiven_ = 1;
}

// Only a set value of kind 0 can match. Pad and hostAdapterId are not compared.
bool CParamScsiDevice::IsAddress(uint8_t bus, uint8_t target, uint8_t lun) const {
    return set_ != 0 && value_.kind == 0 && value_.bus == bus && value_.target == target &&
           value_.lun == lun;
}

bool CParamScsiDevice::IsSameDevice(const ORV_DEVICE_ID& id) const {
    return set_ != 0 && id.kind == 0 && IsAddress(id.bus, id.target, id.lun);
}

// Fills in from def whatever was not given. Kind and target are filled only when the value was
// never set; bus and LUN are filled whenever their flags are 0. Both flags end as 1, so
// FormatValue then prints the full (BUS,ID,LUN) form.
void CParamScsiDevice::FixUp(const CParamScsiDevice& def) {
    if (set_ == 0) {
        value_.kind = def.value_.kind;
        value_.target = def.value_.target;
    }
    if (busGiven_ == 0) {
        value_.bus = def.value_.bus;
        busGiven_ = 1;
    }
    if (lunGiven_ == 0) {
        value_.lun = def.value_.lun;
        lunGiven_ = 1;
    }
}

// Accepts a bare "N" (target only), "(ID)", "(BUS,ID)" or "(BUS,ID,LUN)". Kind and the given-flags
// are reset first. pos advances only on success, but value_ may be partly overwritten by a failed
// parse.
bool CParamScsiDevice::Parse(const CCliString& line, int& pos) {
    const char* s = line.CStr();
    int p = pos;
    value_.kind = 0;
    busGiven_ = lunGiven_ = 0;
    const bool bracketed = s[p] == '(';
    if (bracketed) ++p;
    uint8_t first = 0;
    if (!ParseAddressByte(s, p, first)) return false;
    value_.target = first;
    // Without a bracket the parse stops after the number and leaves any further text to the
    // caller.
    if (!bracketed) {
        pos = p;
        return true;
    }
    if (s[p] == ')') {  // (ID)
        pos = p + 1;
        return true;
    }
    if (!IsAddressSeparator(s[p])) return false;
    ++p;
    SkipBlanks(s, p);
    uint8_t second = 0;
    if (!ParseAddressByte(s, p, second)) return false;
    // A second number shows the first one was the bus. For "(2,5)" the 2 moves from target to bus
    // and 5 becomes the target.
    value_.bus = first;
    value_.target = second;
    busGiven_ = 1;
    if (s[p] == ')') {  // (BUS,ID)
        pos = p + 1;
        return true;
    }
    if (!IsAddressSeparator(s[p])) return false;
    ++p;
    SkipBlanks(s, p);
    if (!ParseAddressByte(s, p, value_.lun)) return false;
    lunGiven_ = 1;
    if (s[p] != ')') return false;  // (BUS,ID,LUN)
    pos = p + 1;
    return true;
}

// Shows only the parts marked as given. For example, bus 1 and target 3 without a LUN print
// "(BUS=1,ID=3)".
void CParamScsiDevice::FormatValue() {
    const unsigned bus = value_.bus, id = value_.target, lun = value_.lun;
    if (busGiven_ != 0 && lunGiven_ != 0)
        valueText_.Format("(BUS=%u,ID=%u,LUN=%u)", bus, id, lun);
    else if (busGiven_ != 0)
        valueText_.Format("(BUS=%u,ID=%u)", bus, id);
    else if (lunGiven_ != 0)
        valueText_.Format("(ID=%u,LUN=%u)", id, lun);
    else
        valueText_.Format("(ID=%u)", id);
}

std::unique_ptr<CParamBase> CParamScsiDevice::Clone() const {
    return std::make_unique<CParamScsiDevice>(*this);
}

// The embedded device is copied in again on each call, so a later change to device_ shows in the
// returned element.
const ORV_FREE_SPACE& CParamFreeSpace::GetValue() {
    element_.device = device_.GetValue();
    return element_;
}

// Only the device counts as given, so FormatValue prints the device alone. element_.size keeps its
// earlier value.
void CParamFreeSpace::SetDevice(const ORV_DEVICE_ID& id) {
    set_ = 1;
    offsetGiven_ = sizeGiven_ = 0;
    device_ = CParamScsiDevice(id);
}

void CParamFreeSpace::SetValue(const ORV_FREE_SPACE& element) {
    set_ = offsetGiven_ = sizeGiven_ = 1;
    element_ = element;
    device_ = CParamScsiDevice(element.device);
}

// Accepts "DEVICE", "(DEVICE)" or "(DEVICE,SIZE)". The device text may carry its own brackets, as
// in "((0,3),4096)".
bool CParamFreeSpace::Parse(const CCliString& line, int& pos) {
    const char* s = line.CStr();
    int p = pos;
    offsetGiven_ = sizeGiven_ = 0;
    const bool bracketed = s[p] == '(';
    if (bracketed) ++p;
    if (!device_.ParseAt(line, p)) return false;
    if (!bracketed) element_.size = 0;
    if (s[p] != ',') {
        if (bracketed) {
            if (s[p] != ')') return false;
            ++p;
        }
        pos = p;
        return true;
    }
    // A size always needs the brackets: (DEVICE,SIZE).
    ++p;
    SkipBlanks(s, p);
    sizeGiven_ = 1;
    int64_t size = 0;
    if (!CParamInt::ParseExpression(s, p, size)) return false;
    // A negative size is no size: it would reach the adapter as some other
    // number of bytes.
    if (size < 0) return false;
    element_.size = static_cast<uint64_t>(size);
    if (s[p] != ')') return false;
    pos = p + 1;
    return true;
}

// With a size given, the output looks like "(ID=3),4096" inside brackets; otherwise it is the
// device text alone.
void CParamFreeSpace::FormatValue() {
    // The embedded device is set whenever this parameter is.
    const char* device = device_.GetValueText();
    if (sizeGiven_ != 0) {
        CCliString size;
        CParamInt::FormatInteger(static_cast<int64_t>(element_.size), size);
        valueText_.Format("(%s,%s)", device, size.CStr());
    } else {
        valueText_.Assign(device);
    }
}

std::unique_ptr<CParamBase> CParamFreeSpace::Clone() const {
    return std::make_unique<CParamFreeSpace>(*this);
}

}  // namespace ubo
