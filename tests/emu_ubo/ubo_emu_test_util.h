// A throw-away sandbox for the tests of ubocli and of the family-B emulator:
// each test starts from a fresh directory and the emulator's default machine.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "emu/ubo/emulator.h"
#include "emu/ubo/scenario.h"

namespace ubotest {

class TempDir {
  public:
    TempDir() {
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/ubo-emu-test-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        path_ = ::mkdtemp(buf.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

inline std::string readHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class SandboxTest : public ::testing::Test {
  protected:
    void SetUp() override { uboemu::resetForTest(root_.path()); }
    // The host path of a path of the emulated machine.
    std::string inSandbox(const std::string& path) const { return root_.path() + path; }
    void load(const std::string& json) { uboemu::loadScenarioText(json); }

    TempDir root_;
};

// What the load says of a machine: its refusal, or nothing when it loads.
// A machine given for this alone is moved in rather than copied.
inline std::string loadError(emucommon::Json doc) {
    try {
        uboemu::Scenario::compile(std::move(doc));
    } catch (const emucommon::ScenarioError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("not a scenario error: ") + e.what();
    }
    return {};
}

}  // namespace ubotest
