// A debug log that starts off, in a fresh sandbox, with helpers to read back
// the lines it wrote.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "ubocli/os/debug_log.h"

namespace ubotest {

class DebugLogTest : public SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ubo::OrvUxDbgResetForTest();
    }
    void TearDown() override { ubo::OrvUxDbgResetForTest(); }

    // Switches the log on as the option words would.
    void enable(const char* level, const char* group) {
        std::string l = level, g = group;
        ASSERT_EQ(ubo::OrvUxDbgParseOption(l.data()), 1);
        ASSERT_EQ(ubo::OrvUxDbgParseOption(g.data()), 1);
    }

    // The line prefix of this thread: process id, thread id, category name.
    static std::string prefix(const char* name) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%5d %2d %-5.5s ", static_cast<int>(::getpid()),
                      static_cast<int>(::syscall(SYS_gettid)), name);
        return buf;
    }

    std::string logText(const std::string& path = "/var/log/dbg.api") const {
        return readHostFile(inSandbox(path));
    }

    // The log's lines without their prefixes.
    std::vector<std::string> logBodies(const char* name) const {
        std::vector<std::string> out;
        std::string text = logText(), p = prefix(name);
        size_t i = 0;
        while (i < text.size()) {
            size_t j = text.find('\n', i);
            if (j == std::string::npos) j = text.size();
            std::string line = text.substr(i, j - i);
            out.push_back(line.compare(0, p.size(), p) == 0 ? line.substr(p.size()) : line);
            i = j + 1;
        }
        return out;
    }
};

}  // namespace ubotest
