// Reconfiguring a container in place (GEN_MORPH): a new kind, chunk or
// size, with drives added to it or put in place of its own, and the check of
// the member containers a multilevel container is to be built from.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr uint32_t CT_GEN_MORPH = 109;
constexpr uint32_t kMorphRequestBytes = 72;
constexpr uint32_t kMostMorphElements = 48;  // one slice byte each from byte 24
constexpr ORV_STATUS ORV_STS_NO_MORPH_KIND = 22;

// The request's mode word.
enum CtMorphMode : uint32_t {
    kMorphNoElements = 1,
    kMorphAddElements = 2,
    kMorphReplaceElements = 4,
};

// The record kind the controller reconfigures to for the caller's kind;
// 22 for a kind it cannot become.
uint32_t CT_MorphTargetKind(uint32_t kind);
// Sends the reconfiguration; a refusal is thrown (323 also for an add
// without drives, 24 for more drives than the request holds).
void CT_GenMorph(ORVAPI_CONTEXT& context, uint32_t number, uint32_t kind, uint32_t count,
                 const ORV_DEVICE_ID* devices, uint32_t chunkBytes, uint64_t newBytes, bool add);
// The limits and the container's state first, then CT_GenMorph.
void CT_MorphContainer(ORVAPI_CONTEXT& context, const ORV_CONTAINER_ID& id, uint32_t kind,
                       uint32_t count, const ORV_DEVICE_ID* devices, uint32_t chunkBytes,
                       uint64_t newBytes, bool add);
// 1 when the members are all of one type (else 421) and, for mirrors, hold
// no more than 48 elements together (else 24); the status of a member that
// cannot be read is returned.
ORV_STATUS CT_CheckSecondaryMembers(ORV_HANDLE handle, const ORV_CONTAINER_ID* members,
                                    uint32_t count);

}  // namespace ubo
