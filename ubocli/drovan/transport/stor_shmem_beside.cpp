// The sweep of what writes of an event store left beside it, and what an
// operation of a store says once it has let the lock go.
#include "ubocli/drovan/transport/stor_shmem_beside.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ubocli/drovan/transport/stor_shmem.h"
#include "ubocli/os/os_seam.h"

namespace ubo::drovan {

namespace store_files {

bool ours(const struct ::stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == sys::os().geteuid();
}

int readUpTo(int fd, size_t most, std::vector<uint8_t>& out) {
    out.resize(most);
    size_t got = 0;
    while (got < most) {
        const ssize_t n = sys::os().read(fd, out.data() + got, most - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return 0;
}

namespace held_locks {

namespace {

struct Held {
    int count = 0;
    std::string waiting;  // what was said while a lock was held
};
thread_local Held held;

void sayNow(const std::string& text) {
    const int err = errno;
    std::fputs(text.c_str(), stderr);
    errno = err;
}

}  // namespace

void taken() {
    ++held.count;
}

void released() {
    if (held.count == 0 || --held.count > 0 || held.waiting.empty()) return;
    std::string text;
    text.swap(held.waiting);
    sayNow(text);
}

void say(std::string text) {
    if (held.count > 0)
        held.waiting += text;
    else
        sayNow(text);
}

}  // namespace held_locks

}  // namespace store_files

using store_files::Beside;
using store_files::ours;
using store_files::readUpTo;

StoreNotes::~StoreNotes() {
    std::string text;
    for (size_t n = 0; n < lines_.size(); ++n) {
        if (n == moreAt_ && more_ > 0)
            text += "ss/save:: " + store_ + ": " + std::to_string(more_) + " more file" +
                    (more_ == 1 ? "" : "s") + " found beside it " + (more_ == 1 ? "is" : "are") +
                    " left there\n";
        else
            text += lines_[n];
    }
    if (!text.empty()) store_files::held_locks::say(std::move(text));
}

void StoreNotes::leftThere(const std::string& at) {
    if (named_ < kNamed) {
        ++named_;
        line("ss/save:: " + store_ + ": the file found at " + at + " is left there\n");
        return;
    }
    // Counted where the eleventh would have been named.
    if (more_++ == 0) {
        moreAt_ = lines_.size();
        lines_.emplace_back();
    }
}

namespace {

// The tail a write gives its file after "<store>.new.": its process's id, its
// count and 16 hex digits. A name of another shape (another store's, whose
// name begins as this one's) is no leftover of a write of this store.
bool isWriteTail(const std::string& tail) {
    const size_t a = tail.find('.');
    const size_t b = a == std::string::npos ? a : tail.find('.', a + 1);
    if (b == std::string::npos) return false;
    auto digits = [](const std::string& t) {
        return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
    };
    const std::string random = tail.substr(b + 1);
    return digits(tail.substr(0, a)) && digits(tail.substr(a + 1, b - a - 1)) &&
           random.size() == 16 && random.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

void StorShMem::clearLeftovers(StoreNotes& notes) const {
    sys::OsSeam& os = sys::os();
    // <store>.new, the one name every write once took: what an earlier
    // version's write left there is removed when spent, never moved.
    bool keep = false;
    clearLeftover(path_ + ".new", keep, notes);
    const size_t slash = path_.rfind('/');
    const std::string dir = path_.substr(0, slash + 1);
    const std::string stem = path_.substr(slash + 1) + ".new.";
    std::vector<sys::DirEntry> entries;
    if (os.readDir(dir.c_str(), entries) != 0) return;
    std::vector<std::string> names;
    for (const sys::DirEntry& e : entries)
        if (e.name.starts_with(stem) && isWriteTail(e.name.substr(stem.size())))
            names.push_back(e.name);
    std::sort(names.begin(), names.end());
    keep = true;
    for (const std::string& name : names) {
        const std::string at = dir + name;
        // A write of this process at work on it now.
        if (Beside::process().inUse(at)) continue;
        clearLeftover(at, keep, notes);
    }
}

void StorShMem::clearLeftover(const std::string& at, bool& keep, StoreNotes& notes) const {
    sys::OsSeam& os = sys::os();
    struct ::stat st {};
    if (os.lstat(at.c_str(), &st) != 0) return;
    // Named once: it is not read again on every append.
    if (Beside::process().said(at, st)) return;
    // A write's file has one name; one with more (a link to the store, say)
    // is some other file, never removed nor moved.
    if (ours(st) && st.st_nlink == 1) {
        const bool spent = spentTemp(at, st);
        // Still the file looked at (an outside hand may act meanwhile).
        struct ::stat now {};
        const bool same =
            os.lstat(at.c_str(), &now) == 0 && sameContents(seenAs(now), seenAs(st)) &&
            now.st_ctim.tv_sec == st.st_ctim.tv_sec && now.st_ctim.tv_nsec == st.st_ctim.tv_nsec;
        if (same && spent && os.unlink(at.c_str()) == 0) return;
        std::string kept;
        const int err = same && !spent && keep ? keepAside(at, kept) : -1;
        if (err == 0) {
            notes.line("ss/save:: " + path_ + ": the file found at " + at + " is left at " + kept +
                       "\n");
            return;
        }
        // Every kept name is taken: the rest of the sweep does not try them.
        if (err == EEXIST) keep = false;
    }
    if (Beside::process().nameOnce(at, st)) notes.leftThere(at);
}

bool StorShMem::spentTemp(const std::string& temp, const struct ::stat& st) const {
    sys::OsSeam& os = sys::os();
    // As a write makes it: our own regular file, for its owner alone, of
    // whole records, no more than a store holds.
    if ((st.st_mode & 07777 & ~0600) != 0 || st.st_size % kRecordSize != 0 ||
        st.st_size > kLargestFile)
        return false;
    const int fd = os.open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct ::stat opened {};
    std::vector<uint8_t> bytes;
    const bool read = os.fstat(fd, &opened) == 0 && ours(opened) &&
                      sameContents(seenAs(opened), seenAs(st)) &&
                      readUpTo(fd, static_cast<size_t>(st.st_size), bytes) == 0 &&
                      static_cast<int64_t>(bytes.size()) == st.st_size;
    os.close(fd);
    if (!read) return false;
    // Every record in it is in the store.
    for (size_t at = 0; at < bytes.size(); at += kRecordSize) {
        const auto same = [&](const Record& r) {
            return std::memcmp(r.data(), bytes.data() + at, kRecordSize) == 0;
        };
        if (std::none_of(records_.begin(), records_.end(), same)) return false;
    }
    return true;
}

int StorShMem::keepAside(const std::string& temp, std::string& kept) const {
    sys::OsSeam& os = sys::os();
    int err = EEXIST;
    for (int n = 0; n < kKeptNames && err == EEXIST; ++n) {
        kept = path_ + ".kept" + (n == 0 ? "" : "." + std::to_string(n));
        err = os.renameWith(temp.c_str(), kept.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
        if (err == EINVAL || err == ENOSYS) {
            // No such rename here: the name is looked at first, under the
            // store's lock.
            struct ::stat st {};
            if (os.lstat(kept.c_str(), &st) == 0)
                err = EEXIST;
            else if (errno != ENOENT)
                err = errno;
            else
                err = os.rename(temp.c_str(), kept.c_str()) == 0 ? 0 : errno;
        }
    }
    return err;
}

}  // namespace ubo::drovan
