/*
 * Builds the sorted partition list from the controller's partition table, each initialized disk's
 * own table and the slice information. build collects candidates from both tables, then walkDisk
 * lays out each slice from the first data sector to its end, listing partitions by starting sector
 * with free space in the gaps and merging entries for the same place. Virtual records go at the
 * end, after which trimSpaces and mergeTwins tidy the list. When two controller entries share one
 * place, walkDisk throws Retry, and CT_GetSortedPartitionList waits and builds again at a greater
 * depth.
 */
#include "ubocli/api/engine/partition_list.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/config_dump.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/disksets/disk_sets.h"
#include "ubocli/api/engine/ct_adapter.h"
#include "ubocli/api/engine/ct_partitions.h"

namespace ubo {

namespace {

// The wait before a rebuild after Retry, in milliseconds.
constexpr uint32_t kRetryPauseMs = 200;

using List = std::vector<CT_PARTITION>;

// A 32-bit word at byte offset `off`, copied out so an unaligned header field is read without an
// unaligned access; it keeps the machine's byte order.
uint32_t rd(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}

// A count the adapter reports above `limit` fails the whole build with ORV_STS_TABLE_READ_FAILED
// instead of sizing a buffer from it.
uint32_t checkedCount(uint32_t n, uint32_t limit) {
    if (n > limit) throw ORV_STATUS{ORV_STS_TABLE_READ_FAILED};
    return n;
}

// A record in a running reconfiguration or flagged special; walkDisk never merges such a record
// with another one at the same sector.
bool special(const CT_PARTITION& r) {
    return r.reconfigSource != 0 || (r.flags & kFlagSpecial) != 0;
}

bool isSpace(const CT_PARTITION& r) {
    return r.kind == kPartSpace || r.kind == kPartDeadSpace;
}

// Reads `count` entries into zeroed records.
List readEntries(ORVAPI_CONTEXT& c, bool slice, uint32_t s, uint32_t count) {
    List out(count);
    // A count of 0 asks the adapter for nothing.
    if (count == 0) return out;
    std::vector<uint8_t> raw(size_t{count} * kPartitionEntryBytes);
    if (slice)
        CT_ReadSlicePartitionRecords(c, s, raw.data(), count);
    else
        CT_ReadPartitionRecords(c, raw.data(), count);
    for (uint32_t i = 0; i < count; ++i) {
        // Each record is zeroed before the wire entry is copied in, so every field past
        // kPartitionEntryBytes stays 0.
        std::memset(&out[i], 0, sizeof(CT_PARTITION));
        std::memcpy(&out[i], raw.data() + size_t{i} * kPartitionEntryBytes, kPartitionEntryBytes);
    }
    return out;
}

// The disk's table when it is initialized for containers.
bool diskInitialized(ORVAPI_CONTEXT& c, uint32_t s, uint32_t* entries) {
    uint8_t header[kMbrBytes];
    // Initialized means the header read succeeded and its first word is the table signature; only
    // then is the second word taken as the entry count, checked against kMaxTableEntries.
    bool ok = CT_ReadMbr(c, s, header) && rd(header, 0) == kDiskTableSignature;
    if (entries) *entries = ok ? checkedCount(rd(header, 4), kMaxTableEntries) : 0;
    return ok;
}

CT_PARTITION freeSpace(uint32_t start, uint32_t count, int32_t cookie, bool initialized,
                       const ORV_DISKSET_INFO& set) {
    CT_PARTITION f;
    std::memset(&f, 0, sizeof f);
    f.startingSector = start;
    f.sectorCount = count;
    f.devCookie = cookie;
    // Free space is kPartSpace on an initialized disk and kPartDeadSpace otherwise; no owner
    // fields are set.
    f.kind = initialized ? kPartSpace : kPartDeadSpace;
    f.diskSetInfo = set;
    f.originMarker = -1;
    return f;
}

struct Retry {};  // two controller entries in one place: build again

// Walks slice `s` from its first usable sector to its end.
void walkDisk(ORVAPI_CONTEXT& c, uint32_t s, List& cand, List& out, uint32_t depth) {
    CtSliceInfo info = CT_GetSliceInfo(c, s);
    if (info.state != kSliceUsable) return;
    // One past the last usable sector, counted from the same origin as starting sectors; e.g. 1000
    // usable sectors give end 1128.
    uint32_t end = info.usable + kFirstDataSector;
    auto cookie = static_cast<int32_t>(info.devCookie);
    ORV_DISKSET_INFO set;
    uint32_t indicator = 0;
    DS_GetDiskSetInfo(c, info.devCookie, &set, &indicator);
    bool initialized = diskInitialized(c, s, nullptr);
    uint32_t cursor = kFirstDataSector;
    // Each pass lists what starts at cursor and moves cursor past it. E.g. with end 1128 and
    // partitions at 128 (200 sectors) and 500 (100): pass one lists 128 and moves to 328, pass two
    // lists space 328 to 500, pass three lists 500 and moves to 600, pass four finds nothing left
    // and lists space 600 to 1128.
    for (;;) {
        bool considered = false;
        long appended = -1, lowest = -1;
        for (size_t i = 0; i < cand.size(); ++i) {
            CT_PARTITION& r = cand[i];
            // Only this slice's remaining candidates count; a candidate's cookie still holds the
            // slice number here, and build handles virtual ones.
            if (r.devCookie != static_cast<int32_t>(s) || r.kind == kPartConsumed ||
                r.kind == kPartVirtual)
                continue;
            considered = true;
            if (r.startingSector != cursor) {
                if (lowest < 0 || r.startingSector < cand[lowest].startingSector)
                    lowest = static_cast<long>(i);
                continue;
            }
            // A second non-special record at the sector just listed is merged into the listed one
            // and consumed, never listed itself.
            if (appended >= 0 && !special(out[appended]) && !special(r)) {
                CT_PARTITION& a = out[appended];
                if (a.sectorCount != r.sectorCount) {
                    ApiDbgPrint("CT_GetSortedPartitionList: Used overlap larger than space\n");
                    // Of two different sizes the smaller is kept.
                    if (r.sectorCount < a.sectorCount) a.sectorCount = r.sectorCount;
                } else if (a.kind == kPartMemory) {
                    // A controller entry and a disk entry for one place become one kPartBoth
                    // record. Two controller entries force a rebuild while depth is at most
                    // kMaxRebuildDepth; beyond that they are merged so that the retry loop ends.
                    if (r.kind == kPartDisk) {
                        a.kind = kPartBoth;
                    } else if (depth <= kMaxRebuildDepth) {
                        ApiDbgPrint(
                            "CT_GetSortedPartitionList: WARNING: Matching in-memory partitions, "
                            "probably from mirror create.\n");
                        throw Retry{};
                    } else {
                        a.kind = kPartBoth;
                    }
                }
                r.kind = kPartConsumed;
                continue;
            }
            // The listed copy gets the disk's real device cookie and disk-set information; on an
            // uninitialized disk it becomes kPartDead.
            CT_PARTITION o = r;
            o.devCookie = cookie;
            o.diskSetInfo = set;
            o.originMarker = -1;
            if (!initialized) o.kind = kPartDead;
            r.kind = kPartConsumed;
            out.push_back(o);
            appended = static_cast<long>(out.size() - 1);
        }
        if (!considered) {
            // No candidate is left, so the rest of the disk is free space, except on an
            // uninitialized disk where nothing was listed at all, which gets no record.
            if (cursor < end && !(cursor == kFirstDataSector && !initialized))
                out.push_back(freeSpace(cursor, end - cursor, cookie, initialized, set));
            return;
        }
        // Nothing starts at cursor, so the gap up to the nearest later start is listed as space.
        if (appended < 0 && lowest >= 0) {
            uint32_t next = cand[lowest].startingSector;
            if (cursor < end && cursor < next) {
                // Space up to the next partition, even one that starts beyond
                // the disk's usable end: the next pass lists it.
                out.push_back(freeSpace(cursor, next - cursor, cookie, initialized, set));
                appended = static_cast<long>(out.size() - 1);
            } else {
                // It begins at or before what is listed already: it takes no place.
                ApiDbgPrint(
                    "CT_GetSortedPartitionList: leastStartingSector=%d, nextFreeSector=%d\n", next,
                    cursor);
                // Consumed so that no later pass picks it again.
                cand[lowest].kind = kPartConsumed;
            }
        }
        // A pass that appended nothing has consumed a candidate, so the candidates shrink and the
        // loop ends.
        if (appended >= 0) cursor += out[appended].sectorCount;
    }
}

void trimSpaces(List& out) {
    for (CT_PARTITION& f : out) {
        if (!isSpace(f)) continue;
        // overlap is the farthest that any real partition on the same disk starting at or before
        // the space reaches past the space's start. E.g. a space at 600 of 528 sectors and a
        // partition at 550 of 100 give overlap 50, and the space becomes 650 of 478.
        uint64_t overlap = 0;
        for (const CT_PARTITION& r : out) {
            if (r.kind < kPartMemory || r.kind > kPartBoth || r.devCookie != f.devCookie) continue;
            uint64_t rEnd = uint64_t{r.startingSector} + r.sectorCount;
            if (r.startingSector <= f.startingSector && rEnd > f.startingSector)
                overlap = std::max(overlap, rEnd - f.startingSector);
        }
        // A space shorter than the overlap is left as it was.
        if (overlap != 0 && f.sectorCount >= overlap) {
            f.startingSector += static_cast<uint32_t>(overlap);
            f.sectorCount -= static_cast<uint32_t>(overlap);
        }
    }
    // Spaces trimmed to nothing are dropped; other records keep their order.
    List kept;
    for (const CT_PARTITION& r : out)
        if (!isSpace(r) || r.sectorCount != 0) kept.push_back(r);
    out.swap(kept);
}

void mergeTwins(List& out) {
    // A controller-only record with a disk-only twin (same disk, start, container and size)
    // becomes kPartBoth and the twin is erased; only the first twin found is merged.
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].kind != kPartMemory) continue;
        for (size_t j = 0; j < out.size(); ++j) {
            const CT_PARTITION& t = out[j];
            if (t.kind == kPartDisk && t.devCookie == out[i].devCookie &&
                t.startingSector == out[i].startingSector &&
                t.primaryContainer == out[i].primaryContainer &&
                t.sectorCount == out[i].sectorCount) {
                out[i].kind = kPartBoth;
                out.erase(out.begin() + static_cast<long>(j));
                // Erasing an element before i shifts the current record down one place.
                if (j < i) --i;
                break;
            }
        }
    }
}

