// Command scripts: a file of lines run one after another like typed lines.

#include <fcntl.h>

#include <cstring>
#include <string>

#include "ubocli/cli/engine.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/os/os_seam.h"

namespace ubo {
namespace {

constexpr size_t kLineRead = 512;  // one read takes at most 511 characters

// Scripts running now, outermost first counted; only the main thread runs
// lines.
int scriptNesting = 0;

// Reads a file through the OS layer a line at a time, as fgets does: up to
// a line feed or 511 characters, whichever comes first.
class ScriptReader {
  public:
    explicit ScriptReader(int fd) : fd_(fd) {}
    ~ScriptReader() { sys::os().close(fd_); }

    bool ReadLine(std::string& line) {
        line.clear();
        while (line.size() < kLineRead - 1) {
            if (next_ == end_ && !Fill()) return !line.empty();
            const char c = buffer_[next_++];
            line.push_back(c);
            if (c == '\n') break;
        }
        return true;
    }

  private:
    bool Fill() {
        const ssize_t n = sys::os().read(fd_, buffer_, sizeof buffer_);
        if (n <= 0) return false;
        next_ = 0;
        end_ = static_cast<size_t>(n);
        return true;
    }

    int fd_;
    char buffer_[4096];
    size_t next_ = 0, end_ = 0;
};

}  // namespace

int CTreskCmdCLI::RunScript(const char* fileName) {
    std::string name;
    for (const char* p = fileName; *p != '\0'; ++p)
        if (*p != '"') name.push_back(*p);
    if (scriptNesting >= kMaxScriptNesting) return kScriptTooDeep;
    const int fd = sys::os().open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kScriptNotFound;
    ScriptReader reader(fd);
    ++scriptNesting;
    int result = kScriptDone;
    std::string line;
    for (int count = 0; reader.ReadLine(line); ++count) {
        // Cut at the first line feed and at the first carriage return.
        line.resize(std::strcspn(line.c_str(), "\n"));
        line.resize(std::strcspn(line.c_str(), "\r"));
        ExecuteLine(line.c_str());
        if (count > kMaxScriptLines) {
            result = kScriptStopped;
            break;
        }
    }
    --scriptNesting;
    return result;
}

}  // namespace ubo
