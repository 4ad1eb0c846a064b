/*
 * Builds the API battery record from the controller's replies. ReadBatteryInfo clears the record
 * and sets the context to the battery's SCSI method for the whole call. It then reads the 24-byte
 * status record. When bit 0x2000 of that record's validity word (bytes 22–23) is set, it reads the
 * 56-byte extended record and converts it with fromExtended; otherwise fromStatus converts the
 * status record. Both converters OR bits into shared validity and status words and copy raw fields
 * to the api offsets, and ReadBatteryInfo writes those two words at offsets 0 and 8 last.
 */
#include "ubocli/api/maintenance/battery_info.h"

#include <cstring>

#include "ubocli/api/core/vm_ioctl.h"

namespace ubo {

namespace {

// The API record's fields.
namespace api {
// Byte offsets in the API record. Every field from offset 40 up lies past form 1's 40 bytes, so it
// is written only when form is 2.
constexpr size_t kValidity = 0, kStatus = 8, kTemperature = 12, kCurrent = 14, kDesigned = 16,
                 kFull = 18, kRemaining = 20, kDram = 26, kNext = 28, kLast = 32, kTab = 36,
                 kRomb = 38, kMaxTemperature = 40, kVoltage = 42, kColdStarted = 44, kGasGauge = 52;
// The extended record passes its low four status bits through unchanged (bits & 0xF), so kPresent
// and kGood must keep those positions.
constexpr uint32_t kPresent = 0x1, kGood = 0x8, kReconditioning = 0x10, kHot = 0x20,
                   kHotDisabled = 0x40;
}  // namespace api

// These helpers copy raw bytes with no byte-order conversion, so record fields keep the
// controller's byte order.
void put16(uint8_t* r, size_t at, const uint8_t* from) {
    std::memcpy(r + at, from, 2);
}
void put32(uint8_t* r, size_t at, const uint8_t* from) {
    std::memcpy(r + at, from, 4);
}
uint32_t get32(const uint8_t* b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
}

// The status record: byte flags, then the values its validity word names.
void fromStatus(ORVAPI_CONTEXT& c, const uint8_t* s, uint32_t form, uint8_t* r, uint32_t& validity,
                uint32_t& status) {
    // Little-endian validity word of the status record; each bit names one field. For example, v =
    // 0x0041 makes the presence byte count and copies the voltage at bytes 10–11, in form 2 only.
    uint16_t v = static_cast<uint16_t>(s[22] | s[23] << 8);
    if (v & 0x1) {
        validity |= 0x1;
        if (s[0] != 0) status |= api::kPresent;
    }
    if ((v & 0x2) && s[1] != 0) status |= api::kGood;
    if ((v & 0x4) && s[2] != 0) {
        validity |= 0x20;
        status |= api::kReconditioning;
    }
    // The next-recondition date needs its own 4-byte request. If that request fails, the date and
    // its validity bits stay unset and the conversion still succeeds.
    if (v & 0x8) {
        uint8_t next[4] = {};
        if (SCSI_sendfib(c, 0, kVmBatteryNextRecondition, next, sizeof next, false) == ORV_STS_OK) {
            validity |= 0x20 | 0x80000000;
            put32(r, api::kNext, next);
        }
    }
    // The voltage lies at offset 42, beyond a 40-byte form 1 record, so it is copied only for form
    // 2.
    if ((v & 0x40) && form == 2) {
        validity |= 0x8000;
        put16(r, api::kVoltage, s + 10);
    }
    if (v & 0x10) {
        validity |= 0x20 | 0x80000000;
        put32(r, api::kLast, s + 4);
    }
    // Each entry maps a status-record bit to its API validity bit, its source offset and its
    // destination offset; each copies 2 bytes.
    struct Value {
        uint16_t bit;
        uint32_t validity;
        size_t from, to;
    } values[] = {
        {0x20, 0x800, 8, api::kTemperature}, {0x80, 0x10, 12, api::kCurrent},
        {0x100, 0x8, 14, api::kDesigned},    {0x200, 0x4, 16, api::kFull},
        {0x400, 0x2, 18, api::kRemaining},
    };
    for (const Value& x : values)
        if (v & x.bit) {
            validity |= x.validity;
            put16(r, x.to, s + x.from);
        }
    // Bytes 20 and 21 fill the two bytes of kTab separately, and either one sets validity bit
    // 0x100.
    if (v & 0x800) {
        validity |= 0x100;
        r[api::kTab] = s[20];
    }
    if (v & 0x1000) {
        validity |= 0x100;
        r[api::kTab + 1] = s[21];
    }
}

// The extended record: nothing counts unless its flag bit 0 says it is valid.
void fromExtended(const uint8_t* e, uint32_t form, uint8_t* r, uint32_t& validity,
                  uint32_t& status) {
    // The word at 0 names the valid fields; the word at 28 carries the status bits that the flags
    // release.
    uint32_t flags = get32(e, 0), bits = get32(e, 28);
    // Without bit 0, validity and status stay 0, and the caller writes them as zero.
    if ((flags & 1) == 0) return;
    validity |= 0x1;
    status |= bits & 0xF;
    if (flags & 0x1000) {
        validity |= 0x1000;
        status |= bits & api::kHot;
    }
    if (flags & 0x20) {
        validity |= 0x20 | 0x80000000;
        status |= bits & api::kReconditioning;
        put32(r, api::kNext, e + 16);
        put32(r, api::kLast, e + 20);
    }
    struct Value {
        uint32_t flag, validity;
        size_t from, to, bytes;
    } values[] = {
        {0x80, 0x80, 4, api::kDram, 2},     {0x800, 0x800, 24, api::kTemperature, 2},
        {0x10, 0x10, 12, api::kCurrent, 2}, {0x8, 0x8, 10, api::kDesigned, 2},
        {0x4, 0x4, 8, api::kFull, 2},       {0x2, 0x2, 6, api::kRemaining, 2},
        {0x100, 0x100, 32, api::kTab, 2},   {0x200, 0x200, 34, api::kRomb, 2},
    };
    for (const Value& x : values)
        if (flags & x.flag) {
            validity |= x.validity;
            std::memcpy(r + x.to, e + x.from, x.bytes);
        }
    // Everything below writes at offset 36 or beyond, or sets the hot-disabled bit, and it belongs
    // to form 2 only. The early return keeps form 1's 40-byte record from being written past its
    // end.
    if (form != 2) return;
    if (flags & 0x2000) {
        validity |= 0x2000;
        status |= bits & api::kHotDisabled;
    }
    if (flags & 0x4000) {
        validity |= 0x8000;
        put16(r, api::kVoltage, e + 38);
    }
    if (flags & 0x8000) {
        validity |= 0x4000 | 0x400;
        put16(r, api::kMaxTemperature, e + 36);
        std::memcpy(r + api::kColdStarted, e + 40, 8);
    }
    if (flags & 0x10000) {
        validity |= 0x10000;
        std::memcpy(r + api::kGasGauge, e + 48, 8);
    }
}

}  // namespace

ORV_STATUS ReadBatteryInfo(ORVAPI_CONTEXT& c, uint32_t form, uint8_t* record) {
    // Any form other than 2 is cleared and treated as form 1.
    std::memset(record, 0, form == 2 ? kBatteryForm2Bytes : kBatteryForm1Bytes);
    CBatteryMethodScope method(c);
    uint8_t s[24] = {};
    ORV_STATUS st = SCSI_sendfib(c, 0, kVmBatteryStatus, s, sizeof s, false);
    // A failed status read returns at once. The record stays all zero, including its validity
    // word.
    if (st != ORV_STS_OK) return st;
    uint32_t validity = 0, status = 0;
    if ((s[22] | s[23] << 8) & 0x2000) {
        uint8_t e[56] = {};
        st = SCSI_sendfib(c, 0, kVmBatteryExtended, e, sizeof e, false);
        // If the extended read fails, validity and status are still written as zero, and the
        // failing status is returned.
        if (st == ORV_STS_OK) fromExtended(e, form, record, validity, status);
    } else {
        fromStatus(c, s, form, record, validity, status);
    }
    std::memcpy(record + api::kValidity, &validity, 4);
    std::memcpy(record + api::kStatus, &status, 4);
    return st;
}

}  // namespace ubo
