#include "emu/vk/emulator.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "emu/vk/handlers.h"
#include "emu/vk/param_tables.h"
#include "emu/vk/scenario.h"
#include "emu/vk/vfs.h"

namespace vkemu {

namespace {

// Longest data part of an ioctl buffer the driver accepts.
constexpr uint32_t kMaxData = 1u << 20;
constexpr size_t kRecentRequests = 64;
constexpr int kMaxSymlinkHops = 8;

int64_t wallMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Identity of the scenario file as last seen, to notice other writers.
struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    int64_t mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const std::string& path) {
    struct ::stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, st.st_size,
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool mkdirs(const std::string& path, mode_t mode) {
    std::string cur;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i + 1);
        if (j == std::string::npos) j = path.size();
        cur = path.substr(0, j);
        if (!cur.empty() && ::mkdir(cur.c_str(), mode) != 0 && errno != EEXIST) return false;
        i = j;
    }
    return true;
}

bool readWholeFile(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    struct ::stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            errno = e;
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// Temporary file beside the target, then rename: readers see the old or the
// new scenario, never half of one.
bool writeAtomically(const std::string& path, const std::string& text) {
    std::string tmp = path + "." + std::to_string(::getpid()) + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::string defaultRoot() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    struct ::stat st {};
    if (xdg && xdg[0] == '/' && ::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode))
        return std::string(xdg) + "/vk-emu";
    return "/tmp/vk-emu-" + std::to_string(::getuid());
}

bool isDevChild(const std::string& path) {
    return path.size() > 5 && path.compare(0, 5, "/dev/") == 0 &&
           path.find('/', 5) == std::string::npos;
}

bool underTree(const std::string& path, const char* top) {
    size_t n = std::strlen(top);
    return path.compare(0, n, top) == 0 && (path.size() == n || path[n] == '/');
}

void fillStat(struct ::stat* st, mode_t mode, const std::string& path) {
    std::memset(st, 0, sizeof *st);
    st->st_mode = mode;
    st->st_nlink = S_ISDIR(mode) ? 2 : 1;
    st->st_ino = std::hash<std::string>{}(path) | 1;
    st->st_dev = makedev(0, 5);
    st->st_blksize = 4096;
}

void fillNodeStat(const Node& n, struct ::stat* st, const std::string& path) {
    static const mode_t kinds[] = {S_IFCHR, S_IFBLK, S_IFREG, S_IFDIR, S_IFLNK};
    fillStat(st, kinds[static_cast<int>(n.type)] | n.mode, path);
    if (n.type == Node::Type::Char || n.type == Node::Type::Block)
        st->st_rdev = makedev(n.major, n.minor);
    if (n.type == Node::Type::Symlink) st->st_size = static_cast<off_t>(n.target.size());
}

// What a request is about, for matching fault entries.
struct RequestView {
    uint32_t code = 0;
    std::optional<uint8_t> opcode;
    bool param = false;  // a parameter get or set
    uint16_t table = 0, id = 0;
    Fault::Op op = Fault::Op::Any;
};

enum class Stage { Open, Ioctl, Driver, Firmware };

bool inStage(Fault::Type t, Stage s) {
    switch (t) {
        case Fault::Type::Open:
            return s == Stage::Open;
        case Fault::Type::Busy:
        case Fault::Type::Errno:
            return s == Stage::Ioctl;
        case Fault::Type::DriverStatus:
            return s == Stage::Driver;
        case Fault::Type::FirmwareError:
        case Fault::Type::Param:
            return s == Stage::Firmware;
    }
    return false;
}

class Emulator {
  public:
    static Emulator& get() {
        static Emulator* e = new Emulator();  // never destroyed: usable until exit
        return *e;
    }

    // One entry point's hold on the machine: the in-process mutex and the
    // file lock; a changed scenario file is re-read first, a changed scenario
    // written back at the end.
    class Session {
      public:
        explicit Session(Emulator& e) : e_(e), guard_(e.mu_) { e_.enter(); }
        ~Session() {
            int saved = errno;  // the answer's errno survives the write-back
            e_.leave();
            errno = saved;
        }
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

