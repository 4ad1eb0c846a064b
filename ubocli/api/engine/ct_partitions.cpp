/*
 * Reads the adapter's disk and container layout (partition counts, MBR headers, slice information,
 * partition tables, container records and 32-bit UIDs) through CT_SendReceiveFIB, and issues the
 * few writes that change it. Reply buffers are decoded at fixed byte offsets with rd. Failed reads
 * either throw an ORV_STATUS or give a sentinel such as 0, 2 or -1, while the write wrappers
 * return the exchange's status. CT_GetContainerInfo falls back to an older command and widens that
 * record, and CT_GetContainerUid falls back from a direct lookup to scanning the partition cache
 * under its lock.
 */
#include "ubocli/api/engine/ct_partitions.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "ubocli/api/core/config_dump.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/api/engine/partition_cache.h"

namespace ubo {

namespace {

// CT_GET_SLICE_FROM_DEVT answers all ones when no slice belongs to the cookie.
constexpr uint32_t kNoSliceForDevice = 0xFFFFFFFF;
// The signature scan reads one 512-byte block, block number 2, of the slice.
constexpr uint32_t kSignatureSector = 2, kSectorBytes = 512;
constexpr uint32_t kPartitionSignatures[] = {599893, 0x1FA11FA1};
constexpr uint32_t kReplyNoContainer = 12, kReplyNoUid = 194;
// Container kinds that count as existing even when the record's first word is 0.
constexpr uint32_t kKindSnapshotA = 5, kKindSnapshotB = 6;

// Unaligned 32-bit read in host byte order; off is a byte offset, so rd(b, 8) reads word 2.
uint32_t rd(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}

// Sends only the first word and returns what comes back in it; the count, size, last-drive and
// exists queries use that word as their answer.
uint32_t replyWord(ORVAPI_CONTEXT& c, uint32_t code, uint32_t p1 = 0) {
    CT_SendReceiveFIB(c, code, &p1, nullptr, nullptr, nullptr, 0, nullptr, 0, true);
    return p1;
}

// Returns what CT_SendReceiveFIB returns, not the reply word, so the write wrappers below report
// only the exchange's status.
ORV_STATUS statusOf(ORVAPI_CONTEXT& c, uint32_t code, uint32_t p1, uint32_t p3 = 0) {
    return CT_SendReceiveFIB(c, code, &p1, nullptr, &p3, nullptr, 0, nullptr, 0, true);
}

// A table read: `count` entries of 196 bytes, reply `expected` or 39.
void readTable(ORVAPI_CONTEXT& c, uint32_t code, uint32_t p1, void* out, uint32_t count,
               uint32_t expected) {
    // The size is computed in 64 bits so a large count cannot wrap. With 196-byte entries,
    // 21,913,098 entries make 4,294,967,208 bytes and pass, while one more makes 4,294,967,404 and
    // throws TABLE_READ_FAILED before anything is sent.
    uint64_t bytes = uint64_t{count} * kPartitionEntryBytes;
    if (bytes > UINT32_MAX) throw ORV_STATUS{ORV_STS_TABLE_READ_FAILED};
    CT_SendReceiveFIB(c, code, &p1, nullptr, nullptr, nullptr, 0, out, static_cast<uint32_t>(bytes),
                      true);
    // Only the single expected reply is accepted.
    if (p1 != expected) throw ORV_STATUS{ORV_STS_TABLE_READ_FAILED};
}

void loadRecords(ORVAPI_CONTEXT& c, bool slice, uint32_t s, uint8_t* records, uint32_t count) {
    // Returning early also avoids calloc(0), which may return null and would then throw
    // OUT_OF_MEMORY.
    if (count == 0) return;
    // free releases the temporary table on every exit, including when the read throws.
    std::unique_ptr<uint8_t, decltype(&std::free)> buf(
        static_cast<uint8_t*>(std::calloc(count, kPartitionEntryBytes)), &std::free);
    if (!buf) throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    if (slice)
        CT_ReadSlicePartitionRecords(c, s, buf.get(), count);
    else
        CT_ReadPartitionRecords(c, buf.get(), count);
    for (uint32_t i = 0; i < count; ++i) {
        // Each slot is cleared and then the entry is copied to its start, so any slot bytes past
        // the entry are 0; offsets are computed in size_t so large indices cannot wrap in 32 bits.
        uint8_t* r = records + size_t{i} * kPartitionRecordSlot;
        std::memset(r, 0, kPartitionRecordSlot);
        std::memcpy(r, buf.get() + size_t{i} * kPartitionEntryBytes, kPartitionEntryBytes);
    }
}

// The older 452-byte container record in the 840-byte form.
void convertOldInfo(const uint8_t* old, uint8_t* out) {
    // Traced mapping: new bytes 0-7 come from old 0-7, 12-15 from 8-11, 16-19 from 140-143, 20-147
    // from 12-139, and 532-839 from 144-451; new bytes 8-11 and 148-531 stay zero.
    std::memset(out, 0, kContainerInfoBytes);
    std::memcpy(out, old, 8);              // words 0 and 1
    std::memcpy(out + 12, old + 8, 4);     // word 3 from word 2
    std::memcpy(out + 16, old + 140, 4);   // word 4
    std::memcpy(out + 20, old + 12, 128);  // table words 0 to 31
    std::memcpy(out + 532, old + 144, kOldContainerInfoBytes - 144);
}

uint32_t exists(const uint8_t* record, uint32_t kind) {
    // Gives 1 when the record's first word is non-zero, or when the kind is 5 or 6 whatever the
    // record holds, and 0 otherwise; the ternary applies to the whole || chain.
    return rd(record, 0) != 0 || kind == kKindSnapshotA || kind == kKindSnapshotB ? 1 : 0;
}

}  // namespace

uint32_t CT_GetPartitionCount(ORVAPI_CONTEXT& context) {
    return replyWord(context, CT_GET_PARTITION_COUNT);
}

bool CT_ReadMbr(ORVAPI_CONTEXT& context, uint32_t slice, void* header28) {
    // Cleared first so the header is zero wherever the reply does not write.
    std::memset(header28, 0, kMbrBytes);
    uint32_t p1 = slice;
    CT_SendReceiveFIB(context, CT_READ_MBR, &p1, nullptr, nullptr, nullptr, 0, header28, kMbrBytes,
                      true);
    return p1 == kCtReplyMbr;
}

uint32_t CT_IsDiskInitialized(ORVAPI_CONTEXT& context, uint32_t slice) {
    uint8_t header[kMbrBytes];
    // Three results: 2 when the MBR cannot be read, 1 when its first word is kDiskTableSignature,
    // and 0 otherwise.
    if (!CT_ReadMbr(context, slice, header)) return 2;
    return rd(header, 0) == kDiskTableSignature ? 1 : 0;
}

uint32_t CT_SliceSize(ORVAPI_CONTEXT& context, uint32_t slice) {
    return replyWord(context, CT_SLICE_SIZE, slice);
}

uint32_t CT_ReadLastDrive(ORVAPI_CONTEXT& context) {
    return replyWord(context, CT_READ_LAST_DRIVE);
}

CtSliceInfo CT_GetSliceInfo(ORVAPI_CONTEXT& context, uint32_t slice) {
    // Zeroed so fields the reply does not fill decode as 0; the six words come from byte offsets
    // 4, 8, 12, 20, 24 and 28, skipping 0 and 16.
    uint8_t b[kSliceInfoBytes] = {};
    uint32_t p1 = slice;
    CT_SendReceiveFIB(context, CT_GET_SLICE_INFO, &p1, nullptr, nullptr, nullptr, 0, b,
                      kSliceInfoBytes, true);
    CtSliceInfo i;
    i.word4 = rd(b, 4);
    i.scsiMethod = rd(b, 8);
    i.devCookie = rd(b, 12);
    i.state = rd(b, 20);
    i.usable = rd(b, 24);
    i.word28 = rd(b, 28);
    return i;
}

uint32_t CT_CountPartitionSignatures(ORVAPI_CONTEXT& context, uint32_t slice) {
    uint8_t sector[kSectorBytes] = {};
    // A failed read counts as no signatures.
    if (!CT_ReadData(context, slice, kSignatureSector, sector, kSectorBytes)) return 0;
    uint32_t n = 0;
    // The sector is treated as 64 eight-byte entries, and the first word of each is compared with
    // both signatures, so the count runs from 0 to 64; if entries 0 and 5 match, the result is 2.
    for (uint32_t e = 0; e < kSectorBytes / 8; ++e)
        for (uint32_t sig : kPartitionSignatures) n += rd(sector, 8 * e) == sig ? 1 : 0;
    return n;
}

uint32_t CT_ContainerExists(ORVAPI_CONTEXT& context, uint32_t container) {
    return replyWord(context, CT_CONTAINER_EXISTS, container);
}

int32_t CT_GetSliceFromDevt(ORVAPI_CONTEXT& context, uint32_t cookie, bool throwIt,
                            uint32_t* separate) {
    // Cleared before the send so it is also 0 on the not-found path.
    if (separate) *separate = 0;
    uint8_t b[kSliceInfoBytes] = {};
    uint32_t p1 = cookie;
    CT_SendReceiveFIB(context, CT_GET_SLICE_FROM_DEVT, &p1, nullptr, nullptr, nullptr, 0, b,
                      kSliceInfoBytes, true);
    // All ones means no slice: it is thrown as DEVICE_NOT_FOUND or returned as -1, depending on
    // throwIt.
    if (p1 == kNoSliceForDevice) {
        if (throwIt) throw ORV_STATUS{ORV_STS_DEVICE_NOT_FOUND};
        return -1;
    }
    // The device counts as separate only when the returned slice info names this context's SCSI
    // method at word 2, the same cookie at word 3, and state kSliceSeparate at word 5.
    if (separate)
        *separate =
            rd(b, 8) == context.scsiMethodId && rd(b, 12) == cookie && rd(b, 20) == kSliceSeparate
                ? 1
                : 0;
    return static_cast<int32_t>(p1);
}

void CT_ReadPartitionRecords(ORVAPI_CONTEXT& context, void* out, uint32_t count) {
    readTable(context, CT_READ_PARTITION_TABLE, 0, out, count, kCtReplyTable);
}

void CT_ReadPartitionRecord(ORVAPI_CONTEXT& context, uint32_t id, void* out196) {
    uint8_t zero[kPartitionEntryBytes] = {};
    uint32_t p1 = id;
    // A zeroed, entry-sized input buffer goes out along with the id and the answer is read into
    // out196; only kCtReplyEntry is accepted.
    CT_SendReceiveFIB(context, CT_READ_PARTITION_ENTRY, &p1, nullptr, nullptr, zero,
                      kPartitionEntryBytes, out196, kPartitionEntryBytes, true);
    if (p1 != kCtReplyEntry) throw ORV_STATUS{ORV_STS_TABLE_READ_FAILED};
}

void CT_ReadSlicePartitionRecords(ORVAPI_CONTEXT& context, uint32_t slice, void* out,
                                  uint32_t count) {
    readTable(context, CT_READ_SLICE_PARTITIONS, slice, out, count, kCtReplySliceTable);
}

void CT_LoadPartitionRecords(ORVAPI_CONTEXT& context, uint8_t* records432, uint32_t count) {
    loadRecords(context, false, 0, records432, count);
}

void CT_LoadSlicePartitionRecords(ORVAPI_CONTEXT& context, uint32_t slice, uint8_t* records432,
                                  uint32_t count) {
    loadRecords(context, true, slice, records432, count);
}

uint32_t CT_GetContainerInfo(ORVAPI_CONTEXT& context, uint32_t container, void* record840,
                             uint32_t* kind) {
    auto* record = static_cast<uint8_t*>(record840);
    uint32_t p1 = container;
    // The status of this exchange is examined here: ORV_STS_OK uses the record with p1 as the
    // kind, ORV_STS_CT_BAD_STATUS tries the older command, and any other status is thrown.
    ORV_STATUS st = CT_SendReceiveFIB(context, CT_GET_CONTAINER_INFO, &p1, nullptr, nullptr,
                                      nullptr, 0, record, kContainerInfoBytes, false);
    if (st == ORV_STS_OK) {
        if (kind) *kind = p1;
        return exists(record, p1);
    }
    if (st != ORV_STS_CT_BAD_STATUS) throw st;
    // An adapter that does not know the command answers the older one.
    uint8_t old[kOldContainerInfoBytes] = {};
    p1 = container;
    st = CT_SendReceiveFIB(context, CT_GET_CONTAINER_INFO_OLD, &p1, nullptr, nullptr, nullptr, 0,
                           old, kOldContainerInfoBytes, false);
    // When the older command also gives BAD_STATUS, the container is reported as absent with 0 and
    // *kind is left untouched.
    if (st == ORV_STS_CT_BAD_STATUS) return 0;
    if (st != ORV_STS_OK) throw st;
    if (kind) *kind = p1;
    convertOldInfo(old, record);
    return exists(record, p1);
}

uint64_t CT_GetContainerSizeBytes(ORVAPI_CONTEXT& context, uint32_t container) {
    uint8_t record[kContainerInfoBytes];
    if (CT_GetContainerInfo(context, container, record, nullptr) == 0)
        throw ORV_STATUS{ORV_STS_CONTAINER_NOT_FOUND};
    // The block count is word 1 (low) and word 2 (high), times 512; low 0 and high 1 give 2^32
    // blocks, or 2,199,023,255,552 bytes. A record widened from the older form has word 2 zero, so
    // its block count fits in 32 bits.
    uint64_t blocks = rd(record, 4) | uint64_t{rd(record, 8)} << 32;
    return blocks * 512;
}

ORV_STATUS CT_CidTo32BitsUid(ORV_HANDLE handle, uint32_t container, uint32_t* uid) {
    // An unknown handle reports CONTAINER_NOT_FOUND without sending anything.
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    if (c == nullptr) return ORV_STS_CONTAINER_NOT_FOUND;
    uint32_t p1 = container;
    ORV_STATUS st = CT_SendReceiveFIB(*c, CT_CID_TO_32BITS_UID, &p1, uid, nullptr, nullptr, 0,
                                      nullptr, 0, false);
    if (st != ORV_STS_OK) return st;
    // The exchange can succeed while the reply is 12 or 194; both map to CONTAINER_NOT_FOUND, and
    // *uid receives the returned second word either way.
    if (p1 == kReplyNoContainer || p1 == kReplyNoUid) return ORV_STS_CONTAINER_NOT_FOUND;
    return ORV_STS_OK;
}

ORV_STATUS CT_ParTo32BitsUid(ORVAPI_CONTEXT& context, const CT_PARTITION& record, uint32_t* uid,
                             uint32_t selector) {
    uint32_t p1 = selector;
    // The whole partition record goes out as input, selector goes out as the first word
    // (kUidPrimary or kUidReconfigured from CT_GetContainerUid), and the UID comes back in the
    // second word.
    return CT_SendReceiveFIB(context, CT_PAR_TO_32BITS_UID, &p1, uid, nullptr, &record,
                             kPartitionEntryBytes, nullptr, 0, false);
}

uint32_t CT_GetContainerUid(ORVAPI_CONTEXT& context, uint32_t container, uint32_t* uid) {
    *uid = 0;
    // The direct lookup is tried first; only when it fails is the partition cache loaded and
    // scanned.
    if (CT_CidTo32BitsUid(context.handle, container, uid) == ORV_STS_OK) return 1;
    CT_LoadPartitionCache(context);
    // The lock is held for the rest of the scan, including the CT_ParTo32BitsUid call.
    CPartitionCacheLock lock(context);
    CPartitionCache& cache = lock.cache();
    uint32_t own = context.adapterList[0].adapterId;
    for (uint32_t i = 0; i < cache.listCount; ++i) {
        const CT_PARTITION& r = cache.records[i];
        // Only records whose owner is the first adapter in the context's list are considered.
        if (static_cast<uint32_t>(r.ownerAdapterId) != own) continue;
        uint32_t selector;
        // A record is used with kUidPrimary when the container is its primary. It is used with
        // kUidReconfigured when the container is the reconfiguration source and differs from its
        // destination, or when the container is either half of a pair whose two bases differ and
        // whose matching base is this record's primary.
        if (r.primaryContainer == container)
            selector = kUidPrimary;
        else if ((r.reconfigured != r.reconfigDestination && r.reconfigured == container) ||
                 (r.pairSecondBase != r.pairFirstBase &&
                  ((r.pairSecond == container && r.pairSecondBase == r.primaryContainer) ||
                   (r.pairFirst == container && r.pairFirstBase == r.primaryContainer))))
            selector = kUidReconfigured;
        else
            continue;
        // The first matching record decides; if its lookup fails, the result is 0 without trying
        // later records.
        return CT_ParTo32BitsUid(context, r, uid, selector) == ORV_STS_OK ? 1 : 0;
    }
    return 0;
}

ORV_STATUS CT_WriteMbr(ORVAPI_CONTEXT& context, uint32_t slice) {
    // The table size from the context's general information goes out as the third word.
    return statusOf(context, CT_WRITE_MBR, slice, context.generalInformation.partitionTableSize);
}

ORV_STATUS CT_ConfigSinglePrimary(ORVAPI_CONTEXT& context, uint32_t word) {
    // OnConfigChanged runs even when the status is a failure, in CT_Reconfig too.
    ORV_STATUS st = statusOf(context, CT_CONFIG_SINGLE_PRIMARY, word);
    OnConfigChanged(context);
    return st;
}

ORV_STATUS CT_ZeroParEntry(ORVAPI_CONTEXT& context, uint32_t partitionId) {
    return statusOf(context, CT_ZERO_PAR_ENTRY, partitionId);
}

ORV_STATUS CT_WriteLastDrive(ORVAPI_CONTEXT& context, uint32_t word) {
    return statusOf(context, CT_WRITE_LAST_DRIVE, word);
}

ORV_STATUS CT_Reconfig(ORVAPI_CONTEXT& context, uint32_t word) {
    ORV_STATUS st = statusOf(context, CT_RECONFIG, word);
    OnConfigChanged(context);
    return st;
}

void CT_SetDead(ORVAPI_CONTEXT& context, uint32_t container, uint32_t diskEntry) {
    uint32_t p1 = container, p2 = diskEntry;
    CT_SendReceiveFIB(context, CT_SET_DEAD, &p1, &p2, nullptr, nullptr, 0, nullptr, 0, true);
    // Only kCtReplyDead succeeds; the container and the disk entry go out as the first two words.
    if (p1 != kCtReplyDead) throw ORV_STATUS{ORV_STS_SET_DEAD_FAILED};
}

}  // namespace ubo
