/*
 * Defines array and drive commands on top of LinuxJovennaCommand. Each one calls build, writes its
 * operation code and flag bytes into cdb(), and sends with its trace name. Some build in the
 * constructor, leaving send() only to submit the command, while others build inside send().
 * JovBlockUnblockIO builds once and changes only byte 4 before each send. JovRescan sends from its
 * constructor and keeps no result.
 */
#include "ubocli/drovan/transport/jov_array_commands.h"

#include "ubocli/drovan/transport/request_header.h"

namespace ubo::drovan {

using header::kOut;

namespace {
// Operation codes.
constexpr uint8_t kOpAbort = 0x17;
constexpr uint8_t kOpConfigureSingle = 0x4A;
constexpr uint8_t kOpDriveCache = 0x4C;
constexpr uint8_t kOpBlock = 0xA0;
constexpr uint8_t kOpFailDrive = 0xA1;
constexpr uint8_t kOpRescan = 0xA2;
constexpr uint8_t kOpReactivate = 0xA3;
constexpr uint8_t kOpSetPriority = 0xA4;
constexpr uint8_t kPrioritySubcode = 0x19;
constexpr uint8_t kOpService = 0xBB;  // byte 1: 2 delete, 4 recreate, 5 verify
constexpr uint8_t kServiceDelete = 2, kServiceRecreate = 4, kServiceVerify = 5;
constexpr uint8_t kOpInitialize = 0xBF;
constexpr int kZeros = 2048;  // data area of the commands that send zeros
// The data area of the fail-drive and rescan commands, which pass -1 to build instead of
// getDataInLength().
constexpr int kSmall = 512;
}  // namespace

JovAbortTask::JovAbortTask(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kZeros) {
    build(kOut, getDataInLength(), 10);
    cdb()[0] = kOpAbort;
}
ReturnStructure JovAbortTask::send() {
    return LinuxJovennaCommand::send(trace_.name());
}

JovReactivateArray::JovReactivateArray(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kZeros) {}
ReturnStructure JovReactivateArray::send() {
    build(kOut, getDataInLength(), 10);
    cdb()[0] = kOpReactivate;
    return LinuxJovennaCommand::send(trace_.name());
}

JovRecreateDevice::JovRecreateDevice(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kZeros) {}
ReturnStructure JovRecreateDevice::send() {
    build(kOut, getDataInLength(), 10);
    cdb()[0] = kOpService;
    cdb()[1] = kServiceRecreate;
    return LinuxJovennaCommand::send(trace_.name());
}

JovServiceArrayDelete::JovServiceArrayDelete(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kZeros) {
    build(kOut, getDataInLength(), 12);
    cdb()[0] = kOpService;
    cdb()[1] = kServiceDelete;
}
ReturnStructure JovServiceArrayDelete::send() {
    return LinuxJovennaCommand::send(trace_.name());
}

JovFailDrive::JovFailDrive(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kSmall) {}
ReturnStructure JovFailDrive::send() {
    build(kOut, -1, 10);
    cdb()[0] = kOpFailDrive;
    return LinuxJovennaCommand::send(trace_.name());
}

JovBlockUnblockIO::JovBlockUnblockIO(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kZeros) {
    build(kOut, -1, 10);
    cdb()[0] = kOpBlock;
}
// Byte 4 is 0 for block and 1 for unblock. The rest of the command, built in the constructor, is
// reused, so one object can block and unblock in turn.
ReturnStructure JovBlockUnblockIO::block() {
    cdb()[4] = 0;
    return send(trace_.name());
}
ReturnStructure JovBlockUnblockIO::unblock() {
    cdb()[4] = 1;
    return send(trace_.name());
}

JovConfigureSingleDrive::JovConfigureSingleDrive(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kZeros) {}
// The flag is inverted on the wire: configuring writes 0 in byte 2, and unconfiguring writes 1.
ReturnStructure JovConfigureSingleDrive::send(bool configure) {
    build(kOut, getDataInLength(), 10);
    cdb()[0] = kOpConfigureSingle;
    cdb()[2] = configure ? 0 : 1;
    return LinuxJovennaCommand::send(trace_.name());
}

JovDriveCacheSettings::JovDriveCacheSettings(int nodeKey, const DevicePath& path, int cacheMode)
    : LinuxJovennaCommand(nodeKey, path, kZeros), cacheMode_(cacheMode) {}
ReturnStructure JovDriveCacheSettings::send() {
    build(kOut, getDataInLength(), 12);
    cdb()[0] = kOpDriveCache;
    // Only mode 2 sets byte 2 to 1; any other mode, unknown ones included, sends 0.
    cdb()[2] = cacheMode_ == 2 ? 1 : 0;
    return LinuxJovennaCommand::send(trace_.name());
}

JovInitializeArray::JovInitializeArray(int nodeKey, const DevicePath& path, int initializeMode)
    : LinuxJovennaCommand(nodeKey, path, kZeros), initializeMode_(initializeMode) {
    build(kOut, getDataInLength(), 12);
    cdb()[0] = kOpInitialize;
    // As with the cache settings, only mode 2 writes 1 in byte 2.
    cdb()[2] = initializeMode_ == 2 ? 1 : 0;
}
ReturnStructure JovInitializeArray::send() {
    return LinuxJovennaCommand::send(trace_.name());
}

JovServiceVerifyDevice::JovServiceVerifyDevice(int nodeKey, const DevicePath& path, bool autofix,
                                               bool notification)
    : LinuxJovennaCommand(nodeKey, path, kZeros), autofix_(autofix), notification_(notification) {
    build(kOut, getDataInLength(), 10);
    cdb()[0] = kOpService;
    cdb()[1] = kServiceVerify;
    // Bit 0 is notification and bit 1 is autofix, so autofix alone gives 2 and both give 3.
    cdb()[2] = static_cast<uint8_t>((notification_ ? 1 : 0) | (autofix_ ? 2 : 0));
}
ReturnStructure JovServiceVerifyDevice::send() {
    return LinuxJovennaCommand::send(trace_.name());
}

// Level 0 maps to 64, level 1 to 16, and every other level, negative ones included, to 8.
uint16_t JovSetPriority::priorityCode(int level) {
    switch (level) {
        case 0:
            return 64;
        case 1:
            return 16;
        default:
            return 8;
    }
}

JovSetPriority::JovSetPriority(int nodeKey, const DevicePath& path, int level)
    : LinuxJovennaCommand(nodeKey, path, kZeros), level_(level) {
    // Uses the longer form of build, with the command's own path, the default timeout and a final
    // 8. The priority code then goes through setTransferLength.
    build(getPath(), kOut, getDataInLength(), 10, header::kTimeoutDefault, 8);
    cdb()[0] = kOpSetPriority;
    cdb()[1] = kPrioritySubcode;
    setTransferLength(priorityCode(level_));
}
ReturnStructure JovSetPriority::send() {
    return LinuxJovennaCommand::send(trace_.name());
}

JovRescan::JovRescan(int nodeKey, const DevicePath& path, bool flag)
    : LinuxJovennaCommand(nodeKey, path, kSmall) {
    // Built with the rescan timeout rather than the default; byte 5 carries the flag.
    build(getPath(), kOut, -1, 12, header::kTimeoutRescan);
    cdb()[0] = kOpRescan;
    cdb()[5] = flag ? 1 : 0;
    // The command is sent as soon as it is constructed and the ReturnStructure is discarded, so
    // constructing the object performs the rescan.
    send(trace_.name());
}

}  // namespace ubo::drovan