      private:
        Emulator& e_;
        std::lock_guard<std::recursive_mutex> guard_;
    };

    std::recursive_mutex mu_;

    Scenario& sc() { return *sc_; }

    void setRoot(const std::string& root, bool isDefault) {
        std::lock_guard<std::recursive_mutex> g(mu_);
        if (lockFd_ >= 0) ::close(lockFd_);
        lockFd_ = -1;
        root_ = normalisePath(root);
        if (!mkdirs(root_, 0700))
            warn("cannot create sandbox " + root_ + ": " + std::strerror(errno));
        if (isDefault && !ownDirectory(root_)) {
            // Somebody else's directory at the default place: use a fresh one.
            std::string tmpl = root_ + "-XXXXXX";
            std::vector<char> buf(tmpl.begin(), tmpl.end());
            buf.push_back('\0');
            if (::mkdtemp(buf.data())) root_ = buf.data();
            warn("default sandbox not owned by this user; using " + root_);
        }
        for (const char* dir : {"/var/log", "/var/lock", "/tmp", "/etc"}) mkdirs(root_ + dir, 0755);
        file_ = root_ + "/scenario.json";
        lockPath_ = root_ + "/.scenario.lock";
        sc_.reset();
        seenGen_ = 0;
        seenStamp_ = {};
        broken_ = false;
        dirty_ = false;
    }

    const std::string& root() const { return root_; }

    void zeroCounters() {
        ioctls_ = usleeps_ = usleepMicros_ = 0;
        lastRequest_ = 0;
        lastBuffer_.clear();
        recent_.clear();
    }

    // Loads the scenario file (seeding the default); on an unusable file keeps
    // the previous machine (or an empty one) and, when asked, throws.
    void load(bool throwOnError) {
        std::string text;
        std::string error;
        if (!readWholeFile(file_, text)) {
            if (errno == ENOENT) {
                text = Scenario::defaultText();
                if (writeAtomically(file_, text)) bumpGeneration();
            } else {
                error = file_ + ": " + std::strerror(errno);
            }
        }
        if (error.empty()) {
            try {
                Scenario s = Scenario::compile(Json::parse(text));
                sc_ = std::make_unique<Scenario>(std::move(s));
                broken_ = false;
            } catch (const Json::exception& e) {
                error = file_ + ": " + e.what();
            } catch (const ScenarioError& e) {
                error = file_ + ": " + e.what();
            }
        }
        seenGen_ = readGeneration();
        seenStamp_ = stampOf(file_);
        if (error.empty()) return;
        if (!sc_) sc_ = std::make_unique<Scenario>(Scenario::compile(Json::object()));
        broken_ = true;  // never write over a scenario the author must fix
        warn(error);
        if (throwOnError) throw ScenarioError(error);
    }

    void persist() {
        dirty_ = false;
        if (broken_ || !sc_) return;
        if (!writeAtomically(file_, sc_->text())) {
            warn("cannot write " + file_ + ": " + std::strerror(errno));
            return;
        }
        bumpGeneration();
        seenStamp_ = stampOf(file_);
    }

    void replace(Json doc) {
        Scenario s = Scenario::compile(std::move(doc));
        sc_ = std::make_unique<Scenario>(std::move(s));
        broken_ = false;
        dirty_ = true;
    }

    bool broken() const { return broken_; }
    void markDirty() { dirty_ = true; }

    // --- Requests ---------------------------------------------------------

