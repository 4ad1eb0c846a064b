// An interpreter whose output goes into a string, for tests of the engine
// and the tables.
#pragma once

#include <string>

#include "ubocli/cli/interpreter.h"

namespace ubo::test {

class CaptureCli : public CTreskCmdCLI {
  public:
    int Output(const char* text) override {
        out += text;
        return 1;
    }
    int OutputNoPage(const char* text) override {
        out += text;
        return 1;
    }
    void OutputStatus(const char* /*text*/) override {}
    // The output so far, emptied.
    std::string Take() {
        std::string s;
        s.swap(out);
        return s;
    }
    std::string out;
};

}  // namespace ubo::test
