// An in-memory stand-in for the OS seam, for tests that need to steer one
// exact call (an errno, a driver answer, a file's content).
#pragma once

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vk_cli/access/os/os_seam.h"

namespace vktest {

// Constructing one makes it the active OS seam, and destroying it sets the active seam to null.
// Each path lookup tries nodes before files (and lstat tries nodes, then dirs, then files), so a
// node shadows a file or directory at the same path.
class FakeSeam : public vk::sys::OsSeam {
  public:
    // The mode defaults to a character device. Clearing opens, or giving any non-character mode,
    // makes open of the node fail with ENXIO.
    struct Node {
        mode_t mode = S_IFCHR | 0600;
        unsigned major = 0, minor = 0;
        bool opens = true;
    };
    // ioctl handler: gets the node path, request and buffer; returns the
    // ioctl result and sets errno itself.
    using IoctlFn =
        std::function<int(const std::string& node, unsigned long request, uint8_t* buf)>;

    // Maps a path to its whole content. Every write appends to the end of this string, whatever
    // the descriptor's position or flags.
    std::map<std::string, std::string> files;
    // Maps a directory path to the names readDir hands back; lstat reports each such path as a
    // directory.
    std::map<std::string, std::vector<std::string>> dirs;
    std::map<std::string, Node> nodes;
    // When empty, every ioctl on an open descriptor fails with ENOTTY, though ioctls still counts
    // the call.
    IoctlFn onIoctl;
    std::string machine = "i686";
    std::string release = "2.6.32";
    std::string hostname = "node7.lab";
    // time() returns now; localtime adds gmtoff before splitting, so t 0 with gmtoff 3600 gives
    // 01:00:00.
    time_t now = 0;
    long gmtoff = 0;
    uid_t uid = 0;
    // Counts usleep calls; no time passes.
    int usleeps = 0;
    int ioctls = 0;
    std::vector<std::string> log;  // mknod/unlink calls
    // Nodes another process makes between this one's look and its mknod:
    // the mknod of such a path puts the node there and answers EEXIST.
    std::map<std::string, Node> racers;
    // Nodes another process removes between this one's look and its unlink:
    // the unlink of such a path takes the node away and answers ENOENT.
    std::set<std::string> removedByOthers;
    // Called with the call's name and path before each open, mknod, unlink
    // and lstat: what other processes do meanwhile.
    std::function<void(const std::string& call, const std::string& path)> beforeCall;

    FakeSeam() { prev_ = vk::sys::setOsSeam(this); }
    ~FakeSeam() override { vk::sys::setOsSeam(nullptr); }