    int ioctl(Controller& c, unsigned long request, void* arg) {
        ++ioctls_;
        if (!arg) {
            errno = EFAULT;
            return -1;
        }
        uint8_t* buf = static_cast<uint8_t*>(arg);
        bool tarsis = c.gen == Generation::Tarsis;
        // The request code tells the buffer's layout; refuse unknown ones
        // before reading past the part every request has.
        if (tarsis ? (request != 0x1F && request != 0x1C) : !findControlCode(request)) {
            record(request, buf, 0);
            errno = ENOTTY;
            return -1;
        }
        size_t base = tarsis ? TarsisCall::kData : CorvaneCall::kData;
        uint32_t length = tarsis ? getU32(buf) : getU32(buf + 20);
        if (length > kMaxData) {
            record(request, buf, base);
            errno = EINVAL;
            return -1;
        }
        record(request, buf, base + length);
        RequestView rv = view(c, request, buf, length);
        if (auto f = takeFault(c, Stage::Ioctl, rv)) {
            errno = f->err;
            return -1;
        }
        return tarsis ? tarsisIoctl(c, request, buf, length, rv)
                      : corvaneIoctl(c, request, buf, length, rv);
    }

    int openFault(Controller& c) {
        if (auto f = takeFault(c, Stage::Open, RequestView{})) return f->err;
        return 0;
    }

    // --- Counters and log ---------------------------------------------------

    uint64_t ioctls_ = 0, usleeps_ = 0, usleepMicros_ = 0;
    unsigned long lastRequest_ = 0;
    Bytes lastBuffer_;
    std::deque<RecordedRequest> recent_;

  private:
    Emulator() {
        ::pthread_atfork(nullptr, nullptr, [] { forked_ = true; });
        const char* env = std::getenv("VK_EMU_ROOT");
        if (env && env[0] == '/') {
            setRoot(env, false);
        } else {
            if (env && *env)
                warn("VK_EMU_ROOT must be an absolute path; using the default sandbox");
            setRoot(defaultRoot(), true);
        }
    }

    static bool ownDirectory(const std::string& path) {
        struct ::stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    }

    void warn(const std::string& message) {
        if (!warned_.insert(message).second) return;
        std::fprintf(stderr, "vk-emu: %s\n", message.c_str());
    }

    void enter() {
        if (depth_++ > 0) return;
        lockFile();
        if (!sc_ || readGeneration() != seenGen_ || stampOf(file_) != seenStamp_) load(false);
    }

    void leave() {
        if (--depth_ > 0) return;
        if (dirty_) persist();
        unlockFile();
    }

