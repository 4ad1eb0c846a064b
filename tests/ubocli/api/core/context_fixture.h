// A synthetic open adapter: a context with its adapter mutex, registered in
// the handle table, as the open leaves it. The table starts afresh per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/orv_context.h"

namespace ubotest {

class ContextTest : public ::testing::Test {
  protected:
    void SetUp() override { ubo::FreeHandleTable(); }
    void TearDown() override {
        for (auto& c : contexts_) {
            ubo::RemoveAdapterHandle(c->handle);
            ubo::faos_DestroyMutex(c->adapterMutex);
            c->adapterMutex = nullptr;
        }
        ubo::FreeHandleTable();
    }
    ubo::ORVAPI_CONTEXT& open(uint32_t access = ubo::ORV_ACC_READ_WRITE, uint32_t adapterId = 7) {
        auto c = std::make_unique<ubo::ORVAPI_CONTEXT>();
        c->accessType = access;
        c->adapterMutex = ubo::faos_CreateMutex("UboWrapperMutexUBO0");
        c->handle = ubo::NewAdapterHandle(c.get());
        c->adapterList[0] = {c->handle, adapterId, 0};
        c->adapterListCount = 1;
        contexts_.push_back(std::move(c));
        return *contexts_.back();
    }

  private:
    std::vector<std::unique_ptr<ubo::ORVAPI_CONTEXT>> contexts_;
};

}  // namespace ubotest
