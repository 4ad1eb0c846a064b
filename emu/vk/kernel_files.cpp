// The kernel's files as the program sees them: the /dev node table kept in
// the scenario, and the /proc and /sys files generated from it (vfs.h).
#include <fcntl.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "emu/common/sandbox.h"
#include "emu/vk/machine.h"
#include "emu/vk/vfs.h"

namespace vkemu {

namespace {

// resolveNode follows at most this many links. A ninth link in a chain gives ELOOP.
constexpr int kMaxSymlinkHops = 8;

// Exactly one component under /dev: "/dev/sda" matches, while "/dev/" and "/dev/a/b" do not. Only
// such paths are looked up in the node table.
bool isDevChild(const std::string& path) {
    return path.size() > 5 && path.compare(0, 5, "/dev/") == 0 &&
           path.find('/', 5) == std::string::npos;
}

// Matches only at a component boundary: "/proc" and "/proc/1" match, but "/procs" does not.
bool underTree(const std::string& path, const char* top) {
    size_t n = std::strlen(top);
    return path.compare(0, n, top) == 0 && (path.size() == n || path[n] == '/');
}

// The inode is a hash of the path with its low bit set, so it is never 0, and a path keeps one
// inode for the life of the process.
void fillStat(struct ::stat* st, mode_t mode, const std::string& path) {
    std::memset(st, 0, sizeof *st);
    st->st_mode = mode;
    st->st_nlink = S_ISDIR(mode) ? 2 : 1;
    st->st_ino = std::hash<std::string>{}(path) | 1;
    st->st_dev = makedev(0, 5);
    st->st_blksize = 4096;
}

void fillNodeStat(const Node& n, struct ::stat* st, const std::string& path) {
    // Indexed by the numeric value of Node::Type, so this table's order must match the enum's
    // order.
    static const mode_t kinds[] = {S_IFCHR, S_IFBLK, S_IFREG, S_IFDIR, S_IFLNK};
    fillStat(st, kinds[static_cast<int>(n.type)] | n.mode, path);
    if (n.type == Node::Type::Char || n.type == Node::Type::Block)
        st->st_rdev = makedev(n.major, n.minor);
    // A symlink reports its target's length as its size, as lstat does.
    if (n.type == Node::Type::Symlink) st->st_size = static_cast<off_t>(n.target.size());
}

// Follows /dev symbolic links; null with errno when the path leads nowhere.
const Node* resolveNode(Scenario& sc, std::string path, bool follow, std::string* finalPath) {
    // A relative target resolves against /dev. After normalising, the target must again be a
    // direct /dev child, or the result is ENOENT. finalPath receives the path of the node reached,
    // which fillNodeStat uses for the inode.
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
    // Relative input is treated as absolute, and ".." at the root stays at the root. For example,
    // "/dev/../dev/./x//" keeps "dev", drops it for "..", keeps "dev" and "x", and gives "/dev/x".
    // An empty path gives "/".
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

// The first /dev component decides the result. "/dev/pts/0" gives "pts" and is left to the real
// filesystem, while "/dev/sda" is emulated.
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
    auto g = emu().hold();
    return emu().root();
}

// followLinks chooses between stat and lstat behaviour for /dev nodes. Virtual entries without a
// mode default to 0555 for directories and 0444 for files.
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
    // The /dev test keeps deeper paths such as "/dev/a/b" away from virtualEntry, so they give
    // ENOENT.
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
    // O_TRUNC counts as writing even on a read-only open.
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
            // open never creates a node; only emuMknod adds one, so O_CREAT on a missing node
            // gives EACCES.
            errno = (flags & O_CREAT) ? EACCES : ENOENT;
            return -1;
        }
        if ((flags & O_CREAT) && (flags & O_EXCL)) {
            errno = EEXIST;
            return -1;
        }
        // O_NOFOLLOW is tested on the named node itself, before any link is followed.
        if (it->second.type == Node::Type::Symlink && (flags & O_NOFOLLOW)) {
            errno = ELOOP;
            return -1;
        }
        std::string final;
        const Node* n = resolveNode(sc, path, true, &final);
        if (!n) return -1;
        // Directories are handled before the O_DIRECTORY test, so only non-directories can fail
        // it.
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
                // A character node opens only when a controller sits at its major and minor
                // numbers, and openFault may still refuse the open with an errno. Block nodes fall
                // to the default case and give ENXIO.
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
    // Writes need a writable entry, and reads need some read bit: a mode of 0200 opened O_RDONLY
    // gives EACCES.
    if ((writes && !v.writable) || (reads && !(mode & 0444))) {
        errno = EACCES;
        return -1;
    }
    // The file's text is taken once, at open time.
    out.text = std::move(v.text);
    fillStat(&out.st, S_IFREG | mode, path);
    return 0;
}

// Nodes are made only as direct /dev children. A file type of 0 means a regular file, regular
// nodes keep no device number, and only the low 07777 mode bits are stored.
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
        if (!emucommon::deviceNumberFits(dev)) {
            errno = EINVAL;
            return -1;
        }
        n.major = ::major(dev);
        n.minor = ::minor(dev);
    }
    n.mode = mode & 07777;
    sc.putNode(path, n);
    emu().markDirty();
    return 0;
}

// Existing /proc and /sys entries cannot be removed (EACCES). Any other path outside the node
// table gives ENOENT.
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

// /dev lists every node by its name after "/dev/". A directory node always lists as empty, since
// nested paths are never nodes.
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

// On success the whole count is reported as written. The scenario is marked dirty whenever
// writeVirtual changed it, even if it then returned an error.
ssize_t emuWrite(const std::string& path, const void* buf, size_t count) {
    Session s(emu());
    bool changed = false;
    std::string text(static_cast<const char*>(buf), count);
    int rc = underTree(path, "/dev") ? (errno = EINVAL, -1)
                                     : writeVirtual(emu().sc(), path, text, changed);
    if (changed) emu().markDirty();
    return rc == 0 ? static_cast<ssize_t>(count) : -1;
}

}  // namespace vkemu
