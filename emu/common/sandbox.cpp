/*
 * Helpers shared by the emulated programs around their sandbox and process start: path normalising
 * and component-wise prefix tests, directory creation, switches read from environment variables, a
 * small most-recently-used list of texts, reporters that abort on an unusable write-back or
 * unchecked fields, repair of closed standard descriptors, and choosing and creating the sandbox
 * root. setUpSandbox builds on normalisePath and mkdirs, and injectedSaveError reads its variable
 * with the scenario's errno reader.
 */
#include "emu/common/sandbox.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "emu/common/json_fields.h"

namespace emucommon {

// Drops empty parts and ".", lets ".." remove the part before it but never climb above the root,
// and always gives an absolute form: "/a/./b/../c/" becomes "/a/c", "a/b" becomes "/a/b", and ""
// or "/.." becomes "/".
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

// Compares whole components: top "/etc" holds "/etc" and "/etc/x" but not "/etcx".
bool underTree(const std::string& path, const char* top) {
    size_t n = std::strlen(top);
    return path.compare(0, n, top) == 0 && (path.size() == n || path[n] == '/');
}

bool deviceNumberFits(dev_t dev) {
    return ::major(dev) <= kMaxMajor && ::minor(dev) <= kMaxMinor;
}

// Creates each prefix ending before a '/', then the whole path; searching from i + 1 keeps a
// leading '/' from being a prefix of its own, so "/a/b" makes "/a" then "/a/b". A part already
// there counts as made; any other failure stops with errno set.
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

// 0 when the variable is unset or empty; otherwise the errno it names or numbers, read as a
// scenario field would be.
int injectedSaveError(const char* envVar) {
    const char* v = envVar ? std::getenv(envVar) : nullptr;
    if (!v || !*v) return 0;
    try {
        return errnoValue(Json(v), envVar);
    } catch (const ScenarioError&) {
        return EIO;  // a name it does not know still fails the write-back
    }
}

// On for any non-empty value but "0".
bool reloadCheckAsked(const char* envVar) {
    const char* v = std::getenv(envVar);
    return v && *v && std::strcmp(v, "0") != 0;
}

// Searches newest first; a hit moves to the end, so the list stays in order of last use and
// remember drops the least recently seen.
bool CheckedTexts::passed(const std::string& text) {
    for (size_t i = texts_.size(); i-- > 0;) {
        if (texts_[i] != text) continue;
        std::rotate(texts_.begin() + static_cast<std::ptrdiff_t>(i),
                    texts_.begin() + static_cast<std::ptrdiff_t>(i) + 1, texts_.end());
        return true;
    }
    return false;
}

void CheckedTexts::remember(std::string text) {
    if (passed(text)) return;
    // When full, the front text, the least recently used, goes.
    if (texts_.size() == kKept) texts_.erase(texts_.begin());
    texts_.push_back(std::move(text));
}

void unloadableWriteBack(const char* prefix, const std::string& error) {
    std::fprintf(stderr, "%s: the machine written back does not load again: %s\n", prefix,
                 error.c_str());
    std::abort();
}

void fieldsReadByNoCheck(const char* prefix, const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        std::fprintf(stderr, "%s: the scenario gives %s, which its load does not check\n", prefix,
                     path.c_str());
    std::abort();
}

// Since lower numbers are opened first, open returns fd itself; dup2 covers any other result. A
// file opened later then cannot take a standard stream's number.
void openClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened < 0) ::_exit(1);
        if (opened != fd) {
            if (::dup2(opened, fd) < 0) ::_exit(1);
            ::close(opened);
        }
    }
}

// An explicit root comes from envVar; otherwise $XDG_RUNTIME_DIR/name when that is an absolute
// existing directory, else /tmp/name-uid.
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
    // Only a default root is checked, with lstat so a symlink there is not followed: it must be a
    // directory owned by this user, or a fresh root-XXXXXX is made beside it.
    if (isDefault &&
        !(::lstat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())) {
        // Somebody else's directory at the default place: use a fresh one.
        std::string tmpl = root + "-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) root = buf.data();
        warn("default sandbox not owned by this user; using " + root);
    }
    // Failures here are not reported; the root is returned regardless.
    for (const char* dir : {"/var/log", "/var/lock", "/tmp", "/etc"}) mkdirs(root + dir, 0755);
    return root;
}

}  // namespace emucommon
