#include "ubocli/api/core/api_version.h"

namespace ubo {

namespace {

// {x, y, minimum build of y that x needs, minimum build of x that y needs}.
struct CompatRow {
    uint32_t x, y, yBuildForX, xBuildForY;
};

// Table order matters: the first row that names both components decides.
// The row {4, 3} stands twice, as it always has.
constexpr CompatRow kCompatTable[] = {
    {1, 4, 2120, 2120}, {2, 4, 2120, 2120}, {2, 5, 257, 257},   {2, 6, 257, 257},
    {2, 7, 257, 257},   {4, 5, 2120, 2120}, {4, 6, 2120, 2120}, {4, 7, 2120, 2120},
    {4, 3, 2120, 2120}, {5, 6, 100, 100},   {5, 7, 257, 257},   {6, 7, 257, 257},
    {6, 8, 100, 100},   {4, 3, 2120, 2120}, {4, 9, 2120, 2120}, {3, 9, 2120, 2120},
};
static_assert(sizeof kCompatTable / sizeof kCompatTable[0] == 16, "sixteen rows");

}  // namespace

bool VersionIsCompatible(uint32_t own, uint32_t peer, uint32_t build) {
    // A peer newer than this library is trusted to know about us.
    if (kApiBuildNumber < build) return true;
    for (const CompatRow& row : kCompatTable) {
        if (row.x == own) {
            if (row.y == peer) return build >= row.yBuildForX;
            continue;
        }
        if (row.y == own && row.x == peer) return build >= row.xBuildForY;
    }
    return false;
}

uint32_t GetApiVersion(OrvVersionRecord& out) {
    out.version = kApiVersionWord;
    out.build = kApiBuildNumber;
    return kApiVersionWord;
}

uint32_t GetApiBuildNumber() {
    return kApiBuildNumber;
}

uint32_t GetApiVersionWord() {
    return kApiVersionWord;
}

}  // namespace ubo
