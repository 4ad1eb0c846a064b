// Advanced event capture: the firmware records its internal events into a
// capture buffer. set capture= and set capturemode= steer it, show capture
// shows the settings and the event masks, and get capture saves the
// captured segments into evtcapture_<controller>.dat.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "vk_cli/access/api/event_capture.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/access/os/os_seam.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/command_words.h"
#include "vk_cli/objects/controller.h"

namespace {

using cmdwords::atEnd;
using cmdwords::contains;
using cmdwords::valueOf;

constexpr int kSyntaxError = 2;        // "Syntax Error."
constexpr int kSetArgument = 14;       // "Invalid argument in set command."
constexpr int kRefused = 24;           // "Invalid operation(s) for the specified controller."
constexpr int kInvalidSyntax = 32;     // "Invalid controller command syntax."
constexpr int kInvalidValue = 33;      // "Invalid controller command value."
constexpr int kShowArgument = 56;      // "Invalid argument in show command."
constexpr int kBadMask = 147;          // "Invalid 32-bit hex value as input mask."
constexpr int kBadCaptureMode = 152;   // "Invalid set capture mode command; valid=[full|stopped]."
constexpr int kBadDebugCommand = 153;  // "Invalid event capture debug command. ..."
constexpr int kBadEnable = 161;        // "Invalid Advanced Event Capture set command."
constexpr int kBadCaptureCmd = 162;    // "Invalid AEC set capture cmd [valid: ...]."
constexpr int kBadNumEvents = 163;     // "Invalid AEC num events input [valid: <1024..1000000>]."
constexpr int kMinEvents = 1024, kMaxEvents = 1000000;
// The controller keeps the default number of events as 1.
constexpr int kDefaultEventsCode = 1;
constexpr const char* kMaskCharacters = "x0123456789abcedef";

std::string hex8(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%8.8x", value);
    return text;
}

[[noreturn]] void throwSystemError(int error) {
    throw VK_Exception(std::string(std::strerror(error)));
}

// The three event masks: the word that names each, how it is shown and
// announced, and its library calls.
struct MaskRow {
    const char* word;
    const char* showLabel;
    const char* setText;
    int32_t (*get)(vk::ApiHandle, int32_t*);
    int32_t (*set)(vk::ApiHandle, int32_t);
};
const MaskRow kMasks[] = {
    {"hostmask", "host mask = ", "Setting event capture host mask to [",
     vk::api_get_controller_event_capture_host_mask,
     vk::api_set_controller_event_capture_host_mask},
    {"intmask", "internal I/O mask = ", "Setting event capture internal mask to [",
     vk::api_get_controller_event_capture_int_mask, vk::api_set_controller_event_capture_int_mask},
    {"intunmask", "internal I/O unmask = ", "Setting event capture internal unmask to [",
     vk::api_get_controller_event_capture_int_unmask,
     vk::api_set_controller_event_capture_int_unmask},
};

// Closes the capture file however saving ends; what was written stays.
struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd >= 0) vk::sys::os().close(fd);
    }
};

// Opens the capture file in the current directory. It is created for the
// user alone, and a name that already stands for something other than a
// plain file of this user (a symbolic link, a device, a second link to
// another file) is refused rather than written through.
int openCaptureFile(const std::string& fileName) {
    vk::sys::OsSeam& os = vk::sys::os();
    const std::string refusal = "Could not write " + fileName + ": not a regular file of this user";
    struct ::stat st {};
    if (os.lstat(fileName.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) &&
        (!S_ISREG(st.st_mode) || st.st_uid != os.getuid() || st.st_nlink > 1))
        throw VK_Exception(refusal);
    errno = 0;
    int fd = os.open(fileName.c_str(),
                     O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) throwSystemError(errno);
    if (os.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != os.getuid()) {
        os.close(fd);
        throw VK_Exception(refusal);
    }
    return fd;
}

void writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        errno = 0;
        ssize_t n = vk::sys::os().write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throwSystemError(n < 0 ? errno : ENOSPC);
        data += n;
        size -= static_cast<size_t>(n);
    }
}

}  // namespace

int Controller::getCommand(std::istream& args) {
    if (atEnd(args)) throwError(kInvalidSyntax);
    std::string word;
    while (args >> word) {
        if (!contains(word, "capture")) throwError(kInvalidValue);
        saveEventCapture();
    }
    return 0;
}

void Controller::setCaptureCommand(std::istream& args, const std::string& word) {
    std::string value = valueOf(word);
    bool startStop = value == "start" || value == "stop";
    if (startStop && !atEnd(args)) throwError(kBadCaptureCmd);
    if (family <= vk::kFamilyTarsis) throwError(kRefused);
    if (value == "enable") {
        enableEventCapture(args);
    } else if (value == "debug") {
        setEventCaptureMask(args);
    } else if (startStop || value == "disable") {
        std::cout << "Setting event capture on /" << name << " to [" << value << "]" << std::flush;
        if (value == "disable")
            disableEventCapture();
        else if (value == "start")
            startEventCapture();
        else
            stopEventCapture();
    } else {
        throwError(kBadCaptureCmd);
    }
}

void Controller::disableEventCapture() {
    if (vk::api_disable_controller_event_capture(handle) != 0) throwApiError();
    std::cout << " ... Done." << std::endl;
}

void Controller::startEventCapture() {
    if (vk::api_start_controller_event_capture(handle) != 0) throwApiError();
    std::cout << " ... Done." << std::endl;
}

void Controller::stopEventCapture() {
    if (vk::api_stop_controller_event_capture(handle) != 0) throwApiError();
    std::cout << " ... Done." << std::endl;
}

void Controller::enableEventCapture(std::istream& args) {
    long events = kMinEvents;
    if (!atEnd(args)) {
        std::string word;
        args >> word;
        if (!contains(word, "numevents=")) throwError(kBadEnable);
        // strtol stops at its own limits, far outside the range.
        events = std::strtol(valueOf(word).c_str(), nullptr, 10);
        if (!atEnd(args)) throwError(kBadEnable);
    }
    if (events < kMinEvents || events > kMaxEvents) throwError(kBadNumEvents);
    bool byDefault = events == kMinEvents;
    int32_t sent = byDefault ? kDefaultEventsCode : static_cast<int32_t>(events);
    if (vk::api_enable_controller_event_capture(handle, sent) != 0) throwApiError();
    std::cout << "Setting event capture on /" << name;
    if (byDefault)
        std::cout << " to [enable], #events=1024 ... Done." << std::endl;
    else
        std::cout << " to [enable], #events to [" << events << "] ... Done." << std::endl;
}

void Controller::setCaptureMode(std::istream& args, const std::string& word) {
    std::string value = valueOf(word);
    if (family <= vk::kFamilyTarsis) throwError(kRefused);
    if (!atEnd(args)) throwError(kSetArgument);
    int32_t mode = 0;
    if (value == "full")
        mode = vk::kCaptureUntilFull;
    else if (value == "stopped")
        mode = vk::kCaptureUntilStopped;
    else
        throwError(kBadCaptureMode);
    std::cout << "Setting event capture mode on /" << name << " to [" << value << "] ..."
              << std::flush;
    if (vk::api_set_controller_event_capture_mode(handle, mode) != 0) throwApiError();
    std::cout << " Done." << std::endl;
}

void Controller::setEventCaptureMask(std::istream& args) {
    std::string word;
    args >> word;
    for (const MaskRow& row : kMasks) {
        if (!contains(word, (std::string(row.word) + "=").c_str())) continue;
        uint32_t mask = parseHexMask(word);
        std::cout << row.setText << hex8(mask) << "] ..." << std::flush;
        if (row.set(handle, static_cast<int32_t>(mask)) != 0) throwApiError();
        std::cout << " Done." << std::endl;
        return;
    }
    throwError(kBadDebugCommand);
}

