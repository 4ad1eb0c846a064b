#include "ubocli/drovan/library/quon_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/transport/jov_config_commands.h"
#include "ubocli/os/os_seam.h"

namespace ubo::drovan {

const char* const LinuxQuonConfigBuilder::kDriverNames[10] = {
    "MOSKEV", "moskev",  "TRUNVEL", "trunvel", "PALDEX",
    "paldex", "DESKORN", "deskorn", "SINDRAC", "sindrac"};

namespace {

constexpr int kPieceMax = 254;  // characters of a line taken per read

// The whole text of a host file; false when it cannot be opened.
bool readText(const std::string& path, std::string& text) {
    sys::OsSeam& os = sys::os();
    const int fd = os.open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[512];
    for (;;) {
        const ssize_t n = os.read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    os.close(fd);
    return true;
}

// The text cut as a line reader with a 255-byte buffer cuts it: at each
// newline, and after 254 characters of a longer line.
std::vector<std::string> pieces(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        if (end - at > static_cast<size_t>(kPieceMax)) end = at + kPieceMax;
        out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

}  // namespace

QuonSystem::QuonSystem() {
    trace(kTraceConstruct, "Constructing QuonSystem\n");
}

QuonSystem::~QuonSystem() {
    trace(kTraceDestruct, "Destructing QuonSystem\n");
}

int32_t QuonSystem::getControllerCount() {
    return LinuxQuonConfigBuilder::countAdapters();
}

void QuonSystem::build() {
    LinuxQuonConfigBuilder::build(this);
}

bool LinuxQuonConfigBuilder::hasMarker(const char* piece) {
    return std::strstr(piece, "Drovan") != nullptr;
}

int LinuxQuonConfigBuilder::majorOf(const char* piece) {
    if (!std::strstr(piece, "Major:")) return -1;
    int major = -1;
    if (std::sscanf(piece, "Major:%d", &major) != 1) return -1;
    return major;
}

int LinuxQuonConfigBuilder::scanDriver(const char* name, std::vector<QuonNodeRecord>* records,
                                       int firstAdapterID) {
    const std::string dir = std::string("/proc/scsi/") + name;
    std::vector<sys::DirEntry> entries;
    if (sys::os().readDir(dir.c_str(), entries) != 0) return 0;
    int count = 0;
    for (const sys::DirEntry& e : entries) {
        int host = -1;
        if (std::sscanf(e.name.c_str(), "%d", &host) != 1 || host < 0) continue;
        std::string text;
        if (!readText(dir + "/" + std::to_string(host), text)) continue;
        bool marker = false;
        int major = -1;
        for (const std::string& piece : pieces(text)) {
            marker = marker || hasMarker(piece.c_str());
            const int m = majorOf(piece.c_str());
            if (m >= 0) major = m;
        }
        if (!marker || major < 0) continue;
        const int minor = count++;
        if (!records) continue;
        QuonNodeRecord r{};
        std::snprintf(r.driverName, sizeof r.driverName, "%s", name);
        std::snprintf(r.nodePath, sizeof r.nodePath, "/dev/%s-%d", name, minor);
        r.major = static_cast<uint16_t>(major);
        r.minor = static_cast<uint16_t>(minor);
        r.hostNumber = static_cast<uint16_t>(host);
        r.adapterID = static_cast<uint16_t>(firstAdapterID + minor);
        records->push_back(r);
    }
    return count;
}

int LinuxQuonConfigBuilder::scanAllDrivers(bool build) {
    std::vector<QuonNodeRecord> records;
    int total = 0;
    for (const char* name : kDriverNames)
        total += scanDriver(name, build ? &records : nullptr, total);
    if (build) QuonNodes::replace(records);
    return total;
}

namespace {

// The hosts (driver name and SCSI host number) whose adapter answered a
// request of a build in this process.
std::set<std::pair<std::string, int>>& answeredHosts() {
    static std::set<std::pair<std::string, int>> hosts;
    return hosts;
}

}  // namespace

void LinuxQuonConfigBuilder::forgetAnswered() {
    answeredHosts().clear();
}

void LinuxQuonConfigBuilder::build(QuonSystem* root) {
    scanAllDrivers(true);
    QuonAdapter::clearHostMap();
    for (const QuonNodeRecord& r : QuonNodes::all()) {
        QuonAdapter::setHostNumber(r.adapterID, r.hostNumber);
        // An adapter whose node does not open, or that answers its first
        // request, asked twice, that nothing is there, is not there. One
        // whose every request the driver fails has no subtree, and its
        // number answers that failure; either way the adapters after it are
        // built and listed. One that fails a request after it answered, or
        // answers one with a failure status, leaves its own subtree
        // incomplete and no other; so does one whose first request failed
        // but which answers it when asked again, or which answered before in
        // this process: it is there, and that failure is a read it did not
        // give.
        const std::pair<std::string, int> host(r.driverName, r.hostNumber);
        FailedRequests reads(true);
        QuonAdapter* adapter = QuonAdapter::buildAdapter(r.adapterID);
        if (adapter) root->addChild(adapter);
        const bool there = adapter || !reads.firstUnanswered() || answeredHosts().count(host) ||
                           QuonAdapter::answers(r.adapterID);
        if (!there) {
            if (!reads.firstWithoutNode() && reads.first().GetReturnCode() != kRcBadStatus)
                root->setIncomplete(r.adapterID, reads.first());
            continue;
        }
        answeredHosts().insert(host);
        if (!reads.any()) continue;
        root->setIncomplete(r.adapterID, reads.first());
        reads.passOut();
    }
}

std::string LinuxQuonConfigBuilder::getOSDeviceName(QuonAdapter* adapter,
                                                    QuonBasicLogicalDrive* drive) {
    // A drive the adapter cannot name has the empty name.
    DetailRead detail;
    JovGetDiskInfo info(adapter->getControllerID(), drive->getPath());
    std::string name;
    if (!info.succeeded()) return name;
    const std::array<uint8_t, 32> field = info.getInfo();
    // A zero byte ends the text as well: the name is a C text.
    for (int i = 0; i < 16 && field[i] != 0xFF && field[i] != 0; ++i)
        name += static_cast<char>(field[i]);
    return name.empty() ? name : "/dev/" + name;
}

}  // namespace ubo::drovan