    // O_NOFOLLOW on a symlink node answers ELOOP before the openable check. A path absent from
    // both nodes and files is created empty only with O_CREAT; otherwise ENOENT.
    int open(const char* path, int flags, mode_t) override {
        std::string p(path);
        if (beforeCall) beforeCall("open", p);
        if (auto n = nodes.find(p); n != nodes.end()) {
            if (S_ISLNK(n->second.mode) && (flags & O_NOFOLLOW)) return fail(ELOOP);
            if (!n->second.opens || !S_ISCHR(n->second.mode)) return fail(ENXIO);
            return add(p);
        }
        if (files.count(p) || (flags & O_CREAT)) {
            if (!files.count(p)) files[p] = "";
            return add(p, flags & O_APPEND);
        }
        return fail(ENOENT);
    }
    int close(int fd) override {
        if (!open_.erase(fd)) return fail(EBADF);
        return 0;
    }
    ssize_t read(int fd, void* buf, size_t count) override {
        auto it = open_.find(fd);
        if (it == open_.end()) return fail(EBADF);
        const std::string& data = files[it->second.path];
        // The start is clamped to the content size, so a position past the end reads 0 bytes, for
        // example after a test shortened the file.
        size_t n = std::min(count, data.size() - std::min(data.size(), it->second.pos));
        std::memcpy(buf, data.data() + it->second.pos, n);
        it->second.pos += n;
        return ssize_t(n);
    }
    ssize_t write(int fd, const void* buf, size_t count) override {
        auto it = open_.find(fd);
        if (it == open_.end()) return fail(EBADF);
        // Each write is also recorded as (path, bytes) in call order, so a test can tell separate
        // writes apart after their contents merge.
        written.emplace_back(it->second.path, std::string(static_cast<const char*>(buf), count));
        files[it->second.path].append(static_cast<const char*>(buf), count);
        return ssize_t(count);
    }
    int ioctl(int fd, unsigned long request, void* arg) override {
        auto it = open_.find(fd);
        if (it == open_.end()) return fail(EBADF);
        ++ioctls;
        if (!onIoctl) return fail(ENOTTY);
        return onIoctl(it->second.path, request, static_cast<uint8_t*>(arg));
    }
    // Every call is logged, failing ones too. A path in racers gets the racer's node, not the
    // requested mode and device, and the call still answers EEXIST.
    int mknod(const char* path, mode_t mode, dev_t dev) override {
        if (beforeCall) beforeCall("mknod", path);
        log.push_back(std::string("mknod ") + path);
        if (auto r = racers.find(path); r != racers.end()) {
            nodes[path] = r->second;
            racers.erase(r);
            return fail(EEXIST);
        }
        // An existing node, file or directory at the path blocks creation.
        if (nodes.count(path) || files.count(path) || dirs.count(path)) return fail(EEXIST);
        Node n;
        n.mode = mode;
        n.major = ::major(dev);
        n.minor = ::minor(dev);
        nodes[path] = n;
        return 0;
    }
    int unlink(const char* path) override {
        if (beforeCall) beforeCall("unlink", path);
        log.push_back(std::string("unlink ") + path);
        // A removedByOthers entry is used once: the node goes away and the call answers ENOENT, so
        // a second unlink of that path fails the ordinary way.
        if (removedByOthers.erase(path)) {
            nodes.erase(path);
            return fail(ENOENT);
        }
        if (nodes.erase(path) || files.erase(path)) return 0;
        return fail(ENOENT);
    }
    // Same as lstat, so a symlink node reports its own mode.
    int stat(const char* path, struct ::stat* st) override { return lstat(path, st); }
    int lstat(const char* path, struct ::stat* st) override {
        std::memset(st, 0, sizeof *st);
        std::string p(path);
        if (beforeCall) beforeCall("lstat", p);
        if (auto n = nodes.find(p); n != nodes.end()) {
            st->st_mode = n->second.mode;
            st->st_rdev = makedev(n->second.major, n->second.minor);
            return 0;
        }
        if (dirs.count(p)) {
            st->st_mode = S_IFDIR | 0755;
            return 0;
        }
        if (files.count(p)) {
            st->st_mode = S_IFREG | 0644;
            // Only plain files report a size; nodes and directories keep the zero st_size left by
            // the memset.
            st->st_size = off_t(files[p].size());
            return 0;
        }
        return fail(ENOENT);
    }
    int fstat(int fd, struct ::stat* st) override {
        auto it = open_.find(fd);
        if (it == open_.end()) return fail(EBADF);
        return lstat(it->second.path.c_str(), st);
    }
    int readDir(const char* path, std::vector<std::string>& names) override {
        auto it = dirs.find(path);
        if (it == dirs.end()) return fail(ENOENT);
        names = it->second;
        return 0;
    }
    int uname(struct ::utsname* out) override {
        std::memset(out, 0, sizeof *out);
        std::snprintf(out->machine, sizeof out->machine, "%s", machine.c_str());
        std::snprintf(out->release, sizeof out->release, "%s", release.c_str());
        std::snprintf(out->sysname, sizeof out->sysname, "Linux");
        return 0;
    }
    uid_t getuid() override { return uid; }
    // snprintf cuts the hostname to len-1 characters and terminates it whenever len is nonzero.
    int gethostname(char* name, size_t len) override {
        std::snprintf(name, len, "%s", hostname.c_str());
        return 0;
    }
    time_t time() override { return now; }
    bool localtime(time_t t, struct ::tm* out) override {
        time_t shifted = t + gmtoff;
        if (!gmtime_r(&shifted, out)) return false;
        out->tm_gmtoff = gmtoff;
        return true;
    }
    void usleep(unsigned) override { ++usleeps; }

    // Character nodes /dev/<prefix>0..15 of a major, all openable.
    void addNodes(const std::string& prefix, unsigned major) {
        // The minor matches the index: addNodes("vka", 254) makes /dev/vka0 as 254:0 through
        // /dev/vka15 as 254:15.
        for (unsigned n = 0; n < 16; ++n) {
            Node node;
            node.major = major;
            node.minor = n;
            nodes["/dev/" + prefix + std::to_string(n)] = node;
        }
    }

    std::vector<std::pair<std::string, std::string>> written;

  private:
    struct OpenFile {
        std::string path;
        size_t pos = 0;
    };
    std::map<int, OpenFile> open_;
    // Descriptors start at 100 and are never reused, because nextFd_ only grows.
    int nextFd_ = 100;
    vk::sys::OsSeam* prev_ = nullptr;

    int add(const std::string& path, bool append = false) {
        OpenFile f;
        f.path = path;
        // With O_APPEND, the read position starts at the current end of the content.
        if (append) f.pos = files[path].size();
        open_[nextFd_] = f;
        return nextFd_++;
    }
    // Sets errno and returns -1, the failure convention of the seamed calls.
    static int fail(int e) {
        errno = e;
        return -1;
    }
};

}  // namespace vktest
