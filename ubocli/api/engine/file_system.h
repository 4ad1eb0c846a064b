// The file-system requests of a container. Clearing a container's file
// system clears the container; this host offers no file-system commands or
// information of its own, so those answer that the operating system lacks
// them (unless the container lives on a cluster partner, which is asked).
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_IN_MAINTENANCE_MODE = 209;

// Removes the container's file system by clearing the container, then shows
// it to the host again.
ORV_STATUS OrvRemoveFileSystem(ORV_HANDLE handle, const ORV_CONTAINER_ID* container);
ORV_STATUS OrvFileSystemCommand(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                uint32_t argument);
ORV_STATUS OrvGetFileSystemInfo(ORV_HANDLE handle, const ORV_CONTAINER_ID* container, void* first,
                                void* second);

}  // namespace ubo
