// Error words the emulated firmware answers with, and their descriptions.
#pragma once

#include <cstdint>

namespace vkemu {

// Corvane error words (command header offset 22).
enum CorvaneError : uint16_t {
    kErrInvalidOpcode = 0x0101,
    kErrSizeMismatch = 0x0103,     // command or buffer size does not match the command
    kErrNotAligned = 0x0105,       // command header malformed
    kErrNoParamIndex = 0x010C,     // unknown (table, id)
    kErrInvalidPort = 0x010E,      // a port the controller does not have
    kErrParamItemSize = 0x010F,    // parameter size differs from the defined size
    kErrInvalidField = 0x01D0,     // a field of the command or its data out of range
    kErrParamListLength = 0x01D1,  // parameter count is not 1
    kErrNoUnit = 0x010A,           // no unit with that number
    kErrNoDrive = 0x0208,          // no drive the controller knows on the port
    kErrNotDegraded = 0x0121,      // nothing to rebuild
    kErrSplit = 0x012A,            // not a mirror that can be split
    kErrJoin = 0x012B,             // not a single disk and a disk unit to mirror
    kErrDescriptorSize = 0x0250,   // configuration length not a whole number of entries
    kErrDescriptorValue = 0x0252,  // an entry the firmware cannot read
    kErrDriveInUse = 0x0255,       // a drive of the configuration belongs to a unit
    kErrConfiguration = 0x025A,    // drive count or layout not allowed for the type
    kErrUnitsFull = 0x0261,        // every unit number taken
    kErrNotNormal = 0x0270,        // the unit's state does not allow the operation
    kErrDriveMembers = 0x0271,     // a drive of the configuration is not there
    kErrNotLocked = 0x0108,        // firmware download without the driver lock
    kErrNextImageBuffer = 0x0231,  // more of the firmware image expected
    kErrImageChecksum = 0x0234,    // the firmware image is damaged
    kErrNotWritten = 0x0256,       // the configuration could not be written
};

// Tarsis errors, as flags x 256 + status.
enum TarsisError : uint16_t {
    kTarsisUnsupportedOpcode = 0x00D2,
    kTarsisSizeMismatch = 0x10C1,
    kTarsisNoParamIndex = 0x16C1,
    kTarsisDcbWrite = 0x35C7,  // the configuration could not be written
};

// Corvane driver statuses (driver header offset 4).
enum DriverStatus : uint32_t {
    kDrvNotLocked = 0x1001,
    kDrvAlreadyLocked = 0x1002,
    kDrvNoMoreEvents = 0x1003,
    kDrvAenClobber = 0x1004,
};

// The firmware's description of an error word, or "" when it has none.
const char* corvaneErrorText(uint16_t error);
const char* tarsisErrorText(uint16_t error);

}  // namespace vkemu