List build(ORVAPI_CONTEXT& c, uint32_t depth) {
    // Disk-table entries newer than this configuration age are skipped below.
    auto age = static_cast<int32_t>(CT_ReadConfigAge(c));
    uint32_t n = checkedCount(CT_GetPartitionCount(c), kMaxTableEntries);
    List cand;
    List table = readEntries(c, false, 0, n);
    // Entry 0 of the controller's table is skipped, as are entries with no owner adapter; a record
    // with starting sector 0 is virtual, with no place on a disk.
    for (uint32_t i = 1; i < n; ++i) {
        CT_PARTITION r = table[i];
        if (static_cast<uint32_t>(r.ownerAdapterId) == 0) continue;
        r.kind = r.startingSector != 0 ? kPartMemory : kPartVirtual;
        r.partitionId = i;
        cand.push_back(r);
    }
    uint32_t slices = checkedCount(CT_GetSliceCount(c), kMaxSlices);
    for (uint32_t s = 0; s < slices; ++s) {
        uint32_t m = 0;
        if (!diskInitialized(c, s, &m)) continue;
        for (CT_PARTITION r : readEntries(c, true, s, m)) {
            // Disk entries are skipped when they have no owner, are newer than the controller's
            // configuration age, or have a size of zero or less read as signed.
            if (static_cast<uint32_t>(r.ownerAdapterId) == 0 ||
                static_cast<int32_t>(r.configAge) > age || static_cast<int32_t>(r.sectorCount) <= 0)
                continue;
            r.devCookie = static_cast<int32_t>(s);
            r.configDrive = s;
            r.kind = kPartDisk;
            cand.push_back(r);
        }
    }
    List out;
    out.reserve(cand.size() + 10);
    // Slices are walked in order, so the list comes out sorted by slice and then by starting
    // sector.
    for (uint32_t s = 0; s < slices; ++s) walkDisk(c, s, cand, out, depth);
    for (CT_PARTITION r : cand) {
        if (r.kind != kPartVirtual) continue;
        // For this type the cookie holds a slice number, replaced here by that slice's device
        // cookie.
        if (r.primaryType == 8)
            r.devCookie = static_cast<int32_t>(
                CT_GetSliceInfo(c, static_cast<uint32_t>(r.devCookie)).devCookie);
        std::memset(&r.diskSetInfo, 0, sizeof r.diskSetInfo);
        r.originMarker = -1;
        out.push_back(r);
    }
    trimSpaces(out);
    mergeTwins(out);
    return out;
}

}  // namespace

CT_PARTITION* CT_GetSortedPartitionList(ORVAPI_CONTEXT& context, uint32_t* count, uint32_t depth) {
    *count = 0;
    List out;
    // depth rises with each Retry; once it exceeds kMaxRebuildDepth walkDisk no longer throws
    // Retry, so the loop ends. Thrown statuses pass through.
    for (;; ++depth) {
        try {
            out = build(context, depth);
            break;
        } catch (const Retry&) {
            faos_Sleep(kRetryPauseMs);
        } catch (const std::bad_alloc&) {
            throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
        }
    }
    // An empty list comes back as null, with *count left at the 0 set on entry.
    if (out.empty()) return nullptr;
    // Copied into malloc'ed memory, which the caller frees.
    auto* array = static_cast<CT_PARTITION*>(std::malloc(out.size() * sizeof(CT_PARTITION)));
    if (array == nullptr) throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    std::memcpy(array, out.data(), out.size() * sizeof(CT_PARTITION));
    *count = static_cast<uint32_t>(out.size());
    return array;
}

}  // namespace ubo
