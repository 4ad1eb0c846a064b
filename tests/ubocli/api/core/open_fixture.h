// Adapters of the emulated machine opened and closed through the library's
// own open: each test starts from a fresh sandbox, a fresh handle table and
// the open's process switches cleared.
#pragma once

#include <vector>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/ubocli/api/core/catalog_templates_guard.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/handle_table.h"

namespace ubotest {

constexpr uint32_t kAppBuild = 7420;

class OpenTest : public SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ubo::FreeHandleTable();
        ubo::ResetOpenSwitchesForTest();
    }
    void TearDown() override {
        for (ubo::ORV_HANDLE h : handles_) ubo::OrvCloseAdapter(h);
        ubo::FreeHandleTable();
    }
    // Opens `name`; the handle is closed at the end of the test.
    ubo::ORV_STATUS open(const wchar_t* name, uint32_t access, ubo::ORV_HANDLE* handle) {
        ubo::ORV_STATUS st =
            ubo::OrvOpenAdapterW(name, nullptr, kAppBuild, access, handle, nullptr);
        if (st == ubo::ORV_STS_OK) handles_.push_back(*handle);
        return st;
    }
    void forget(ubo::ORV_HANDLE h) { std::erase(handles_, h); }
    // Closes the adapter now: a test whose callbacks point at its own locals
    // closes before they go (the close stops the event thread and delivers
    // its close event).
    void closeNow(ubo::ORV_HANDLE h) {
        forget(h);
        ubo::OrvCloseAdapter(h);
    }
    // Closes the adapter when it leaves scope: declared after the locals
    // its callbacks use, it goes first, whichever way the test ends.
    struct Closer {
        OpenTest& test;
        ubo::ORV_HANDLE handle;
        ~Closer() { test.closeNow(handle); }
    };

  private:
    std::vector<ubo::ORV_HANDLE> handles_;
    // A refused request or lock leaves its failure in the catalog's templates.
    CatalogTemplatesGuard templates_;
};

}  // namespace ubotest
