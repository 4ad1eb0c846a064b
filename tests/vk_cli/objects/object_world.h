// A machine for the command objects: a fresh emulated sandbox with a given
// scenario, the library rediscovering it, and a Shell with its management
// log. Where a test is about the controller base, it builds the newer
// families as StandInController, which answers its family's own slots with
// refusals.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "emu/vk/emulator.h"
#include "tests/emu/emu_test_util.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/bbu.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/shell/controller_mgr.h"
#include "vk_cli/shell/shell.h"

namespace objtest {

class StandInController : public Controller {
  public:
    StandInController(const std::string& name, int number, vk::ApiHandle handle, int family)
        : Controller(name, number, handle) {
        this->family = family;
        bbu = new BBU(this);
    }
    template <int Family>
    static Controller* make(const std::string& name, int number, vk::ApiHandle handle) {
        return new StandInController(name, number, handle, Family);
    }

    void showAlarms() override {}
    void showAlarmsReverse() override {}
    int schedRebuild(std::istream&) override { throwError(24); }
    int schedVerify(std::istream&) override { throwError(24); }
    int schedSelftest(std::istream&) override { throwError(24); }
    int showRebuildSchedule() override { throwError(24); }
    int showVerifySchedule() override { throwError(24); }
    int showSelftestSchedule() override { throwError(24); }
    int addScheduleTask(const std::string&, const std::string&, bool) override { throwError(24); }
    int deleteScheduleTask(int, const std::string&) override { throwError(24); }
    int setRebuild(std::istream&, const std::string&) override { throwError(24); }
    int setVerify(std::istream&, const std::string&) override { throwError(24); }
    int setSelftest(std::istream&, const std::string&) override { throwError(24); }
    int setIgnoreFuaWrite(std::istream&, const std::string&) override { throwError(24); }
    std::string getIgnoreFuaWrite() override { return "stand-in"; }
    int setForceDriveCacheOn(std::istream&, const std::string&) override { throwError(24); }
    std::string getForceDriveCacheOn() override { return "stand-in"; }
    int setOnDegrade(const std::string&) override { throwError(24); }
    std::string getOnDegrade() override { return "stand-in"; }
    std::string getAvMode() override { return "stand-in"; }
    int setAvMode(const std::string&) override { throwError(24); }
    std::string getVerifyRate() override { return "-"; }
    int updateFirmware(const std::string&, bool, bool) override { throwError(24); }
    std::string getLbaReorder() override { return "stand-in"; }
    int setLbaReorder(std::istream&, const std::string&) override { throwError(24); }
    void showDiag() override { showDiagReport(); }
};

// Families 4 and 9 as the tests see them: 4 a stand-in, 9 without a class.
inline std::vector<ControllerMgr::ControllerClass> standInClasses() {
    return {{4, StandInController::make<4>},
            {6, StandInController::make<6>},
            {7, StandInController::make<7>},
            {8, StandInController::make<8>}};
}

class ObjectWorld : public ::testing::Test {
  protected:
    void load(const std::string& scenario) {
        vkemu::resetForTest(root.path());
        vkemu::loadScenarioText(scenario);
        vk::os_mgr_reinit();
        shell = std::make_unique<Shell>();
        g_shell = shell.get();
    }
    void TearDown() override { g_shell = nullptr; }

    // The registry of the loaded machine with the stand-in classes.
    std::unique_ptr<ControllerMgr> registry() {
        return std::make_unique<ControllerMgr>(standInClasses());
    }

    std::string logText() {
        std::ifstream in(root.path() + "/var/log/vk_mgmt.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    emutest::TempRoot root;
    std::unique_ptr<Shell> shell;
};

// Standard output (and error) of one call.
template <class F>
std::string stdoutOf(F&& f) {
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
}
template <class F>
std::string stderrOf(F&& f) {
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
}

// The message of the VK_Exception a call throws; "" when none.
template <class F>
std::string errorOf(F&& f) {
    try {
        f();
    } catch (VK_Exception& e) {
        return e.getMessage();
    }
    return "";
}

}  // namespace objtest
