// The catalog's template messages, which a refused request or lock fills with
// its concrete failure (catalog_format.h), saved when a test starts and put
// back when it ends: the catalog lives for the process, and a test that reads
// a template must not see what an earlier test left in it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ubocli/api/core/catalog_format.h"
#include "ubocli/api/core/msg_catalog.h"

namespace ubotest {

class CatalogTemplatesGuard {
  public:
    CatalogTemplatesGuard() {
        for (size_t i = 0; i < kIds.size(); ++i) {
            char text[400] = {};
            uint32_t size = sizeof text;
            ubo::MsgGetText(text, size, kIds[i]);
            texts_[i] = text;
        }
    }
    ~CatalogTemplatesGuard() {
        for (size_t i = 0; i < kIds.size(); ++i) {
            uint32_t size = static_cast<uint32_t>(texts_[i].size()) + 1;
            ubo::MsgSetText(texts_[i].c_str(), size, kIds[i]);
        }
    }
    CatalogTemplatesGuard(const CatalogTemplatesGuard&) = delete;
    CatalogTemplatesGuard& operator=(const CatalogTemplatesGuard&) = delete;

  private:
    static constexpr std::array<uint32_t, 6> kIds = {
        ubo::kMsgLockOpenTemplate,   ubo::kMsgDebugOpenTemplate, ubo::kMsgLockCloseTemplate,
        ubo::kMsgLockCreateTemplate, ubo::kMsgLockFcntlTemplate, ubo::kMsgIoctlTemplate};
    std::array<std::string, 6> texts_;
};

}  // namespace ubotest
