#include "emu/common/sandbox.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "emu/common/json_fields.h"

namespace emucommon {

std::string normalisePath(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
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

bool underTree(const std::string& path, const char* top) {
    size_t n = std::strlen(top);
    return path.compare(0, n, top) == 0 && (path.size() == n || path[n] == '/');
}

bool deviceNumberFits(dev_t dev) {
    return ::major(dev) <= kMaxMajor && ::minor(dev) <= kMaxMinor;
}

bool mkdirs(const std::string& path, mode_t mode) {
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i + 1);
        if (j == std::string::npos) j = path.size();
        std::string cur = path.substr(0, j);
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

int injectedSaveError(const char* envVar) {
    const char* v = envVar ? std::getenv(envVar) : nullptr;
    if (!v || !*v) return 0;
    try {
        return errnoValue(Json(v), envVar);
    } catch (const ScenarioError&) {
        return EIO;  // a name it does not know still fails the write-back
    }
}

bool reloadCheckAsked(const char* envVar) {
    const char* v = std::getenv(envVar);
    return v && *v && std::strcmp(v, "0") != 0;
}

void unloadableWriteBack(const char* prefix, const std::string& error) {
    std::fprintf(stderr, "%s: the machine written back does not load again: %s\n", prefix,
                 error.c_str());
    std::abort();
}

std::string setUpSandbox(const char* envVar, const std::string& name,
                         const std::function<void(const std::string&)>& warn) {
    const char* env = std::getenv(envVar);
    std::string root;
    bool isDefault = false;
    if (env && *env && env[0] != '/') {
        // Never some other sandbox than the one asked for.
        warn(std::string(envVar) + " must be an absolute path: " + env);
        std::exit(1);
    }
    if (env && *env) {
        root = normalisePath(env);
    } else {
        const char* xdg = std::getenv("XDG_RUNTIME_DIR");
        struct ::stat st {};
        if (xdg && xdg[0] == '/' && ::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode))
            root = normalisePath(std::string(xdg) + "/" + name);
        else
            root = "/tmp/" + name + "-" + std::to_string(::getuid());
        isDefault = true;
    }
    if (!mkdirs(root, 0700)) warn("cannot create sandbox " + root + ": " + std::strerror(errno));
    struct ::stat st {};
    if (isDefault &&
        !(::lstat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())) {
        // Somebody else's directory at the default place: use a fresh one.
        std::string tmpl = root + "-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) root = buf.data();
        warn("default sandbox not owned by this user; using " + root);
    }
    for (const char* dir : {"/var/log", "/var/lock", "/tmp", "/etc"}) mkdirs(root + dir, 0755);
    return root;
}

void ScenarioFile::setRoot(const std::string& root, const char* saveErrorVar) {
    saveErrorVar_ = saveErrorVar;
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    file_ = root + "/scenario.json";
    lockPath_ = root + "/.scenario.lock";
    seenGen_ = 0;
    seenStamp_ = {};
}

void ScenarioFile::lock(const std::function<void(const std::string&)>& warn) {
    if (lockFd_ >= 0 && lockPid_ != ::getpid()) {  // a forked child needs a lock of its own
        ::close(lockFd_);
        lockFd_ = -1;
    }
    if (lockFd_ < 0) {
        lockFd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        lockPid_ = ::getpid();
        if (lockFd_ < 0) warn("cannot open " + lockPath_ + ": " + std::strerror(errno));
    }
    if (lockFd_ >= 0)
        while (::flock(lockFd_, LOCK_EX) != 0 && errno == EINTR) {
        }
}

void ScenarioFile::unlock() {
    if (lockFd_ >= 0) ::flock(lockFd_, LOCK_UN);
}

bool ScenarioFile::changedSinceSeen() {
    return readGeneration() != seenGen_ || stampOf(file_) != seenStamp_;
}

bool ScenarioFile::read(std::string& text) {
    bool ok = readWholeFile(file_, text);
    int e = errno;
    markSeen();
    errno = e;
    return ok;
}

bool ScenarioFile::write(const std::string& text) {
    if (int e = injectedSaveError(saveErrorVar_)) {
        errno = e;
        return false;
    }
    if (!writeAtomically(file_, text)) return false;
    bumpGeneration();
    seenStamp_ = stampOf(file_);
    return true;
}

void ScenarioFile::markSeen() {
    seenGen_ = readGeneration();
    seenStamp_ = stampOf(file_);
}

ScenarioFile::Stamp ScenarioFile::stampOf(const std::string& path) {
    struct ::stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, st.st_size,
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

uint64_t ScenarioFile::readGeneration() {
    uint8_t b[8] = {};
    if (lockFd_ < 0 || ::pread(lockFd_, b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) return 0;
    uint64_t g = 0;
    for (int i = 0; i < 8; ++i) g |= static_cast<uint64_t>(b[i]) << (8 * i);
    return g;
}

void ScenarioFile::bumpGeneration() {
    uint64_t g = readGeneration() + 1;
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(g >> (8 * i));
    if (lockFd_ >= 0 && ::pwrite(lockFd_, b, sizeof b, 0) == static_cast<ssize_t>(sizeof b))
        seenGen_ = g;
}

}  // namespace emucommon
