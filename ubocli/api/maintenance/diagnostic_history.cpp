// The controller's history buffer in the diagnostic dump: a text the
// adapter hands out in pieces (adapters with the text history), or a ring
// of 101-byte entries printed from its start index.
#include <algorithm>
#include <cstring>

#include "ubocli/api/engine/ct_adapter.h"
#include "ubocli/api/maintenance/diagnostic_lines.h"

namespace ubo {

namespace {

constexpr uint32_t kFeatureTextHistory = 0x10000;
constexpr uint32_t kPieceBytes = 432;
constexpr size_t kEntryBytes = 101;

void historyText(ORVAPI_CONTEXT& c, DumpPrinter& print) {
    uint32_t first = 0, second = 0, total = 0;
    CT_GetNvLogInfo(c, &first, &second, &total);
    if (total == 0) return;
    print("\n\n");
    print(" ***      HISTORY BUFFER FROM CONTROLLER     ***\n");
    int line = 1;
    bool lineStart = true;
    for (uint32_t sum = 0; sum < total;) {
        char piece[kPieceBytes + 1] = {};
        uint32_t word = first, length = std::min(kPieceBytes, total - sum);
        CT_GetNvLogData(c, &word, &length, piece);
        uint32_t n = std::min(length, kPieceBytes);
        if (n == 0) break;  // an adapter that hands out nothing more ends the text
        // A piece that reaches beyond the total keeps only its complete lines.
        const bool beyond = n > total - sum;
        sum = beyond ? total : sum + n;
        std::replace(piece, piece + n, '\r', ' ');
        for (uint32_t at = 0; at < n;) {
            auto* end = static_cast<char*>(std::memchr(piece + at, '\n', n - at));
            if (end == nullptr && beyond) break;
            if (lineStart) print("[%02d]: ", line++);
            uint32_t stop = end != nullptr ? static_cast<uint32_t>(end - piece) : n;
            if (end != nullptr)
                print("%.*s\n", static_cast<int>(stop - at), piece + at);
            else
                print("%.*s", static_cast<int>(stop - at), piece + at);
            lineStart = end != nullptr;
            at = end != nullptr ? stop + 1 : n;
        }
    }
    print("\n");
}

// The ring from its start index to its end, then from its beginning to the
// start index. An entry opens a numbered line when the entry before it
// ended one; entries are at most 101 bytes, whether or not they end in a
// terminator.
void historyRing(ORVAPI_CONTEXT& c, DumpPrinter& print) {
    CT_GetNvLogCounts(c);
    uint32_t count = g_nvLogCurrentCount, start = g_nvLogLastRunCount;
    print("\n\n");
    print(" ***      HISTORY BUFFER FROM CONTROLLER     ***\n");
    print(" ***      Note: Times present elapsed or     ***\n");
    print(" ***            Greenwich Mean Time once     ***\n");
    print(" ***            host time update is sent     ***\n\n");
    bool prefix = true;
    int lastNumbered = 0;
    auto entry = [&](uint32_t index, int number) {
        char text[kEntryBytes + 1] = {};
        uint32_t word = 0;
        CT_GetNvLogEntry(c, index, &word, text);
        size_t n = std::strlen(text);
        if (prefix) {
            print("[%02d]: %s", number, text);
            lastNumbered = number;
        } else {
            print("%s", text);
        }
        prefix = n > 0 && text[n - 1] == '\n';
    };
    for (uint32_t i = start; i < count; ++i) entry(i, static_cast<int>(i - start));
    int base = lastNumbered;
    for (uint32_t j = 0; j < start; ++j) entry(j, base + static_cast<int>(j));
    print("\n");
}

}  // namespace

void DumpHistory(ORVAPI_CONTEXT& c, DumpPrinter& print) {
    if ((c.generalInformation.featureFlags & kFeatureTextHistory) != 0)
        historyText(c, print);
    else
        historyRing(c, print);
}

}  // namespace ubo
