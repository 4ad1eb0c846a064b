// What the container commands share beyond the interpreter's services: the
// typed switch readers, the resolved container parameter and the file-system
// extension that the reconfigure and extend commands end with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ubocli/cli/handler_params.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

class CTreskCmdCLI;

// The chunk size the line gave: /stripe_size wins over /chunk_size; null
// when it gave neither.
inline CParamValue* ChunkSizeSwitch(CParamList& params) {
    CParamValue* stripe = GivenSwitch(params, "/stripe_size");
    return stripe != nullptr ? stripe : GivenSwitch(params, "/chunk_size");
}

// A string switch's text, or `fallback` when the line did not give it.
inline const char* StringSwitch(CParamList& params, const char* name, const char* fallback) {
    CParamValue* value = GivenSwitch(params, name);
    return value != nullptr && value->Kind() == kParamString ? value->GetString().GetValue()
                                                             : fallback;
}

// The label field of a new container: the label's first 16 characters,
// then `fill`.
constexpr size_t kLabelFieldBytes = 16;
void LabelField(const char* label, char* field, char fill);

// The container parameter `i`, completed with its owner adapter and unique
// id; null after the resolver's message (or when the line has none).
CParamContainer* ResolvedContainerParam(CTreskCmdCLI& cli, CParamList& params, int i);

// Marks the container's file system to grow over the container's new space
// at the next reboot and says so; 0 after a reported error.
int ExtendFileSystemAndReport(CTreskCmdCLI& cli, const ORV_CONTAINER_ID& container);

// Waits until the container (each member container of a multilevel one)
// runs no task; 0 after the line that says it cannot be read.
int WaitForContainerTasks(CTreskCmdCLI& cli, const ORV_CONTAINER_ID& container);

}  // namespace ubo
