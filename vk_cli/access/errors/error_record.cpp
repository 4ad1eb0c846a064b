/*
 * Keeps one process-wide error record and turns its codes into message text. err_set ORs layer
 * flags into the record, stores the code of each layer it names and appends one rendered line per
 * layer. err_api clears the record first, while direct err_set calls build on whatever is already
 * there. err_reformat rebuilds the text from the stored codes for a chosen message directory and
 * language. err_get_message_id picks one principal (class, code) pair from the flags.
 */
#include "vk_cli/access/errors/error_record.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "vk_cli/access/errors/messages.h"

namespace vk {

namespace {

ApiErrorRecord gRecord;  // zero-initialised static storage

const char* orEmpty(const char* s) {
    return s ? s : "";
}

// Appends a line: after a "\n" when the text already holds characters.
// Fallback lines ("... message not found") go the other way: the "\n" follows
// them. Writing is bounded by the text buffer; an overlong line is cut.
void appendLine(ApiErrorRecord& r, const char* line, bool fallback) {
    // room counts the terminator, so room <= 1 means the 1023 text characters are used up. With
    // len 1020, room is 4: snprintf writes three characters and the NUL, and the rest of the line
    // is cut.
    size_t len = std::strlen(r.text);
    size_t room = sizeof r.text - len;  // including the terminator
    if (room <= 1) return;
    const char* fmt = "%s";
    // The first line gets no separator. A fallback line puts its "\n" after itself, so the next
    // line starts right after it without a leading break.
    if (len > 0) fmt = fallback ? "%s\n" : "\n%s";
    std::snprintf(r.text + len, room, fmt, line);
    // The length is measured again because snprintf may have cut the line.
    r.text_length = static_cast<uint32_t>(std::strlen(r.text));
}

// A message line, or the fallback when the message is empty or overlong.
void appendMessage(ApiErrorRecord& r, uint32_t cls, int32_t code, const char* directory,
                   uint8_t language, const char* fallbackName) {
    const char* msg = err_get_message(err_global_ring(), cls, code, directory, language);
    // A message longer than 1023 characters is handled like a missing one. With class 11 and code
    // 2 the fallback reads "(0x0B:0x0002): API message not found".
    if (msg[0] != '\0' && std::strlen(msg) <= 1023) {
        appendLine(r, msg, false);
        return;
    }
    char line[160];
    std::snprintf(line, sizeof line, "(0x%02X:0x%04X): %s message not found", cls,
                  static_cast<unsigned>(code), fallbackName);
    appendLine(r, line, true);
}

// "<first> <detail>", or the class-3 fallback with the detail when overlong.
void appendWithDetail(ApiErrorRecord& r, uint32_t cls, int32_t code, const char* first,
                      const char* detail, const char* fallbackName) {
    std::string line = std::string(first) + " " + detail;
    // 1023 is the text buffer minus its terminator, so a longer combined line could never fit
    // whole.
    if (line.size() <= 1023) {
        appendLine(r, line.c_str(), false);
        return;
    }
    char head[96];
    std::snprintf(head, sizeof head, "(0x%02X:0x%04X): %s message not found ", cls,
                  static_cast<unsigned>(code), fallbackName);
    // Even the fallback line keeps the detail, after the "message not found" text.
    appendLine(r, (head + std::string(detail)).c_str(), true);
}

void renderApi(ApiErrorRecord& r, const char* dir, uint8_t lang) {
    appendMessage(r, kClassApi, r.api_code, dir, lang, "API");
}

void renderOs(ApiErrorRecord& r, const char* dir, uint8_t lang) {
    appendMessage(r, kClassOs, r.os_errno, dir, lang, "OS");
}

}  // namespace

void err_clear() {
    std::memset(&gRecord, 0, sizeof gRecord);
}

const ApiErrorRecord& err_record() {
    return gRecord;
}

void err_restore(const ApiErrorRecord& saved) {
    gRecord = saved;
}

void err_set(uint32_t flags, int32_t api_code, int32_t os_errno, int32_t driver_code,
             int32_t controller_code, const char* detail, const char* text) {
    ApiErrorRecord& r = gRecord;
    // Flags accumulate across calls. A code is overwritten only when its flag is passed here, and
    // its line is appended to the text already in the record.
    r.flags |= flags;
    // The Tarsis bit switches both the driver and the controller lines to the Tarsis message
    // classes.
    const bool tarsis = (flags & kErrTarsis) != 0;
    if (flags & kErrApi) {
        r.api_code = api_code;
        renderApi(r, nullptr, 0);
    }
    if (flags & kErrOs) {
        r.os_errno = os_errno;
        renderOs(r, nullptr, 0);
    }
    if (flags & kErrDriver) {
        r.driver_code = driver_code;
        if (tarsis)
            appendMessage(r, kClassTarsisDriver, driver_code, nullptr, 0, "Tarsis driver");
        else
            appendMessage(r, kClassCorvaneDriver, driver_code, nullptr, 0, "kxxx driver");
    }
    if (flags & kErrController) {
        r.controller_code = controller_code;
        if (tarsis) {
            appendMessage(r, kClassTarsisController, controller_code, nullptr, 0,
                          "Tarsis controller");
        } else {
            // Text from the caller replaces the message lookup for a Corvane controller line. The
            // detail is still appended after it.
            const char* first = text;
            if (first == nullptr)
                first = err_get_message(err_global_ring(), kClassCorvaneController, controller_code,
                                        nullptr, 0);
            appendWithDetail(r, kClassCorvaneController, controller_code, first, orEmpty(detail),
                             "kxxx controller");
        }
    }
    // The detail is kept for err_reformat, cut to 127 characters and always NUL-terminated.
    if (detail != nullptr) {
        std::strncpy(r.detail, detail, sizeof r.detail - 1);
        r.detail[sizeof r.detail - 1] = '\0';
    }
}

int32_t err_api(int32_t api_code) {
    // Clearing first drops earlier layers and text, so the record holds this one API error.
    err_clear();
    err_set(kErrApi, api_code, 0, 0, 0, nullptr, nullptr);
    return -1;
}

int32_t err_api_if_absent(int32_t there, int32_t absent_code) {
    // A negative answer means the probe itself failed, and the error it recorded is left in place.
    if (there < 0) return -1;
    return there ? 0 : err_api(absent_code);
}

void err_reformat(ApiErrorRecord* out, const char* directory, int32_t language) {
    ApiErrorRecord& r = gRecord;
    // Only the text is rebuilt. A layer is rendered when its code is nonzero, whatever the flags
    // say.
    std::memset(r.text, 0, sizeof r.text);
    r.text_length = 0;
    const uint8_t lang = static_cast<uint8_t>(language);
    const bool tarsis = (r.flags & kErrTarsis) != 0;
    if (r.api_code != 0) renderApi(r, directory, lang);
    if (r.os_errno != 0) renderOs(r, directory, lang);
    if (r.driver_code != 0) {
        if (tarsis) {
            appendMessage(r, kClassTarsisDriver, r.driver_code, directory, lang, "Tarsis driver");
        } else {
            const char* msg = err_get_message(err_global_ring(), kClassCorvaneDriver, r.driver_code,
                                              directory, lang);
            // Unlike err_set, the rebuilt Corvane driver line carries the stored detail as well.
            appendWithDetail(r, kClassCorvaneDriver, r.driver_code, msg, r.detail, "kxxx driver");
        }
    }
    if (r.controller_code != 0) {
        if (tarsis) {
            appendMessage(r, kClassTarsisController, r.controller_code, directory, lang,
                          "Tarsis controller");
        } else {
            const char* msg = err_get_message(err_global_ring(), kClassCorvaneController,
                                              r.controller_code, directory, lang);
            appendWithDetail(r, kClassCorvaneController, r.controller_code, msg, r.detail,
                             "kxxx controller");
        }
    }
    // The live record has already been rewritten, so later copies without a language also see the
    // new text.
    if (out) std::memcpy(out, &r, sizeof r);
}

void err_copy_last(ApiErrorRecord* out, const char* directory, uint8_t language) {
    // Language 0 copies the text as it was rendered when the error was set.
    if (language != 0) {
        err_reformat(out, directory, language);
        return;
    }
    std::memcpy(out, &gRecord, sizeof gRecord);
}

int32_t err_get_api_code() {
    return gRecord.api_code;
}

int64_t err_get_message_id(ApiErrorRecord record) {
    uint32_t cls = 0;
    int32_t code = 0;
    const uint32_t f = record.flags;
    // The order of checks sets the priority: Corvane controller, Tarsis controller, Corvane
    // driver, Tarsis driver, OS, then API. For example, flags kErrApi|kErrOs give class 9 with
    // os_errno.
    if ((f & kErrCorvane) && (f & kErrController)) {
        cls = kClassCorvaneController;
        code = record.controller_code;
    } else if ((f & kErrTarsis) && (f & kErrController)) {
        cls = kClassTarsisController;
        code = record.controller_code;
    } else if ((f & kErrCorvane) && (f & kErrDriver)) {
        cls = kClassCorvaneDriver;
        code = record.driver_code;
    } else if ((f & kErrTarsis) && (f & kErrDriver)) {
        cls = kClassTarsisDriver;
        code = record.driver_code;
    } else if (f & kErrOs) {
        cls = kClassOs;
        code = record.os_errno;
    } else if (f & kErrApi) {
        cls = kClassApi;
        code = record.api_code;
    }
    // The code goes in as its 32-bit pattern, so a negative code cannot spill into the class.
    // Class 11 with code 2 gives 0x0000000B00000002, and no flags give 0.
    return static_cast<int64_t>(static_cast<uint64_t>(cls) << 32 | static_cast<uint32_t>(code));
}

int32_t api_get_last_error(ApiErrorRecord* out) {
    std::memcpy(out, &gRecord, sizeof gRecord);
    return 0;
}

int32_t api_get_last_error_localized(ApiErrorRecord* out, uint8_t language, const char* directory) {
    err_copy_last(out, directory, language);
    return 0;
}

const char* api_get_version() {
    return "2.06.01.006";
}

const char* api_get_legal_notice() {
    return "Copyright (c) Varnok. All rights reserved. "
           "Use of this library is subject to the license that accompanies it.";
}

}  // namespace vk
