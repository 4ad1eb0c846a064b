// The battery section of the diagnostic dump. Every value that cannot be
// read prints a fallback text instead; the section itself never fails.
#include <cstdio>
#include <string>

#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/api/maintenance/battery_info.h"
#include "ubocli/api/maintenance/diagnostic_lines.h"

namespace ubo {

namespace {

// Sub-commands used only by this dump: a 24-byte record for type 18 adapters, and two 2-byte
// words.
constexpr uint32_t kVmBatteryRecord18 = 0x500000, kVmBatterySerial = 0x80000,
                   kVmBatteryRating = 0x100;
// Adapter type 18 takes the separate path only when this feature bit is also set.
constexpr uint32_t kAdapterType18 = 18, kFeatureBattery18 = 0x200;
constexpr uint32_t kBatteryForm2 = 2;
constexpr size_t kForm2Bytes = 60;

// The record's validity bits and fields (form 2).
namespace bat {
// These bits and offsets must match the form 2 record that ReadBatteryInfo fills.
constexpr uint32_t kRemaining = 0x2, kFull = 0x4, kDesigned = 0x8, kCurrent = 0x10,
                   kTemperature = 0x800, kVoltage = 0x8000, kRecondition = 0x80000000;
constexpr size_t kValidity = 0, kTemperatureAt = 12, kCurrentAt = 14, kDesignedAt = 16,
                 kFullAt = 18, kRemainingAt = 20, kNextAt = 28, kLastAt = 32, kVoltageAt = 42;
}  // namespace bat

template <class... Args>
std::string text(const char* format, Args... args) {
    char b[64];
    // Output longer than 63 characters is truncated by snprintf.
    std::snprintf(b, sizeof b, format, args...);
    return b;
}

bool readWord16(ORVAPI_CONTEXT& c, uint32_t sub, uint16_t* value) {
    uint8_t b[2] = {};
    // On failure, value is left untouched and false tells the caller to print its fallback.
    if (SCSI_sendfib(c, 0, sub, b, sizeof b, false) != ORV_STS_OK) return false;
    *value = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
}

void type18Battery(ORVAPI_CONTEXT& c, DumpPrinter& print) {
    uint8_t r[24] = {};
    // If the read fails, every measured value prints "Unknown", while the fixed NONE lines still
    // print.
    bool ok = SCSI_sendfib(c, 0, kVmBatteryRecord18, r, sizeof r, false) == ORV_STS_OK;
    auto value = [&](const char* unit, size_t at) {
        // Fields are read as signed 16-bit values; for example, bytes F6 FF at offset 12 print
        // "-10 mA".
        return ok ? text(unit, static_cast<int16_t>(Le16(r, at))) : std::string("Unknown");
    };
    print("\nBattery Serial Number:     NONE");
    print("\nFull Charge Capacity:      %s", value("%d mAh", 16).c_str());
    print("\nDesign capacity:           %s", value("%d mAh", 14).c_str());
    print("\nRemaining Capacity:        %s", value("%d mAh", 18).c_str());
    print("\nVoltage:                   %s", value("%d mV", 10).c_str());
    print("\nCurrent:                   %s", value("%d mA", 12).c_str());
    print("\nSpecification Information: NONE");
    print("\nTemperature:               %s", value("%d C", 8).c_str());
    print("\nLast recondition date:     NONE");
    print("\nNext recondition date:     NONE");
}

void otherBattery(ORVAPI_CONTEXT& c, DumpPrinter& print) {
    uint32_t type = c.generalInformation.adapterType;
    // Adapter types 9, 13 and 14 print "Not Available" for missing values; all other types print
    // "Unknown".
    std::string fallback = type == 9 || type == 13 || type == 14 ? "Not Available" : "Unknown";
    uint8_t r[kForm2Bytes] = {};
    // A failed read may leave part of the record filled. Zeroing it sets validity to 0, so every
    // field prints the fallback.
    if (ReadBatteryInfo(c, kBatteryForm2, r) != ORV_STS_OK) std::fill(r, r + sizeof r, 0);
    uint32_t valid = Le32(r, bat::kValidity);
    auto field = [&](uint32_t bit, const std::string& shown) {
        return (valid & bit) != 0 ? shown : fallback;
    };
    uint16_t serial = 0, rating = 0;
    print("\nBattery Serial Number:     %s",
          readWord16(c, kVmBatterySerial, &serial) ? text("%d", serial).c_str() : fallback.c_str());
    print("\nFull Charge Capacity:      %s",
          field(bat::kFull, text("%hu mAh", Le16(r, bat::kFullAt))).c_str());
    print("\nDesign capacity:           %s",
          field(bat::kDesigned, text("%hu mAh", Le16(r, bat::kDesignedAt))).c_str());
    print("\nRemaining Capacity:        %s",
          field(bat::kRemaining, text("%hu mAh", Le16(r, bat::kRemainingAt))).c_str());
    print("\nVoltage:                    %s",
          field(bat::kVoltage, text("%hu mV", Le16(r, bat::kVoltageAt))).c_str());
    print("\nCurrent:                   %s",
          field(bat::kCurrent, text("%hd mA", static_cast<int16_t>(Le16(r, bat::kCurrentAt))))
              .c_str());
    std::string ratingText = fallback;
    if (readWord16(c, kVmBatteryRating, &rating))
        ratingText = (rating & 0x8000) != 0 ? text("%d mA", 65536 - rating) : text("%d", rating);
    print("\nSpecification Information: %s", ratingText.c_str());
    // The field holds tenths of a degree, so 2981 prints "298.1 K".
    print("\nTemperature:               %s",
          field(bat::kTemperature,
                text("%.1f K", static_cast<int16_t>(Le16(r, bat::kTemperatureAt)) / 10.0))
              .c_str());
    // Both dates share one validity bit and print as raw hex words.
    print("\nLast recondition date:     %s",
          field(bat::kRecondition, text("0x%x", Le32(r, bat::kLastAt))).c_str());
    print("\nNext recondition date:     %s",
          field(bat::kRecondition, text("0x%x", Le32(r, bat::kNextAt))).c_str());
}

}  // namespace

void DumpBattery(ORVAPI_CONTEXT& c, DumpPrinter& print) {
    // Covers the serial and rating reads as well. ReadBatteryInfo nests its own scope and restores
    // the method this one set.
    CBatteryMethodScope method(c);
    print("\n\nBattery Information");
    print("\n-------------------");
    if (c.generalInformation.adapterType == kAdapterType18 &&
        (c.generalInformation.featureFlags & kFeatureBattery18) != 0)
        type18Battery(c, print);
    else
        otherBattery(c, print);
}

}  // namespace ubo
