// Small steps that the library's operations on arrays and spares share:
// refusals with their detail codes, the metadata image every new array or
// spare starts from, and the commands sent to one drive.
#pragma once

#include <cstdint>

#include "ubocli/drovan/model/return_structure.h"
#include "ubocli/drovan/transport/device_path.h"
#include "ubocli/drovan/transport/metadata.h"

namespace ubo::drovan {

class QuonHardDrive;
class RaidObject;

// -2 with the detail in the API return code and the step in the unsigned
// return value; every other field 0.
ReturnStructure refusal(int32_t detail, int32_t step = 0);
// A command's own result with the step number of the operation set.
ReturnStructure atStep(ReturnStructure r, int32_t step);
inline bool failed(const ReturnStructure& r) {
    return r.GetReturnCode() != kRcSuccess;
}

// The signature, version and revision, and the geometry every new image
// carries; everything else zero.
void startImage(JovMetaData& m);
// The current time in seconds, as the metadata keeps it.
uint32_t nowSeconds();

bool unitReady(int key, const DevicePath& path);
ReturnStructure writeImage(int key, const DevicePath& path, const JovMetaData& m);
// An all-zero image, which leaves the drive free.
ReturnStructure wipeImage(int key, const DevicePath& path);
ReturnStructure blockIO(int key, const DevicePath& path);

// The channel number of a drive (0 when it has no channel node).
int32_t channelOf(const QuonHardDrive* d);
// Whether the member record names the drive.
bool recordNames(JovBasicStoredMember* rec, const QuonHardDrive* d);
// Describes the whole drive in a member record (first block 0, last block
// `end`).
void describeDrive(JovBasicStoredMember* rec, const QuonHardDrive* d, uint32_t end);

}  // namespace ubo::drovan
