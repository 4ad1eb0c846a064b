// A disk that fails as a real one does (emu/ubo/disk_failure.cpp).
#pragma once

#include <cstdint>

#include "emu/ubo/scenario.h"

namespace uboemu {

// Runs before every FIB the adapter receives: a disk whose "fail_after" is
// spent fails, and a failover rebuild that finished puts its spare in the
// failed member's place. True when the adapter's description changed.
bool wearDisks(Json& adapter);

}  // namespace uboemu
