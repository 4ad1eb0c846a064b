// An adapter of the emulated machine opened as far as its driver channel: a
// context with its adapter mutex and its channel on /dev/ubo<n>, registered
// in the handle table. Each test starts from a fresh sandbox.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "emu/ubo/emulator.h"
#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/ubocli/api/core/catalog_templates_guard.h"
#include "tests/ubocli/os/fast_clock_seam.h"
#include "ubocli/api/core/catalog_format.h"
#include "ubocli/api/core/driver_channel.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/msg_catalog.h"
#include "ubocli/os/adapter_channel.h"
#include "ubocli/os/adapter_lock.h"

namespace ubotest {

class AdapterTest : public SandboxTest {
  public:
    static uint32_t word(const std::vector<uint8_t>& b, size_t off) {
        uint32_t v = 0;
        if (off + 4 <= b.size()) std::memcpy(&v, b.data() + off, 4);
        return v;
    }

  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ubo::FreeHandleTable();
    }
    void TearDown() override {
        for (auto& c : contexts_) {
            ubo::faos_CloseChannelToAdapter(*c);
            ubo::RemoveAdapterHandle(c->handle);
            ubo::faos_DestroyMutex(c->adapterMutex);
            c->adapterMutex = nullptr;
        }
        ubo::FreeHandleTable();
    }
    ubo::ORVAPI_CONTEXT& open(const wchar_t* name = L"ubo0",
                              uint32_t access = ubo::ORV_ACC_READ_ONLY) {
        auto c = std::make_unique<ubo::ORVAPI_CONTEXT>();
        c->accessType = access;
        c->adapterMutex = ubo::faos_CreateMutex("UboWrapperMutexUBO0");
        c->handle = ubo::NewAdapterHandle(c.get());
        c->adapterListCount = 1;
        c->adapterList[0].handle = c->handle;
        EXPECT_TRUE(ubo::faos_OpenChannelToAdapter(*c, name));
        contexts_.push_back(std::move(c));
        return *contexts_.back();
    }
    // The requests that reached the adapters since `from` (a requestCount()).
    static std::vector<uboemu::RecordedRequest> since(uint64_t from) {
        return uboemu::requestsSince(from);
    }

  private:
    std::vector<std::unique_ptr<ubo::ORVAPI_CONTEXT>> contexts_;
    // A refused request leaves its failure in the catalog's templates.
    CatalogTemplatesGuard templates_;
};

}  // namespace ubotest
