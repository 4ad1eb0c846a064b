/*
 * Produces the text of a (class, code) message and keeps the formatted result in a ring of heap
 * strings. err_get_message claims the ring's next slot and frees the string it held. It then asks
 * err_file_message for the text in the language's message file (language 0 skips this) and falls
 * back to err_builtin_message, which reads the built-in tables or strerror. The text is formatted
 * with its class and code into a newly allocated string stored in that slot, so a returned pointer
 * stays usable until the ring comes round to its slot again.
 */
#include "vk_cli/access/errors/messages.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vk_cli/access/errors/message_tables.h"
#include "vk_cli/access/os/os_seam.h"

namespace vk {

namespace {

const char kEmptyText[] = "";

// Language codes used in message file names, by language index.
const char* const kLanguageCodes[] = {"en", "de", "ja", "tzh", "szh", "fr", "es", "it"};
constexpr uint32_t kLanguageCount = sizeof kLanguageCodes / sizeof kLanguageCodes[0];

// Derived from the array, so it stays equal to the number of slots (10).
constexpr uint8_t kRingSize = sizeof(MessageRing::slots) / sizeof(MessageRing::slots[0]);

// Longest line of a message file, without the terminator.
constexpr size_t kLineMax = 1023;
// Room for "<directory>/<prefix><language>".
constexpr size_t kPathMax = 4096;

void* defaultAllocate(size_t size) {
    return std::malloc(size);
}

MessageAllocator& ringAllocator() {
    static MessageAllocator allocator = defaultAllocate;
    return allocator;
}

// Ties err_ring_init and err_ring_free to a function-local static, so the global ring is set up on
// first use and its strings are freed at exit; copying is deleted so two objects cannot free the
// same slots.
struct GlobalRing {
    MessageRing ring;
    GlobalRing() { err_ring_init(&ring); }
    ~GlobalRing() { err_ring_free(&ring); }
    GlobalRing(const GlobalRing&) = delete;
    GlobalRing& operator=(const GlobalRing&) = delete;
};

// Reads a file through the OS seam one line at a time, like fgets with a
// 1024-byte buffer: a line ends after its newline or after 1023 characters.
class LineReader {
  public:
    explicit LineReader(int fd) : fd_(fd) {}

    // False when nothing is left to read.
    bool next(char (&line)[kLineMax + 1]) {
        size_t n = 0;
        // Because n stops at 1023, line[n] always has room for the terminator; a longer line comes
        // back in 1023-character pieces over several calls.
        while (n < kLineMax) {
            if (pos_ == len_ && !fill()) break;
            char c = buf_[pos_++];
            line[n++] = c;
            if (c == '\n') break;
        }
        line[n] = '\0';
        return n > 0;
    }

  private:
    // Reads interrupted by a signal are retried; after end of file or an error, done_ stays set,
    // so later calls return false without reading again.
    bool fill() {
        if (done_) return false;
        ssize_t got;
        do {
            got = sys::os().read(fd_, buf_, sizeof buf_);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            done_ = true;
            return false;
        }
        pos_ = 0;
        len_ = static_cast<size_t>(got);
        return true;
    }