    // The lock file also carries a generation counter that every write-back
    // increments, so a change is seen even when size and time stay the same.
    void lockFile() {
        if (lockFd_ >= 0 && forked_) {  // a forked child needs a lock of its own
            ::close(lockFd_);
            lockFd_ = -1;
        }
        forked_ = false;
        if (lockFd_ < 0) {
            lockFd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (lockFd_ < 0) warn("cannot open " + lockPath_ + ": " + std::strerror(errno));
        }
        if (lockFd_ >= 0)
            while (::flock(lockFd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }

    void unlockFile() {
        if (lockFd_ >= 0) ::flock(lockFd_, LOCK_UN);
    }

    uint64_t readGeneration() {
        uint8_t b[8] = {};
        if (lockFd_ < 0 || ::pread(lockFd_, b, sizeof b, 0) != static_cast<ssize_t>(sizeof b))
            return 0;
        uint64_t g = 0;
        for (int i = 0; i < 8; ++i) g |= static_cast<uint64_t>(b[i]) << (8 * i);
        return g;
    }

    void bumpGeneration() {
        uint64_t g = readGeneration() + 1;
        uint8_t b[8];
        for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(g >> (8 * i));
        if (lockFd_ >= 0 && ::pwrite(lockFd_, b, sizeof b, 0) == static_cast<ssize_t>(sizeof b))
            seenGen_ = g;
    }

    void record(unsigned long request, const uint8_t* buf, size_t length) {
        lastRequest_ = request;
        lastBuffer_.assign(buf, buf + length);
        if (recent_.size() == kRecentRequests) recent_.pop_front();
        recent_.push_back({request, lastBuffer_});
    }

    static RequestView view(const Controller& c, unsigned long request, const uint8_t* buf,
                            uint32_t length) {
        RequestView rv;
        rv.code = static_cast<uint32_t>(request);
        if (c.gen == Generation::Tarsis) {
            const uint8_t* pk = buf + TarsisCall::kPacket;
            rv.opcode = pk[0];
            if ((pk[0] == 0x52 || pk[0] == 0x53) && length >= 4) {
                const uint8_t* d = buf + TarsisCall::kData;
                rv.param = true;
                rv.table = getU16(d);
                rv.id = d[2];
                rv.op = pk[0] == 0x52 ? Fault::Op::Get : Fault::Op::Set;
            }
            return rv;
        }
        if (request != 0x108) return rv;
        const uint8_t* cmd = buf + CorvaneCall::kCommand;
        rv.opcode = cmd[0];
        if ((cmd[0] == 0x52 || cmd[0] == 0x53) && length >= 8) {
            const uint8_t* d = buf + CorvaneCall::kData;
            rv.param = true;
            rv.table = corvaneCanonicalTable(getU16(d));
            rv.id = getU16(d + 2);
            rv.op = cmd[0] == 0x52 ? Fault::Op::Get : Fault::Op::Set;
        }
        return rv;
    }

    // The first fault entry that applies to this request at this stage;
    // counts it (or one of its skips) in the scenario.
    std::optional<Fault> takeFault(Controller& c, Stage stage, const RequestView& rv) {
        for (size_t i = 0; i < c.faults.size(); ++i) {
            const Fault& f = c.faults[i];
            if (!inStage(f.type, stage)) continue;
            if (f.code && (stage == Stage::Open || *f.code != rv.code)) continue;
            if (f.opcode && (!rv.opcode || *f.opcode != *rv.opcode)) continue;
            bool wantsParam =
                f.type == Fault::Type::Param || f.table || f.id || f.op != Fault::Op::Any;
            if (wantsParam) {
                if (!rv.param) continue;
                if ((f.table && *f.table != rv.table) || (f.id && *f.id != rv.id)) continue;
                if (f.op != Fault::Op::Any && f.op != rv.op) continue;
            }
            if (f.skip > 0) {
                sc_->skipFault(c, i);
                dirty_ = true;
                continue;
            }
            Fault fired = f;
            if (f.count > 0) {
                sc_->fireFault(c, i);
                dirty_ = true;
            }
            return fired;
        }
        return std::nullopt;
    }

    int corvaneIoctl(Controller& c, unsigned long request, uint8_t* buf, uint32_t length,
                     const RequestView& rv) {
        if (getU32(buf) != request) {  // header word 0 must name the same control code
            errno = EINVAL;
            return -1;
        }
        if (auto f = takeFault(c, Stage::Driver, rv)) {
            putU32(buf + 4, f->status);
            return 0;
        }
        putU32(buf + 4, 0);
        CorvaneCall call{{*sc_, c, buf, length, wallMs()}};
        if (auto f = takeFault(c, Stage::Firmware, rv)) {
            call.firmwareError(f->error, f->description, f->text, static_cast<uint8_t>(f->status));
            return 0;
        }
        findControlCode(request)->handler(call);
        if (call.changed) dirty_ = true;
        return 0;
    }

    int tarsisIoctl(Controller& c, unsigned long request, uint8_t* buf, uint32_t length,
                    const RequestView& rv) {
        TarsisCall call{{*sc_, c, buf, length, wallMs()}};
        call.packet()[4] = 0;
        call.packet()[5] = 0;
        const TarsisOpcode* op = findTarsisOpcode(call.packet()[0]);
        if (!op) {
            call.fail(kTarsisUnsupportedOpcode);
            return 0;
        }
        if (op->request != request) {
            errno = EINVAL;
            return -1;
        }
        if (auto f = takeFault(c, Stage::Firmware, rv)) {
            uint16_t error = f->error;
            if ((error & 0xFF) == 0) error |= static_cast<uint8_t>(f->status);
            call.fail(error);
            return 0;
        }
        op->handler(call);
        if (call.changed) dirty_ = true;
        return 0;
    }

    std::string root_, file_, lockPath_;
    int lockFd_ = -1;
    // Set in a forked child: an inherited descriptor shares the parent's lock.
    static inline volatile bool forked_ = false;
    int depth_ = 0;
    uint64_t seenGen_ = 0;
    Stamp seenStamp_;
    std::unique_ptr<Scenario> sc_;
    bool dirty_ = false;
    bool broken_ = false;
    std::set<std::string> warned_;
};

using Session = Emulator::Session;

Emulator& emu() {
    return Emulator::get();
}

// Follows /dev symbolic links; null with errno when the path leads nowhere.
const Node* resolveNode(Scenario& sc, std::string path, bool follow, std::string* finalPath) {
    for (int hop = 0;; ++hop) {
        auto it = sc.nodes.find(path);
        if (it == sc.nodes.end()) {
            errno = ENOENT;
            return nullptr;
        }
        if (it->second.type != Node::Type::Symlink || !follow) {
            if (finalPath) *finalPath = path;
            return &it->second;
        }
        if (hop == kMaxSymlinkHops) {
            errno = ELOOP;
            return nullptr;
        }
        const std::string& t = it->second.target;
        path = normalisePath(t[0] == '/' ? t : "/dev/" + t);
        if (!isDevChild(path)) {
            errno = ENOENT;
            return nullptr;
        }
    }
}

}  // namespace

// --- Paths -----------------------------------------------------------------

std::string normalisePath(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

bool routedPath(const std::string& path) {
    if (underTree(path, "/proc") || underTree(path, "/sys")) return true;
    if (!underTree(path, "/dev")) return false;
    if (path == "/dev") return true;
    static const char* const kStandard[] = {"null", "zero",    "full",  "random", "urandom",
                                            "tty",  "console", "stdin", "stdout", "stderr",
                                            "fd",   "pts",     "shm",   "ptmx"};
    size_t end = path.find('/', 5);
    std::string first = path.substr(5, end == std::string::npos ? std::string::npos : end - 5);
    for (const char* s : kStandard)
        if (first == s) return false;
    return true;
}

std::string sandboxRoot() {
    std::lock_guard<std::recursive_mutex> g(emu().mu_);
    return emu().root();
}

int emuStat(const std::string& path, struct ::stat* st, bool followLinks) {
    Session s(emu());
    if (path == "/dev") {
        fillStat(st, S_IFDIR | 0755, path);
        return 0;
    }
    if (isDevChild(path)) {
        std::string final;
        const Node* n = resolveNode(emu().sc(), path, followLinks, &final);
        if (!n) return -1;
        fillNodeStat(*n, st, final);
        return 0;
    }
    VirtualEntry v;
    if (!underTree(path, "/dev") && virtualEntry(emu().sc(), path, v)) {
        mode_t mode = v.mode ? v.mode : (v.dir ? 0555 : 0444);
        fillStat(st, (v.dir ? S_IFDIR : S_IFREG) | mode, path);
        return 0;
    }
    errno = ENOENT;
    return -1;
}

int emuOpen(const std::string& path, int flags, OpenResult& out) {
    Session s(emu());
    Scenario& sc = emu().sc();
    int access = flags & O_ACCMODE;
    bool writes = access != O_RDONLY || (flags & O_TRUNC);
    out = OpenResult{};
    auto openDir = [&](mode_t mode) {
        if (writes) {
            errno = EISDIR;
            return -1;
        }
        fillStat(&out.st, S_IFDIR | mode, path);
        return 0;
    };
    auto notDir = [&]() {
        if (flags & O_DIRECTORY) {
            errno = ENOTDIR;
            return true;
        }
        return false;
    };
    if (path == "/dev") return openDir(0755);
    if (isDevChild(path)) {
        auto it = sc.nodes.find(path);
        if (it == sc.nodes.end()) {
            errno = (flags & O_CREAT) ? EACCES : ENOENT;
            return -1;
        }
        if ((flags & O_CREAT) && (flags & O_EXCL)) {
            errno = EEXIST;
            return -1;
        }
        if (it->second.type == Node::Type::Symlink && (flags & O_NOFOLLOW)) {
            errno = ELOOP;
            return -1;
        }
        std::string final;
        const Node* n = resolveNode(sc, path, true, &final);
        if (!n) return -1;
        if (n->type == Node::Type::Directory) return openDir(n->mode);
        if (notDir()) return -1;
        switch (n->type) {
            case Node::Type::Regular:
                if (writes) {
                    errno = EACCES;
                    return -1;
                }
                fillNodeStat(*n, &out.st, final);
                return 0;
            case Node::Type::Char: {
                Controller* c = sc.controllerAt(n->major, n->minor);
                if (!c) {
                    errno = ENXIO;
                    return -1;
                }
                if (int e = emu().openFault(*c)) {
                    errno = e;
                    return -1;
                }
                out.kind = OpenResult::Kind::Device;
                out.major = n->major;
                out.minor = n->minor;
                fillNodeStat(*n, &out.st, final);
                return 0;
            }
            default:
                errno = ENXIO;
                return -1;
        }
    }
    VirtualEntry v;
    if (underTree(path, "/dev") || !virtualEntry(sc, path, v)) {
        errno = (flags & O_CREAT) ? EACCES : ENOENT;
        return -1;
    }
    if (v.dir) return openDir(v.mode ? v.mode : 0555);
    if (notDir()) return -1;
    unsigned mode = v.mode ? v.mode : 0444;
    bool reads = access != O_WRONLY;
    if ((writes && !v.writable) || (reads && !(mode & 0444))) {
        errno = EACCES;
        return -1;
    }
    out.text = std::move(v.text);
    fillStat(&out.st, S_IFREG | mode, path);
    return 0;
}

int emuMknod(const std::string& path, mode_t mode, dev_t dev) {
    Session s(emu());
    Scenario& sc = emu().sc();
    if (!isDevChild(path)) {
        errno = path == "/dev" ? EEXIST : EACCES;
        return -1;
    }
    if (sc.nodes.count(path)) {
        errno = EEXIST;
        return -1;
    }
    Node n;
    switch (mode & S_IFMT) {
        case S_IFCHR:
            n.type = Node::Type::Char;
            break;
        case S_IFBLK:
            n.type = Node::Type::Block;
            break;
        case 0:
        case S_IFREG:
            n.type = Node::Type::Regular;
            break;
        default:
            errno = EPERM;
            return -1;
    }
    if (n.type != Node::Type::Regular) {
        n.major = ::major(dev);
        n.minor = ::minor(dev);
    }
    n.mode = mode & 07777;
    sc.putNode(path, n);
    emu().markDirty();
    return 0;
}

int emuUnlink(const std::string& path) {
    Session s(emu());
    Scenario& sc = emu().sc();
    if (path == "/dev") {
        errno = EISDIR;
        return -1;
    }
    if (!isDevChild(path)) {
        VirtualEntry v;
        errno = !underTree(path, "/dev") && virtualEntry(sc, path, v) ? EACCES : ENOENT;
        return -1;
    }
    auto it = sc.nodes.find(path);
    if (it == sc.nodes.end()) {
        errno = ENOENT;
        return -1;
    }
    if (it->second.type == Node::Type::Directory) {
        errno = EISDIR;
        return -1;
    }
    sc.removeNode(path);
    emu().markDirty();
    return 0;
}

int emuReadDir(const std::string& path, std::vector<std::string>& names) {
    Session s(emu());
    Scenario& sc = emu().sc();
    names.clear();
    if (path == "/dev") {
        for (const auto& [p, n] : sc.nodes) names.push_back(p.substr(5));
        return 0;
    }
    if (isDevChild(path)) {
        const Node* n = resolveNode(sc, path, true, nullptr);
        if (!n) return -1;
        if (n->type != Node::Type::Directory) {
            errno = ENOTDIR;
            return -1;
        }
        return 0;
    }
    VirtualEntry v;
    if (underTree(path, "/dev") || !virtualEntry(sc, path, v)) {
        errno = ENOENT;
        return -1;
    }
    if (!v.dir) {
        errno = ENOTDIR;
        return -1;
    }
    names = std::move(v.children);
    return 0;
}

ssize_t emuWrite(const std::string& path, const void* buf, size_t count) {
    Session s(emu());
    bool changed = false;
    std::string text(static_cast<const char*>(buf), count);
    int rc = underTree(path, "/dev") ? (errno = EINVAL, -1)
                                     : writeVirtual(emu().sc(), path, text, changed);
    if (changed) emu().markDirty();
    return rc == 0 ? static_cast<ssize_t>(count) : -1;
}

int emuIoctl(uint32_t major, uint32_t minor, unsigned long request, void* arg) {
    Session s(emu());
    Controller* c = emu().sc().controllerAt(major, minor);
    if (!c) {  // the controller went away under an open descriptor
        errno = ENODEV;
        return -1;
    }
    return emu().ioctl(*c, request, arg);
}

HostInfo hostInfo() {
    Session s(emu());
    const Host& h = emu().sc().host;
    return {h.sysname, h.hostname, h.kernel, h.version, h.machine, h.uid, h.utcOffset, h.fixedTime};
}

void noteUsleep(unsigned microseconds) {
    std::lock_guard<std::recursive_mutex> g(emu().mu_);
    ++emu().usleeps_;
    emu().usleepMicros_ += microseconds;
}

// --- Hooks -------------------------------------------------------------------

void resetForTest(const std::string& root) {
    std::lock_guard<std::recursive_mutex> g(emu().mu_);
    emu().setRoot(root, false);
    emu().zeroCounters();
    Session s(emu());
    if (emu().broken()) emu().load(true);  // report the same error to the caller
}

void loadScenarioText(const std::string& json) {
    Session s(emu());
    Json doc;
    try {
        doc = Json::parse(json);
    } catch (const Json::exception& e) {
        throw ScenarioError(std::string("scenario: ") + e.what());
    }
    emu().replace(std::move(doc));
}

std::string scenarioText() {
    Session s(emu());
    return emu().sc().text();
}

std::string defaultScenarioText() {
    return Scenario::defaultText();
}

unsigned long lastRequest() {
    std::lock_guard<std::recursive_mutex> g(emu().mu_);
    return emu().lastRequest_;
}

std::vector<uint8_t> lastBuffer() {
    std::lock_guard<std::recursive_mutex> g(emu().mu_);
    return emu().lastBuffer_;
}

std::vector<RecordedRequest> recentRequests() {
    std::lock_guard<std::recursive_mutex> g(emu().mu_);
    return {emu().recent_.begin(), emu().recent_.end()};
}

uint64_t ioctlCount() {
    std::lock_guard<std::recursive_mutex> g(emu().mu_);
    return emu().ioctls_;
}

uint64_t usleepCount() {
    std::lock_guard<std::recursive_mutex> g(emu().mu_);
    return emu().usleeps_;
}

uint64_t usleepMicroseconds() {
    std::lock_guard<std::recursive_mutex> g(emu().mu_);
    return emu().usleepMicros_;
}

bool driverLockHeld(int host) {
    Session s(emu());
    Controller* c = emu().sc().controllerByHost(host);
    return c && c->lock.heldAt(wallMs());
}

int ioctlHost(int host, unsigned long request, void* arg) {
    Session s(emu());
    Controller* c = emu().sc().controllerByHost(host);
    if (!c || !emu().sc().driverOf(*c)->loaded) {
        errno = ENODEV;
        return -1;
    }
    return emu().ioctl(*c, request, arg);
}

void loadNow() {
    Session s(emu());
    emu().load(true);
}

void saveNow() {
    Session s(emu());
    emu().markDirty();
}

}  // namespace vkemu
