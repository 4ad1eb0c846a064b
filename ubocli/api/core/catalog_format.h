// Fills a template slot of the catalog with a formatted failure: the format
// message (a printf sentence such as "Failed to open debug file, %3d=%.30s.")
// is formatted with the arguments and stored into the template message (the
// same sentence at full field width), so that the status whose message is
// the template shows the concrete failure.
#pragma once

#include <cstdint>

namespace ubo {

// Format and template message ids that go together.
constexpr uint32_t kMsgLockOpenFormat = 1184, kMsgLockOpenTemplate = 1185;
constexpr uint32_t kMsgDebugOpenFormat = 1186, kMsgDebugOpenTemplate = 1187;
constexpr uint32_t kMsgLockCloseFormat = 1188, kMsgLockCloseTemplate = 1189;
constexpr uint32_t kMsgLockCreateFormat = 1190, kMsgLockCreateTemplate = 1191;
constexpr uint32_t kMsgLockFcntlFormat = 1192, kMsgLockFcntlTemplate = 1193;
constexpr uint32_t kMsgIoctlFormat = 1194, kMsgIoctlTemplate = 1195;  // request name, errno, text

// The catalog's answer to the store (0), or 0 without doing anything when
// either message is missing.
int32_t FormatCatalogMessage(uint32_t formatId, uint32_t templateId, ...);

// The system's text for an errno as the failure texts show it: empty for 0.
const char* errnoText(int err);

}  // namespace ubo
