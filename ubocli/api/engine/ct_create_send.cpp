// The last step of a creation: the stamp, the creation record sent in its
// newer or older form, and containers made of member containers.
#include <cstring>
#include <memory>
#include <new>

#include "ubocli/api/core/config_dump.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/api/engine/partition_cache.h"

namespace ubo {

namespace {

uint32_t rd(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}
void put(uint8_t* p, size_t off, uint32_t v) {
    std::memcpy(p + off, &v, 4);
}
void copy(uint8_t* to, const uint8_t* from, size_t first, size_t last) {
    std::memcpy(to + first, from + first, last - first + 1);
}

// Reply codes with which an adapter reports a container built.
constexpr uint32_t kCreatedReplies[] = {305, 297, 337, 112, 131, 115, 293, 37};
constexpr uint32_t kReplyVolumeSet = 7, kReplyStripeSet = 322;

// The record kinds (word 0) whose older form differs.
constexpr uint32_t kRecordVolume = 1, kRecordMirror = 2, kRecordStripe = 3, kRecordRaid5 = 4,
                   kRecordRaid10 = 10, kRecordVolumeOfMirrors = 12;

// RAID-10: two arrays of {slice, start} pairs; the older form has room for
// 16 entries in each and its second array further on.
void oldRaid10(const uint8_t* n, uint8_t* o) {
    constexpr size_t kFirst = 40, kSecondNew = 232, kSecondOld = 296, kEntry = 8;
    for (size_t off : {4u, 8u, 12u, 32u, 36u}) put(o, off, rd(n, off));
    copy(o, n, 16, 31);
    uint32_t pairs = rd(n, 32) < 16 ? rd(n, 32) : 16;
    std::memcpy(o + kFirst, n + kFirst, pairs * kEntry);
    std::memcpy(o + kSecondOld, n + kSecondNew, pairs * kEntry);
}

// Volume of mirrors: 24 pairs {slice a, slice b (16 bits each), size,
// start a, start b} become two arrays of {slice, start, size}.
void oldVolumeOfMirrors(const uint8_t* n, uint8_t* o) {
    constexpr size_t kPairs = 32, kPairBytes = 16, kFirst = 32, kSecond = 416, kEntry = 12;
    constexpr uint32_t kPairCount = 24;
    put(o, 4, rd(n, 4));
    copy(o, n, 8, 23);
    put(o, 24, rd(n, 24));
    put(o, 28, rd(n, 28));
    for (uint32_t j = 0; j < kPairCount; ++j) {
        const uint8_t* p = n + kPairs + j * kPairBytes;
        int16_t a, b;
        std::memcpy(&a, p, 2);
        std::memcpy(&b, p + 2, 2);
        uint32_t size = rd(p, 4), startA = rd(p, 8), startB = rd(p, 12);
        uint8_t* first = o + kFirst + j * kEntry;
        put(first, 0, static_cast<uint32_t>(int32_t{a}));
        put(first, 4, startA);
        put(first, 8, size);
        uint8_t* second = o + kSecond + j * kEntry;
        put(second, 0, static_cast<uint32_t>(int32_t{b}));
        put(second, 4, startB);
        put(second, 8, size);
    }
}

// The older form in an 800-byte buffer; only its first 432 bytes travel.
void buildOldForm(const uint8_t* n, uint8_t* o) {
    uint32_t kind = rd(n, 0);
    switch (kind) {
        case kRecordVolume:
            copy(o, n, 4, 419);
            break;
        case kRecordMirror:
            copy(o, n, 4, 47);
            break;
        case kRecordStripe:
            copy(o, n, 4, 423);
            break;
        case kRecordRaid5:
            copy(o, n, 4, 167);
            break;
        case kRecordRaid10:
            oldRaid10(n, o);
            break;
        case kRecordVolumeOfMirrors:
            oldVolumeOfMirrors(n, o);
            break;
        default:
            return;  // the adapter gets a record of zeros
    }
    put(o, 0, kind);
}

}  // namespace

uint32_t ByteCountToSectors(uint64_t bytes) {
    return bytes == UINT64_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes >> 9);
}

void CT_BuildCreationInfo(ORVAPI_CONTEXT& context, uint8_t* stamp16) {
    OrvSystemTime t{};
    faos_GetSystemTime(false, t);
    stamp16[0] = 1;
    stamp16[2] = 2;
    stamp16[3] = static_cast<uint8_t>(t.year - 1900);
    put(stamp16, 4,
        uint32_t{t.month} | uint32_t{t.day} << 4 | uint32_t{t.hour} << 10 |
            uint32_t{t.minute} << 16 | uint32_t{t.second} << 22);
    CT_ReadSerialNumber(context, stamp16 + 8);
}

void CT_SendCreateContainer(ORVAPI_CONTEXT& context, const uint8_t* record432) {
    uint32_t p1 = 0, p2 = 0, p3 = 0;
    StaleAfter stale(context);
    ORV_STATUS st = CT_SendReceiveFIB(context, CT_CREATE_CONTAINER, &p1, &p2, &p3, record432,
                                      kCreationRecordBytes, nullptr, 0, false);
    if (st == ORV_STS_CT_BAD_STATUS) {
        std::unique_ptr<uint8_t[]> old(new (std::nothrow) uint8_t[kOldCreationBufferBytes]());
        if (!old) throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
        buildOldForm(record432, old.get());
        p1 = p2 = p3 = 0;
        st = CT_SendReceiveFIB(context, CT_CREATE_CONTAINER_OLD, &p1, &p2, &p3, old.get(),
                               kCreationRecordBytes, nullptr, 0, false);
    }
    if (st != ORV_STS_OK) throw ORV_STATUS{ORV_STS_CREATE_FAILED};
    for (uint32_t ok : kCreatedReplies)
        if (p1 == ok) return;
    DbgUnexpectedCtReply(p1);
    throw ORV_STATUS{ORV_STS_CREATE_FAILED};
}

void CT_CreateSecondaryContainer(ORVAPI_CONTEXT& context, uint32_t* word, uint32_t kind,
                                 const uint32_t* members, uint32_t count, uint32_t chunkBytes) {
    CT_CheckPartitionLimit(context, 1);
    // The request holds 48 member numbers; a longer list is refused, never cut.
    if (count > kMostSecondaryMembers) throw ORV_STATUS{ORV_STS_TOO_MANY_ELEMENTS};
    uint8_t request[kSecondaryRequestBytes] = {};
    put(request, 0, count);
    put(request, 4, chunkBytes >> 9);
    for (uint32_t i = 0; i < count; ++i) put(request, 8 + 4 * i, members[i]);
    uint32_t code, expected;
    if (kind == kCreateVolume) {
        code = CT_CREATE_VOLUME_SET;
        expected = kReplyVolumeSet;
    } else if (kind == kCreateStripe) {
        code = CT_CREATE_STRIPE_SET;
        expected = kReplyStripeSet;
    } else {
        throw ORV_STATUS{ORV_STS_SECONDARY_CREATE_FAILED};
    }
    uint32_t p2 = 0, p3 = 0;
    StaleAfter stale(context);
    CT_SendReceiveFIB(context, code, word, &p2, &p3, request, sizeof request, nullptr, 0, true);
    if (*word != expected) {
        DbgUnexpectedCtReply(*word);
        throw ORV_STATUS{ORV_STS_SECONDARY_CREATE_FAILED};
    }
}

}  // namespace ubo
