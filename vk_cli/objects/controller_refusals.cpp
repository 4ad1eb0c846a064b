// What a controller family does not override it refuses: each of these
// throws "Invalid operation(s) for the specified controller." (code 24)
// before it reads or prints anything.
#include "vk_cli/objects/controller.h"

namespace {
// Every member in this file passes this one catalog code. showAttribute rethrows any non-zero
// code, so a refusal ends a show command with nothing of its line printed.
constexpr int kRefused = 24;
}

// The parameters are unnamed because the refusal never reads them. The option stream is left
// unconsumed.
int Controller::createUnitOfType(std::istream&, const std::string&, std::string) {
    throwError(kRefused);
}
void Controller::setAutoRebuild(const std::string&) {
    throwError(kRefused);
}
std::string Controller::getAutoRebuild(const std::string&) {
    throwError(kRefused);
}
// Reached through the "ctlbus" show word.
void Controller::showControllerBus() {
    throwError(kRefused);
}
std::string Controller::getCarveSize(const std::string&) {
    throwError(kRefused);
}
void Controller::setCarveSize(const std::string&) {
    throwError(kRefused);
}
// showPortCountLine reads this before the count, so on a family without an override the connection
// line is refused before any port query runs.
int Controller::getMaxConnections() {
    throwError(kRefused);
}
int Controller::getUnitLimit() {
    throwError(kRefused);
}
// The "unitcnt" limit. It is read before the unit count, so the refusal comes before coverUnits
// runs.
int Controller::getMaxUnits() {
    throwError(kRefused);
}
// The limit of both the "drvcnt" and "activedrvcnt" lines.
int Controller::getMaxDrives() {
    throwError(kRefused);
}
int Controller::getMaxActiveUnits() {
    throwError(kRefused);
}
int Controller::getMaxDrivesPerUnit() {
    throwError(kRefused);
}
int Controller::getPhyCount() {
    throwError(kRefused);
}
int Controller::getActiveDriveCount() {
    throwError(kRefused);
}
// The "sas_encl_lim" and "sata_encl_lim" attribute lines call these two getters.
std::string Controller::getSasEnclosureLinkLimit() {
    throwError(kRefused);
}
std::string Controller::getSataEnclosureLinkLimit() {
    throwError(kRefused);
}
int Controller::getActiveUnitCount() {
    throwError(kRefused);
}
void Controller::showModePageControl(std::istream&) {
    throwError(kRefused);
}
void Controller::setModePageControl(std::istream&, const std::string&) {
    throwError(kRefused);
}
void Controller::showAutoExport(std::istream&) {
    throwError(kRefused);
}
void Controller::setAutoExport(std::istream&, const std::string&) {
    throwError(kRefused);
}
void Controller::showForceHaltTimer(std::istream&) {
    throwError(kRefused);
}
void Controller::setForceHaltTimer(std::istream&, const std::string&) {
    throwError(kRefused);
}
void Controller::showForcePeerRead(std::istream&) {
    throwError(kRefused);
}
void Controller::setForcePeerRead(std::istream&, const std::string&) {
    throwError(kRefused);
}
void Controller::showPciReset(std::istream&) {
    throwError(kRefused);
}
void Controller::setPciReset(std::istream&, const std::string&) {
    throwError(kRefused);
}
void Controller::setRebuildBackgroundTask(std::istream&, const std::string&, int) {
    throwError(kRefused);
}
void Controller::setVerifyBackgroundTask(std::istream&, const std::string&, int) {
    throwError(kRefused);
}
// The rebuildrate, rebuildmode, verifyrate and verifymode show words all land here.
void Controller::showBackgroundTask(int, int, bool) {
    throwError(kRefused);
}
