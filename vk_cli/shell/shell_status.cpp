// The status of a command line, decided once at its end from what it noted
// (failure_ledger.h), and the status of the process from its lines.
#include <cstddef>
#include <string>
#include <vector>

#include "vk_cli/core/failure_ledger.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/shell/shell.h"

namespace {

bool g_anyLineFailed = false;

std::vector<std::string> segments(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

bool segmentCovers(const std::string& covered, const std::string& object) {
    if (!covered.empty() && covered.back() == '*')
        return object.compare(0, covered.size() - 1, covered, 0, covered.size() - 1) == 0;
    return covered == object;
}

}  // namespace

bool pathCovers(const std::string& covered, const std::string& object) {
    const std::vector<std::string> a = segments(covered);
    const std::vector<std::string> b = segments(object);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!segmentCovers(a[i], b[i])) return false;
    return true;
}

bool commandFailed(const failures::Record& record, const std::string& endingFailure) {
    if (record.ownWork) return true;
    for (const std::string& object : record.objects) {
        // The error the line ended in: printed where it lands, and decided
        // there (main fails the run, the interactive loop goes on).
        if (!endingFailure.empty() && object == endingFailure) continue;
        for (const std::string& covered : record.covered)
            if (pathCovers(covered, object)) return true;
    }
    return false;
}

LineStatus::LineStatus() {
    failures::take();
}

void LineStatus::endsIn(const VK_Exception& error) {
    endingFailure = error.getFailedObject();
}

LineStatus::~LineStatus() {
    if (commandFailed(failures::take(), endingFailure)) g_anyLineFailed = true;
}

bool anyCommandFailed() {
    return g_anyLineFailed;
}
