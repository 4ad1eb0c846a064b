/*
 * Builds the shared steps the array and spare operations use: refusal results, the starting
 * metadata image and single-drive commands. Each command step makes its command object on the
 * stack for one call and returns that command's ReturnStructure as is. Callers usually fill an
 * image with startImage, write it with writeImage, and mark failures with atStep so the caller can
 * tell which stage failed.
 */
#include "ubocli/drovan/library/library_steps.h"

#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/transport/jov_array_commands.h"
#include "ubocli/drovan/transport/jov_config_commands.h"
#include "ubocli/drovan/transport/jov_device_commands.h"
#include "ubocli/os/os_seam.h"

namespace ubo::drovan {

namespace {

// The signature field: the text and three zero bytes.
constexpr uint8_t kSignature[16] = {'T', 'E', 'L', 'M', 'O', 'R', 'A', ' ',
                                    'A', 'R', 'R', 'A', 'Y', 0,   0,   0};
constexpr uint8_t kImageVersion = 1, kImageRevision = 1;
constexpr uint16_t kHeads = 255, kSectorsPerTrack = 63;

}  // namespace

// The return code is kRcCheckFailed, the detail goes in the API return code, and the step goes in
// the unsigned return value; callers that pass no step get 0.
ReturnStructure refusal(int32_t detail, int32_t step) {
    ReturnStructure r(kRcCheckFailed);
    r.SetAPIReturnCode(detail);
    r.SetUnsignedReturnValue(step);
    return r;
}

// The command's own return and API codes are kept; only the unsigned return value is overwritten
// with the step.
ReturnStructure atStep(ReturnStructure r, int32_t step) {
    r.SetUnsignedReturnValue(step);
    return r;
}

// The image is cleared first, so every field not set below reads as zero. The geometry is always
// 255 heads and 63 sectors per track.
void startImage(JovMetaData& m) {
    m.clear();
    m.setSignature(kSignature);
    m.setVersion(kImageVersion);
    m.setRevision(kImageRevision);
    m.setNumHeads(kHeads);
    m.setNumSPT(kSectorsPerTrack);
}

// The system time's seconds are truncated to 32 bits to fit the metadata timestamp.
uint32_t nowSeconds() {
    sys::SystemTime t;
    sys::os().systemTime(t);
    return static_cast<uint32_t>(t.seconds);
}

bool unitReady(int key, const DevicePath& path) {
    JovTestUnitReady tur(key, path);
    return tur.isReady();
}

ReturnStructure writeImage(int key, const DevicePath& path, const JovMetaData& m) {
    JovWriteMetaData write(key, path);
    return write.writeToDevice(m);
}

// A fresh image is cleared before it is written, so the drive gets an all-zero image.
ReturnStructure wipeImage(int key, const DevicePath& path) {
    JovMetaData zero;
    zero.clear();
    return writeImage(key, path, zero);
}

ReturnStructure blockIO(int key, const DevicePath& path) {
    JovBlockUnblockIO block(key, path);
    return block.block();
}

// A drive without a channel node counts as channel 0, so it matches a record whose bus index is 0.
int32_t channelOf(const QuonHardDrive* d) {
    return d->getChannel() ? d->getChannel()->getChannelID() : 0;
}

// Both sides are compared as 16-bit values, because the record keeps the device and bus index in
// 16 bits.
bool recordNames(JovBasicStoredMember* rec, const QuonHardDrive* d) {
    return rec->getDevice() == static_cast<uint16_t>(d->getDeviceID()) &&
           rec->getBusIndex() == static_cast<uint16_t>(channelOf(d));
}

// State and physical type are set to 0, and the capacity is the drive's size cut to 32 bits. The
// first block is always 0 and the last block is `end`, so a caller passing size − 1 covers the
// whole drive.
void describeDrive(JovBasicStoredMember* rec, const QuonHardDrive* d, uint32_t end) {
    rec->setState(0);
    rec->setPhysType(0);
    rec->setCapacity(static_cast<uint32_t>(d->getSize()));
    rec->setStart(0);
    rec->setEnd(end);
    rec->setBusIndex(static_cast<uint16_t>(channelOf(d)));
    rec->setDevice(static_cast<uint16_t>(d->getDeviceID()));
}

}  // namespace ubo::drovan
