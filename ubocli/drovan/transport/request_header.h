// The 656-byte request header in front of the data area of every Drovan
// command, as the driver reads and writes it.
#pragma once

namespace ubo::drovan::header {

constexpr int kSize = 656;
constexpr int kPath = 4;          // 52-byte DevicePath of the target
constexpr int kDirection = 56;    // 0 in, 1 out, 2 both
constexpr int kConstant = 57;     // always 3
constexpr int kCdb = 60;          // 12 bytes
constexpr int kCdbLength = 72;    // u16: 6, 10 or 12
constexpr int kTimeout = 74;      // u16 seconds
constexpr int kSenseLength = 76;  // u16
constexpr int kStatus = 78;       // u16, written by the driver
constexpr int kSegments = 80;     // u16: 1 with a data area
constexpr int kDataAddress = 88;  // u32 address of the data area
constexpr int kDataLength = 92;   // u32
constexpr int kSense = 608;       // 48 bytes of fixed-format sense data
constexpr int kSenseSize = 48;

constexpr int kCdbMax = 12;
constexpr unsigned char kConstantValue = 3;

// Data directions.
constexpr unsigned char kIn = 0, kOut = 1, kBoth = 2;

// Driver statuses.
constexpr int kStatusGood = 0;
constexpr int kStatusCheckCondition = 2;
constexpr int kStatusGoodToo = 12;
constexpr int kStatusControllerGenerated = 0x80;

// The one ioctl request code of the Drovan drivers (a bare number).
constexpr unsigned long kIoctl = 0xAAAA;

// Timeouts in seconds.
constexpr int kTimeoutDefault = 60;
constexpr int kTimeoutRescan = 360;
constexpr int kTimeoutShort = 5;  // SAF-TE and pass-through

}  // namespace ubo::drovan::header