uint32_t Controller::parseHexMask(const std::string& word) {
    std::string value = valueOf(word);
    if (value.find_first_not_of(kMaskCharacters) != std::string::npos) throwError(kSyntaxError);
    bool hasX = value.find('x') != std::string::npos;
    if ((hasX && value.size() > 10) || (!hasX && value.size() > 8)) throwError(kBadMask);
    return hexDigitsValue(value, value.size());
}

// Every character counts as a hexadecimal digit at its place from the right;
// anything that is not one (the "x" included) counts as 0. Places 8 and 9
// weigh 16^8 and 16^9, which are 0 in 32 bits.
uint32_t Controller::hexDigitsValue(const std::string& text, size_t count) {
    uint32_t sum = 0;
    for (size_t pos = 0; pos < count && pos < text.size(); ++pos) {
        char c = text[count - 1 - pos];
        uint32_t digit = 0;
        if (c >= '1' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        sum += digit * integerPower(16, static_cast<uint32_t>(pos));
    }
    return sum;
}

uint32_t Controller::integerPower(uint32_t base, uint32_t count) {
    uint32_t result = 1;
    for (uint32_t i = 0; i < count; ++i) result *= base;
    return result;
}

void Controller::showEventCapture() {
    if (family <= vk::kFamilyTarsis) throwError(kRefused);
    int32_t state = 0, events = 0, control = 0, mode = 0;
    if (vk::api_get_controller_event_capture_state(handle, &state, &events) != 0 ||
        vk::api_get_controller_event_capture_control(handle, &control) != 0 ||
        vk::api_get_controller_event_capture_mode(handle, &mode) != 0)
        throwApiError();
    std::cout << "Advanced Event Capture settings:\n  State = ";
    if (state == 0) std::cout << "Disabled\n";
    if (state == 1) std::cout << "Enabled\n";
    std::cout << "  Control = ";
    if (control == 0) std::cout << "Stopped\n";
    if (control == 1) std::cout << "Started\n";
    std::cout << "  Mode = ";
    if (mode == vk::kCaptureUntilFull) std::cout << "capture until full\n";
    if (mode == 0) std::cout << "undefined\n";
    if (mode == vk::kCaptureUntilStopped) std::cout << "capture until stopped\n";
    std::cout << "  #events to capture = " << events << std::endl;
}

void Controller::showEventCaptureMask(std::istream& args) {
    if (family <= vk::kFamilyTarsis) throwError(kRefused);
    std::string word;
    args >> word;
    for (const MaskRow& row : kMasks) {
        if (word != row.word) continue;
        std::cout << "/" << name << " event capture " << std::flush;
        int32_t mask = 0;
        if (row.get(handle, &mask) != 0) throwApiError();
        std::cout << row.showLabel << hex8(static_cast<uint32_t>(mask)) << std::endl;
        return;
    }
    throwError(kShowArgument);
}

int Controller::saveEventCapture() {
    uint32_t segmentSize = 0;
    int32_t count = 0;
    if (vk::api_get_controller_event_capture_size(handle, &segmentSize, &count) != 0)
        throwApiError();
    if (count <= 0) throw VK_Exception("No events have been captured");
    std::vector<uint8_t> segment;
    try {
        segment.resize(segmentSize);
    } catch (const std::bad_alloc&) {
        throw VK_Exception("Could not allocate the segment buffer");
    }
    std::string fileName = "evtcapture_" + name + ".dat";
    FileCloser file{openCaptureFile(fileName)};
    std::cout << "Saving event capture data to " << fileName << " ..." << std::flush;
    for (int32_t i = 0; i < count; ++i) {
        if (vk::api_read_controller_event_capture_segment(handle, i, segment.data(),
                                                          static_cast<int32_t>(segmentSize)) != 0)
            throwApiError();
        writeAll(file.fd, segment.data(), segment.size());
    }
    std::cout << " Done (" << count << " segment(s)).\n" << std::endl;
    return 0;
}
