/*
 * StorLib's base gives a body to each operation that returns a ReturnStructure. Each of those
 * bodies answers with a structure holding only kRcNotProvided, so an implementation overrides just
 * what it supports and callers test the return code. getSystem has no body and must be given by
 * every implementation. The constructor and setDebugFlag both write the shared universalDebugFlag.
 */
#include "ubocli/drovan/model/stor_lib.h"

#include "ubocli/drovan/model/debug_flag.h"

namespace ubo::drovan {

namespace {
ReturnStructure notProvided() {
    return ReturnStructure(kRcNotProvided);
}
}  // namespace

StorLib::StorLib() {
    // Constructing any StorLib resets the shared flag to 0, so setDebugFlag must be called after
    // construction to last.
    universalDebugFlag = 0;
}

// The text pointer is left untouched, so the caller keeps and frees the block it passed in.
ReturnStructure StorLib::getSystemConfig(char**) {
    return notProvided();
}
ReturnStructure StorLib::getControllerCount(int32_t* count) {
    // Of the default bodies, only this one writes an output: a non-null count gets 0, so the
    // caller sees no controllers alongside code -1.
    if (count) *count = 0;
    return notProvided();
}
ReturnStructure StorLib::createLogicalDrive(Addr, LogicalDriveSpec&) {
    return notProvided();
}
ReturnStructure StorLib::getEvents(Addr, uint32_t, char**) {
    return notProvided();
}
ReturnStructure StorLib::importConfiguration(Addr, int32_t, ByteBuffer*) {
    return notProvided();
}
ReturnStructure StorLib::exportConfiguration(Addr, ByteBuffer*) {
    return notProvided();
}
ReturnStructure StorLib::setWriteCacheMode(Addr, intptr_t) {
    return notProvided();
}
ReturnStructure StorLib::setPhysicalDriveCache(Addr, int32_t, int32_t) {
    return notProvided();
}
ReturnStructure StorLib::setWriteCacheDisabled(Addr, bool) {
    return notProvided();
}
ReturnStructure StorLib::synchronizeLogicalDrive(Addr, bool) {
    return notProvided();
}
ReturnStructure StorLib::initializeLogicalDrive(Addr, int32_t, int32_t) {
    return notProvided();
}
ReturnStructure StorLib::deleteLogicalDrive(Addr) {
    return notProvided();
}
ReturnStructure StorLib::reactivateLogicalDrive(Addr, int32_t) {
    return notProvided();
}
ReturnStructure StorLib::setDeviceState(Addr, int32_t) {
    return notProvided();
}
ReturnStructure StorLib::createDedicatedSpare(Addr, AddrCollection) {
    return notProvided();
}
ReturnStructure StorLib::identifyDevice(Addr, bool) {
    return notProvided();
}
ReturnStructure StorLib::scsiPassthrough(Addr, ScsiRequest*) {
    return notProvided();
}
ReturnStructure StorLib::syncRescan(Addr) {
    return notProvided();
}
ReturnStructure StorLib::asyncRescan(Addr) {
    return notProvided();
}
ReturnStructure StorLib::getTasks(Addr, char**) {
    return notProvided();
}
ReturnStructure StorLib::setPriority(Addr, int32_t, int32_t) {
    return notProvided();
}
ReturnStructure StorLib::abortTask(Addr, int32_t) {
    return notProvided();
}
ReturnStructure StorLib::checkSpares(Addr) {
    return notProvided();
}
void StorLib::setDebugFlag(int32_t value) {
    // The value is stored as given, with no range check.
    universalDebugFlag = value;
}

}  // namespace ubo::drovan