    int fd_;
    char buf_[4096];
    size_t pos_ = 0;
    size_t len_ = 0;
    bool done_ = false;
};

// Only the listed classes have a message file; for any other class err_file_message returns "" and
// the built-in table is used instead.
const char* filePrefix(int32_t cls) {
    switch (cls) {
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 11:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 22:
        case 23:
        case 25:
        case 26:
            return "vk_msg_";
        case 12:
        case 19:
            return "hlx_msg_";
        default:
            return nullptr;
    }
}

// Searches an open message file for the text of (cls, code); copies it into
// buffer and returns true when found.
bool searchFile(LineReader& reader, int32_t cls, int32_t code, char* buffer) {
    char line[kLineMax + 1];
    for (;;) {
        // A section header.
        if (!reader.next(line) || line[0] != '#') return false;
        unsigned sectionClass = 0;
        int count = 0;
        // A header such as "#0x0B:3" gives section class 11 and a count of 3; a section of another
        // class is skipped by reading that many lines.
        if (std::sscanf(line, "#0x%2X:%d", &sectionClass, &count) != 2) return false;
        if (cls != 0 && static_cast<int32_t>(sectionClass) != cls) {
            for (int i = 0; i < count; ++i) {
                if (!reader.next(line)) return false;
            }
            continue;
        }
        // The section of the class: entry lines until the code is found or a
        // line is not an entry. Only this first section is searched.
        for (;;) {
            if (!reader.next(line)) return false;
            unsigned entryCode = 0;
            int textStart = -1;
            // %n is not counted in the result, so a match returns 1; textStart stays -1 when the
            // opening quote is missing. For 0x0005:"Bad port", entryCode is 5 and textStart is 8.
            if (std::sscanf(line, "0x%4X:\"%n", &entryCode, &textStart) != 1 || textStart < 0) {
                return false;
            }
            if (static_cast<int32_t>(entryCode) != code) continue;
            // The text runs from after the opening quote to the last quote.
            const char* start = line + textStart;
            // The text ends at the last quote, which drops the closing quote and the newline. A
            // line with only the opening quote gives length 0. A line holds at most 1023
            // characters, so the copy fits the 1024-byte buffer.
            const char* last = std::strrchr(line, '"');
            size_t length = last >= start ? static_cast<size_t>(last - start) : 0;
            std::memcpy(buffer, start, length);
            buffer[length] = '\0';
            return true;
        }
    }
}

}  // namespace

void err_ring_init(MessageRing* ring) {
    ring->busy = 0;
    ring->next = 0;
    for (char*& slot : ring->slots) slot = nullptr;
}

void err_ring_free(MessageRing* ring) {
    for (char*& slot : ring->slots) {
        std::free(slot);
        slot = nullptr;
    }
}

MessageRing* err_global_ring() {
    static GlobalRing global;
    return &global.ring;
}

MessageAllocator err_set_ring_allocator(MessageAllocator allocator) {
    MessageAllocator old = ringAllocator();
    ringAllocator() = allocator ? allocator : defaultAllocate;
    return old;
}

const char* err_language_code(uint32_t language) {
    return language < kLanguageCount ? kLanguageCodes[language] : nullptr;
}

const char* err_get_message(MessageRing* ring, uint32_t cls, int32_t code, const char* directory,
                            uint8_t language) {
    // Rejected calls return the constant empty text, not a ring string, and leave the ring
    // untouched.
    if (cls == 0 || cls > 26 || ring == nullptr) return kEmptyText;

    // A plain flag: the library is used from one thread.
    while (*static_cast<volatile uint8_t*>(&ring->busy)) {
    }
    ring->busy = 1;
    // Brings an out-of-range index back to the first slot before it is used to index slots.
    if (ring->next >= kRingSize) ring->next = 0;

    // The slot is freed before any text is looked up, so even a call that finds nothing releases
    // the oldest string; next advances only on success.
    char*& slot = ring->slots[ring->next];
    std::free(slot);
    slot = nullptr;

    char fileText[1024];
    const char* text;
    if (language == 0) {
        text = err_builtin_message(ring, cls, static_cast<uint32_t>(code));
    } else {
        text =
            err_file_message(ring, fileText, static_cast<int32_t>(cls), code, directory, language);
        if (text[0] == '\0') text = err_builtin_message(ring, cls, static_cast<uint32_t>(code));
    }
    if (text[0] == '\0') {
        ring->busy = 0;
        return kEmptyText;
    }

    // The 32 extra bytes cover the prefix: class 11, code 5 gives "(0x0B:0x0005): ", 15 characters
    // plus the terminator. A code above 0xFFFF prints more digits, and snprintf truncates to size.
    size_t size = std::strlen(text) + 32;
    char* out = static_cast<char*>(ringAllocator()(size));
    if (out == nullptr) {
        ring->busy = 0;
        return kEmptyText;
    }
    unsigned ucode = static_cast<unsigned>(code);
    // A class 15 text that starts with a digit keeps that digit in front of the prefix: "3abc"
    // with code 0x21 becomes "3(0x0F:0x0021): abc".
    if (cls == 15 && text[0] >= '0' && text[0] <= '9') {
        std::snprintf(out, size, "%c(0x%02X:0x%04X): %s", text[0], cls, ucode, text + 1);
    } else if (cls == 19) {
        std::snprintf(out, size, "%s", text);
    } else {
        std::snprintf(out, size, "(0x%02X:0x%04X): %s", cls, ucode, text);
    }
    slot = out;
    ring->next = static_cast<uint8_t>((ring->next + 1) % kRingSize);
    ring->busy = 0;
    return out;
}

const char* err_builtin_message(MessageRing* /*ring*/, uint32_t cls, uint32_t code) {
    if (cls == 2) {
        return code >= 1 && code <= 4
                   ? message_table_lookup(kSeverities, static_cast<int32_t>(code))
                   : kEmptyText;
    }
    // Class 9 codes are passed to strerror as errno values, so the text comes from the C library
    // rather than a table.
    if (cls == 9) return std::strerror(static_cast<int>(code));
    return message_table_lookup(message_table_of_class(cls), static_cast<int32_t>(code));
}

const char* err_file_message(MessageRing* /*ring*/, char buffer[1024], int32_t cls, int32_t code,
                             const char* directory, uint8_t language) {
    // Apart from a null buffer, the buffer itself is always returned, empty on any failure, so
    // callers test its first character.
    if (buffer == nullptr) return kEmptyText;
    buffer[0] = '\0';
    const char* languageCode = err_language_code(language);
    if (languageCode == nullptr) return buffer;
    const char* prefix = filePrefix(cls);
    if (prefix == nullptr || directory == nullptr) return buffer;

    char path[kPathMax];
    // For example, directory "/opt/m", class 11 and language 5 give "/opt/m/vk_msg_fr"; a path
    // that would be truncated is abandoned.
    int n = std::snprintf(path, sizeof path, "%s/%s%s", directory, prefix, languageCode);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) return buffer;

    int fd = sys::os().open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return buffer;
    LineReader reader(fd);
    if (!searchFile(reader, cls, code, buffer)) buffer[0] = '\0';
    sys::os().close(fd);
    return buffer;
}

}  // namespace vk
