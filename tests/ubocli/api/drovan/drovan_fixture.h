// A Drovan adapter of the emulated machine opened through the storage API:
// scenarios in the emulator's own terms, the back-end handle behind an API
// handle, and the events its general callback received.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "tests/ubocli/api/core/open_fixture.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/drovan/drovan_internal.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_system.h"
#include "ubocli/drovan/transport/node_table.h"

namespace ubotest {

// One adapter (driver moskev, host 3) with the given channels and arrays.
inline std::string drovanScenario(const std::string& channels, const std::string& arrays = "[]") {
    return R"({"drovan": {"adapters": [{"driver": "moskev", "host": 3, "major": 240, "channels": )" +
           channels + R"(, "arrays": )" + arrays + "}]}}";
}

// A SATA channel with disks 0 to n - 1 of 100,000 blocks.
inline std::string sataChannel(int n, const std::string& more = "") {
    std::string s = R"({"type": "sata", "ports": 4, "devices": [)";
    for (int i = 0; i < n; ++i)
        s += (i ? ", " : "") + std::string(R"({"id": )") + std::to_string(i) +
             R"(, "capacity": 100000})";
    if (!more.empty()) s += ", " + more;
    return s + "]}";
}

// An array over the drives of channel 0 (each member 50,000 blocks).
inline std::string array(const std::string& raid, uint32_t uid, std::vector<int> ids,
                         const std::string& extra = "") {
    std::string s =
        R"({"raid": ")" + raid + R"(", "unique_id": )" + std::to_string(uid) + R"(, "members": [)";
    for (size_t i = 0; i < ids.size(); ++i)
        s += (i ? ", " : "") + std::string(R"({"channel": 0, "id": )") + std::to_string(ids[i]) +
             R"(, "blocks": 50000})";
    return s + "]" + extra + "}";
}

class DrovanApiTest : public OpenTest {
  protected:
    void SetUp() override {
        OpenTest::SetUp();
        ubo::DrovanResetForTest();
        ubo::drovan::QuonAdapter::clearLogicalDriveIDs();
        ubo::drovan::QuonAdapter::lastRecoveryTime().clear();
        ubo::drovan::LinuxQuonConfigBuilder::forgetAnswered();
    }
    void TearDown() override {
        OpenTest::TearDown();
        ubo::DrovanResetForTest();
        ubo::drovan::QuonNodes::replace({});
    }
    // Opens DVN<n>; the handle is closed at the end of the test.
    ubo::ORV_HANDLE openDvn(uint32_t access = ubo::ORV_ACC_READ_WRITE,
                            const wchar_t* name = L"DVN0") {
        ubo::ORV_HANDLE h = 0;
        EXPECT_EQ(open(name, access, &h), ubo::ORV_STS_OK);
        return h;
    }
    // Loads the scenario and opens DVN0 read-write as the test's adapter.
    void openWith(const std::string& scenario) {
        load(scenario);
        handle_ = openDvn();
        ASSERT_NE(h(), nullptr);
    }
    ubo::DROVAN_HANDLE* h() { return backend(handle_); }
    static ubo::DROVAN_HANDLE* backend(ubo::ORV_HANDLE h) {
        ubo::ORVAPI_CONTEXT* c = ubo::HandleToContext(h);
        return c ? c->drovanAdapter : nullptr;
    }
    // Waits (in emulated time) until the handle's event thread has started
    // its second pass: its first pass only takes note of the adapter log's
    // records, so what a test makes the adapter log must come after it.
    static bool awaitFirstPass(ubo::DROVAN_HANDLE* d) {
        for (int i = 0; i < 4000; ++i) {
            {
                ubo::DrovanLock lock;
                if (!d->progressTable->firstPass) return true;
            }
            ubo::faos_Sleep(5);
        }
        return false;
    }
    // Records the classes the general callback receives.
    void listen(ubo::ORV_HANDLE h) {
        ASSERT_EQ(ubo::OrvRegisterGeneralCallback(h, 0xFFFFFFFF, &DrovanApiTest::onEvent, this),
                  ubo::ORV_STS_OK);
    }
    std::vector<uint32_t> classes() {
        std::lock_guard<std::mutex> hold(eventsMutex_);
        return classes_;
    }
    // Waits (in emulated time) until the callback saw `n` events.
    bool awaitClasses(size_t n) {
        for (int i = 0; i < 4000 && classes().size() < n; ++i) ubo::faos_Sleep(5);
        return classes().size() >= n;
    }
    // Waits until the callback saw these classes in this order (other
    // events may come between them).
    bool awaitInOrder(const std::vector<uint32_t>& wanted) {
        for (int i = 0; i < 4000; ++i) {
            size_t matched = 0;
            for (uint32_t c : classes())
                if (matched < wanted.size() && c == wanted[matched]) ++matched;
            if (matched == wanted.size()) return true;
            ubo::faos_Sleep(5);
        }
        return false;
    }

    ubo::ORV_HANDLE handle_ = 0;

  private:
    static int32_t onEvent(ubo::ORV_HANDLE, uint32_t eventClass, void*, void* data) {
        auto* self = static_cast<DrovanApiTest*>(data);
        std::lock_guard<std::mutex> hold(self->eventsMutex_);
        if (eventClass != ubo::kEventAcknowledge) self->classes_.push_back(eventClass);
        return 1;
    }
    std::mutex eventsMutex_;
    std::vector<uint32_t> classes_;
};

}  // namespace ubotest
