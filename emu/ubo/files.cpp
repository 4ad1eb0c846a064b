// Paths the emulator answers: the kernel's files and the /dev node table.
#include <fcntl.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "emu/ubo/core.h"
#include "emu/ubo/drovan.h"
#include "emu/ubo/fib.h"
#include "emu/ubo/vfs.h"

namespace uboemu {

namespace {

// resolveNode makes up to nine lookups (hops 0 to 8), so a chain of more than eight links ends in
// ELOOP.
constexpr int kMaxSymlinkHops = 8;

// Devices that stay the real ones even under an emulated /dev.
const char* const kStandardDevices[] = {"/dev/null",   "/dev/zero",    "/dev/full",
                                        "/dev/random", "/dev/urandom", "/dev/tty",
                                        "/dev/stdin",  "/dev/stdout",  "/dev/stderr"};

// True only for a direct entry of /dev: "/dev/sda" passes, while "/dev/" (too short) and
// "/dev/pts/0" (a second slash) do not.
bool isDevChild(const std::string& path) {
    return path.size() > 5 && path.compare(0, 5, "/dev/") == 0 &&
           path.find('/', 5) == std::string::npos;
}

// Every field not set here stays zero. The inode comes from the path's hash with the low bit
// forced on, so it is never 0 and the same path always gets the same number.
void fillStat(struct ::stat* st, mode_t mode, const std::string& path) {
    std::memset(st, 0, sizeof *st);
    st->st_mode = mode;
    st->st_nlink = S_ISDIR(mode) ? 2 : 1;
    st->st_ino = std::hash<std::string>{}(path) | 1;
    st->st_dev = makedev(0, 5);
    st->st_blksize = 4096;
}

// The table is indexed by the Node::Type value, so its order must follow that enum's order.
void fillNodeStat(const Node& n, struct ::stat* st, const std::string& path) {
    static const mode_t kinds[] = {S_IFCHR, S_IFBLK, S_IFREG, S_IFDIR, S_IFLNK};
    fillStat(st, kinds[static_cast<int>(n.type)] | n.mode, path);
    if (n.type == Node::Type::Char || n.type == Node::Type::Block)
        st->st_rdev = makedev(n.major, n.minor);
    // A link's size is the length of its target text, as lstat reports it.
    if (n.type == Node::Type::Symlink) st->st_size = static_cast<off_t>(n.target.size());
}

// The node at `path` after following symbolic links within /dev, or null
// (errno set).
const Node* resolveNode(const Scenario& sc, std::string& path, bool follow) {
    // On success `path` holds the name of the node finally reached, so callers describe that node.
    // A relative target is taken within /dev, and a target that is not a direct child of /dev
    // fails with ENOENT. With `follow` false, a link is returned itself.
    for (int hop = 0; hop <= kMaxSymlinkHops; ++hop) {
        auto it = sc.nodes().find(path);
        if (it == sc.nodes().end()) {
            errno = ENOENT;
            return nullptr;
        }
        if (it->second.type != Node::Type::Symlink || !follow) return &it->second;
        const std::string& t = it->second.target;
        path = emucommon::normalisePath(t[0] == '/' ? t : "/dev/" + t);
        if (!isDevChild(path)) {
            errno = ENOENT;
            return nullptr;
        }
    }
    errno = ELOOP;
    return nullptr;
}

}  // namespace

// All of /proc and /sys is answered here. Under /dev, the listed standard devices and the pts, fd
// and shm subtrees are left to the real system.
bool routedPath(const std::string& path) {
    if (emucommon::underTree(path, "/proc") || emucommon::underTree(path, "/sys")) return true;
    if (!emucommon::underTree(path, "/dev")) return false;
    for (const char* d : kStandardDevices)
        if (path == d) return false;
    return !emucommon::underTree(path, "/dev/pts") && !emucommon::underTree(path, "/dev/fd") &&
           !emucommon::underTree(path, "/dev/shm");
}

// /dev itself is a made-up directory and its children come from the node table. Every other path
// is a kernel file. With followLinks false this behaves as lstat.
int emuStat(const std::string& path, struct ::stat* st, bool followLinks) {
    Core::Session s(Core::get());
    if (path == "/dev") {
        fillStat(st, S_IFDIR | 0755, path);
        return 0;
    }
    if (isDevChild(path)) {
        std::string p = path;
        const Node* n = resolveNode(s.sc(), p, followLinks);
        if (!n) return -1;
        fillNodeStat(*n, st, p);
        return 0;
    }
    KernelFile f;
    if (!kernelFile(s.sc(), path, f)) return -1;
    fillStat(st, (f.directory ? S_IFDIR : S_IFREG) | f.mode, path);
    st->st_size = static_cast<off_t>(f.text.size());
    return 0;
}

int emuOpen(const std::string& path, int flags, OpenResult& out) {
    Core::Session s(Core::get());
    out = OpenResult{};
    bool writing = (flags & O_ACCMODE) != O_RDONLY;
    if (path == "/dev") {
        if (writing) return failWith(EISDIR);
        fillStat(&out.st, S_IFDIR | 0755, path);
        return 0;
    }
    if (isDevChild(path)) {
        std::string p = path;
        auto it = s.sc().nodes().find(p);
        // O_NOFOLLOW on a link is refused before any resolving, as open does.
        if (it != s.sc().nodes().end() && it->second.type == Node::Type::Symlink &&
            (flags & O_NOFOLLOW))
            return failWith(ELOOP);
        const Node* n = resolveNode(s.sc(), p, true);
        // A missing node with O_CREAT gives EACCES, because open never creates nodes here. Without
        // O_CREAT, resolveNode's errno stays.
        if (!n) return (errno == ENOENT && (flags & O_CREAT)) ? failWith(EACCES) : -1;
        if ((flags & O_CREAT) && (flags & O_EXCL)) return failWith(EEXIST);
        fillNodeStat(*n, &out.st, p);
        switch (n->type) {
            case Node::Type::Char: {
                // Character nodes of a Drovan adapter are matched first, and that adapter's open
                // fault can refuse with its own errno.
                if (const DrovanAdapter* da = s.sc().drovanForNode(n->major, n->minor)) {
                    emucommon::FaultSpent spent;
                    const int e = drovanemu::openFault(s.sc().drovanDoc(*da), spent);
                    Core::get().spent(spent);
                    if (e) return failWith(e);
                    out.kind = OpenResult::Kind::Drovan;
                    out.drovan = static_cast<int>(da->index);
                    out.host = da->host;
                    return 0;
                }
                const Driver& d = s.sc().driver();
                // Otherwise a minor maps to an adapter only under the driver's major while the
                // driver is loaded. Any other character node gives ENXIO.
                const Adapter* a =
                    n->major == d.major && d.loaded ? s.sc().adapterForMinor(n->minor) : nullptr;
                if (!a) return failWith(ENXIO);
                emucommon::FaultSpent spent;
                auto fault = s.sc().takeFault(*a, {"open"}, {}, spent);
                Core::get().spent(spent);
                // An "open" fault refuses with its errno, ENXIO when it names none.
                if (fault) return failWith(emucommon::errnoField(*fault, "errno", "fault", ENXIO));
                out.kind = OpenResult::Kind::Device;
                out.host = a->host;
                return 0;
            }
            case Node::Type::Block:
                return failWith(ENXIO);
            case Node::Type::Directory:
                return writing ? failWith(EISDIR) : 0;
            default:
                return 0;
        }
    }
    KernelFile f;
    // Writing needs a writable file and a root host uid. out.path is kept only for writers, so a
    // later write can name its file.
    if (!kernelFile(s.sc(), path, f)) return (flags & O_CREAT) ? failWith(EACCES) : -1;
    if (writing && !(f.writable && s.sc().host().uid == 0))
        return failWith(f.directory ? EISDIR : EACCES);
    if (writing) out.path = path;
    fillStat(&out.st, (f.directory ? S_IFDIR : S_IFREG) | f.mode, path);
    out.text = std::move(f.text);
    out.st.st_size = static_cast<off_t>(out.text.size());
    return 0;
}

int emuMknod(const std::string& path, mode_t mode, dev_t dev) {
    Core::Session s(Core::get());
    // A deeper path under /dev gives ENOENT and a path outside /dev gives EACCES.
    if (!isDevChild(path)) return failWith(emucommon::underTree(path, "/dev") ? ENOENT : EACCES);
    if (s.sc().nodes().count(path)) return failWith(EEXIST);
    Node n;
    switch (mode & S_IFMT) {
        case S_IFCHR:
            n.type = Node::Type::Char;
            break;
        case S_IFBLK:
            n.type = Node::Type::Block;
            break;
        // A type of 0 makes a regular file, as mknod does.
        case 0:
        case S_IFREG:
            n.type = Node::Type::Regular;
            break;
        default:
            return failWith(EINVAL);
    }
    n.mode = mode & 07777;
    // Only device nodes take the device number, and it must fit or the call fails with EINVAL. A
    // regular file ignores `dev`.
    if (n.type != Node::Type::Regular) {
        if (!emucommon::deviceNumberFits(dev)) return failWith(EINVAL);
        n.major = ::major(dev);
        n.minor = ::minor(dev);
    }
    s.sc().setNode(path, n);
    Core::get().markDirty();
    return 0;
}

int emuUnlink(const std::string& path) {
    Core::Session s(Core::get());
    if (path == "/dev") return failWith(EISDIR);
    // Kernel files can never be removed: an existing one gives EACCES, and a missing one gives
    // kernelFile's errno.
    if (!isDevChild(path)) {
        KernelFile f;
        if (!kernelFile(s.sc(), path, f)) return -1;
        return failWith(EACCES);
    }
    auto it = s.sc().nodes().find(path);
    if (it == s.sc().nodes().end()) return failWith(ENOENT);
    if (it->second.type == Node::Type::Directory) return failWith(EISDIR);
    s.sc().removeNode(path);
    Core::get().markDirty();
    return 0;
}

int emuReadDir(const std::string& path, std::vector<std::string>& names) {
    Core::Session s(Core::get());
    names.clear();
    if (path == "/dev") {
        // The node table is keyed by full path, so dropping the five characters of "/dev/" leaves
        // the entry name.
        for (const auto& [p, n] : s.sc().nodes()) names.push_back(p.substr(5));
        return 0;
    }
    if (isDevChild(path)) {
        std::string p = path;
        const Node* n = resolveNode(s.sc(), p, true);
        if (!n) return -1;
        // A directory node reads as empty. Nodes only exist as direct children of /dev.
        return n->type == Node::Type::Directory ? 0 : failWith(ENOTDIR);
    }
    KernelFile f;
    if (!kernelFile(s.sc(), path, f)) return -1;
    if (!f.directory) return failWith(ENOTDIR);
    names = std::move(f.children);
    return 0;
}

// No kernel file of the family-B driver takes writes yet: opening one for
// writing is refused, so a write never reaches here with a valid path.
// The SCSI mid-layer takes one command per write; the commands it accepted
// stay in the adapter side of the scenario and show in the file.
ssize_t emuWrite(const std::string& path, const void* buf, size_t count) {
    Core::Session s(Core::get());
    // Any other path gives EBADF.
    if (path != "/proc/scsi/scsi") return failWith(EBADF);
    std::string line(static_cast<const char*>(buf), count);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    s.sc().addScsiCommand(line);
    midLayerCommand(s.sc(), line);
    Core::get().markDirty();
    return static_cast<ssize_t>(count);
}

}  // namespace uboemu
