/*
 * Wraps each container command in one call to CT_SendReceiveFIB and turns the adapter's reply code
 * into an outcome. The send helpers pack up to three parameter words and optional input or output
 * data. expect throws an ORV_STATUS for any reply other than the one or two it accepts, looking
 * the reply up in a small reply-to-status table first. returned hands a status back instead of
 * throwing, as the cache and label calls need. Commands that change the layout hold a StaleAfter
 * object for the whole call and call OnConfigChanged only after an accepted reply; several call
 * CT_CheckPartitionLimit first, before anything is sent.
 */
#include "ubocli/api/engine/ct_operations.h"

#include <cstring>
#include <initializer_list>

#include "ubocli/api/core/device_services.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/api/engine/partition_cache.h"

namespace ubo {

namespace {

// A reply the adapter gives instead of success, and the status it means.
struct ReplyStatus {
    // The adapter's reply code to match; status is what expect throws, or statusOf returns, for
    // that reply.
    uint32_t reply;
    ORV_STATUS status;
};
// Reply 3 means the container is locked; the structural commands put this entry in their tables so
// that reply throws ORV_STS_CONTAINER_LOCKED instead of their generic failure.
constexpr ReplyStatus kLocked{3, ORV_STS_CONTAINER_LOCKED};

// Sends `code` with the three parameter words; the reply code comes back,
// reply word 3 into `*word3` when asked for.
uint32_t send(ORVAPI_CONTEXT& c, uint32_t code, uint32_t p1, uint32_t p2 = 0, uint32_t p3 = 0,
              uint32_t* word3 = nullptr) {
    // All three words are passed by address and overwritten by the exchange: p1 comes back as the
    // reply code and p2 as a returned value, which is why *word3 is set from p2 after the call.
    CT_SendReceiveFIB(c, code, &p1, &p2, &p3, nullptr, 0, nullptr, 0, true);
    if (word3 != nullptr) *word3 = p2;
    return p1;
}

// Like send, but it also carries an input buffer, an output buffer or both; the third word is
// always sent as 0 and what comes back in it is dropped.
uint32_t sendData(ORVAPI_CONTEXT& c, uint32_t code, uint32_t p1, uint32_t p2, const void* in,
                  uint32_t inLength, void* out, uint32_t outLength) {
    uint32_t p3 = 0;
    CT_SendReceiveFIB(c, code, &p1, &p2, &p3, in, inLength, out, outLength, true);
    return p1;
}

// Entries are checked in table order and the first match wins; an empty table or no match yields
// other. In this file it is reached only after a reply failed to match success, so
// DbgUnexpectedCtReply sees only such replies.
ORV_STATUS statusOf(uint32_t reply, std::initializer_list<ReplyStatus> map, ORV_STATUS other) {
    DbgUnexpectedCtReply(reply);
    for (const ReplyStatus& r : map)
        if (r.reply == reply) return r.status;
    return other;
}

// Throws the status of any reply but `ok` (and `ok2` when given).
void expect(uint32_t reply, uint32_t ok, std::initializer_list<ReplyStatus> map, ORV_STATUS other,
            int64_t ok2 = -1) {
    // ok2 is int64_t so that -1 can mean no second success code while any uint32_t reply still
    // fits; CT_AbortMirrorCommand, for example, passes 146 and 147, so both return and 148 throws
    // ABORT_MIRROR_FAILED.
    if (reply == ok || (ok2 >= 0 && reply == static_cast<uint32_t>(ok2))) return;
    throw statusOf(reply, map, other);
}

// Non-throwing counterpart of expect for the wrappers that return ORV_STATUS: the accepted reply
// gives ORV_STS_OK, and any other reply gives failure with no table lookup.
ORV_STATUS returned(uint32_t reply, uint32_t ok, ORV_STATUS failure) {
    if (reply == ok) return ORV_STS_OK;
    DbgUnexpectedCtReply(reply);
    return failure;
}

// Reply codes of the commands here.
constexpr uint32_t kReplyDestroyed = 59, kReplyMoved = 64, kReplyLevelAdded = 216,
                   kReplyPromoted = 186, kReplyVolumeAdded = 7, kReplyVolumeAddedToo = 131,
                   kReplyReadOnly = 141, kReplyLocked = 11, kReplyUnlocked = 13, kReplyZeroed = 153,
                   kReplyCleared = 159, kReplyRaid5Enabled = 287, kReplyDrained = 308,
                   kReplyOffline = 309, kReplyFlushed = 314, kReplyMorphed = 253,
                   kReplyMirrored = 37, kReplyUnmirrored = 89, kReplySplit = 134,
                   kReplyDelaySet = 0, kReplyMirrorStatus = 66, kReplyScrubbing = 163,
                   kReplyPaused = 173, kReplyReleased = 174, kReplyReleasedChanged = 175,
                   kReplyOk = 218;
// Second word of CT_ZERO_CONTAINER_SPACE: 64 zeroes the start of the container and all ones the
// whole container, and the two uses accept different success replies, 153 and 159.
constexpr uint32_t kZeroStartSectors = 64, kZeroWholeContainer = 0xFFFFFFFF;
// Third word of the spare commands: kGlobal when the target is kGlobalSpare (99), kByContainer for
// any other target.
constexpr uint32_t kByContainer = 2, kGlobal = 0;

// fix only picks which status family a failure throws; the reply codes are the same, so reply 176
// throws SCRUB_BUSY with repair and SCRUB_NOFIX_BUSY without.
void scrub(ORVAPI_CONTEXT& c, uint32_t code, uint32_t container, bool fix) {
    uint32_t r = send(c, code, container);
    if (fix)
        expect(r, kReplyScrubbing,
               {{166, ORV_STS_SCRUB_NOT_REDUNDANT},
                {168, ORV_STS_INVALID_CONTAINER},
                {176, ORV_STS_SCRUB_BUSY}},
               ORV_STS_SCRUB_FAILED);
    else
        expect(r, kReplyScrubbing,
               {{166, ORV_STS_SCRUB_NOFIX_NOT_REDUNDANT},
                {168, ORV_STS_INVALID_CONTAINER},
                {176, ORV_STS_SCRUB_NOFIX_BUSY}},
               ORV_STS_SCRUB_NOFIX_FAILED);
}

// Shared body of the four split commands: the mirror, the second container and a tag go out as the
// three words; reply 134 succeeds, 3 throws CONTAINER_LOCKED and anything else throws
// SPLIT_FAILED.
void split(ORVAPI_CONTEXT& c, uint32_t code, uint32_t mirror, uint32_t second, uint32_t tag) {
    // Constructed before the send so its scope covers the command; its destructor runs whether
    // expect returns or throws, whereas OnConfigChanged below runs only after success.
    StaleAfter stale(c);
    expect(send(c, code, mirror, second, tag), kReplySplit, {kLocked}, ORV_STS_SPLIT_FAILED);
    OnConfigChanged(c);
}

}  // namespace

// Ignores the context and gives kCtFixedTag on every call; CT_Split and CT_Split2 send it as the
// third word.
uint32_t CT_DefaultTag(ORVAPI_CONTEXT&) {
    return kCtFixedTag;
}

// forced and byUid travel unchanged as the second and third words.
void CT_DestroyContainer(ORVAPI_CONTEXT& c, uint32_t container, uint32_t forced, uint32_t byUid) {
    StaleAfter stale(c);
    expect(send(c, CT_DESTROY_CONTAINER, container, forced, byUid), kReplyDestroyed, {kLocked},
           ORV_STS_DESTROY_FAILED);
    OnConfigChanged(c);
}

void CT_MoveContainer(ORVAPI_CONTEXT& c, uint32_t container, uint32_t destination) {
    StaleAfter stale(c);
    // Replies 60 and 62 both throw CONTAINER_NOT_FOUND, and 61 and 63 both throw
    // INVALID_CONTAINER; any other failure throws MOVE_FAILED.
    expect(send(c, CT_MOVE_CONTAINER, container, destination), kReplyMoved,
           {kLocked,
            {60, ORV_STS_CONTAINER_NOT_FOUND},
            {62, ORV_STS_CONTAINER_NOT_FOUND},
            {61, ORV_STS_INVALID_CONTAINER},
            {63, ORV_STS_INVALID_CONTAINER}},
           ORV_STS_MOVE_FAILED);
    OnConfigChanged(c);
}

void CT_AddLevel(ORVAPI_CONTEXT& c, uint32_t container) {
    // Checked with a count of 1 before the StaleAfter object exists and before the command goes
    // out, so nothing has been sent when it runs.
    CT_CheckPartitionLimit(c, 1);
    StaleAfter stale(c);
    expect(send(c, CT_ADD_LEVEL, container), kReplyLevelAdded, {}, ORV_STS_ADD_LEVEL_FAILED);
    OnConfigChanged(c);
}

void CT_Promote(ORVAPI_CONTEXT& c, uint32_t container) {
    CT_CheckPartitionLimit(c, 1);
    StaleAfter stale(c);
    // Reply 188 throws CONTAINER_NOT_FOUND and 189 throws the raw status 22; other failures throw
    // PROMOTE_FAILED.
    expect(send(c, CT_PROMOTE, container), kReplyPromoted,
           {{188, ORV_STS_CONTAINER_NOT_FOUND}, {189, 22}}, ORV_STS_PROMOTE_FAILED);
    OnConfigChanged(c);
}

void CT_VolumeAdd(ORVAPI_CONTEXT& c, uint32_t container, uint32_t slice, uint32_t sectors) {
    CT_CheckPartitionLimit(c, 1);
    StaleAfter stale(c);
    // Replies 7 and 131 are both accepted as success.
    expect(send(c, CT_VOLUME_ADD, container, slice, sectors), kReplyVolumeAdded, {kLocked},
           ORV_STS_VOLUME_ADD_FAILED, kReplyVolumeAddedToo);
    OnConfigChanged(c);
}

void CT_VolumeAdd2(ORVAPI_CONTEXT& c, uint32_t container, uint32_t added) {
    StaleAfter stale(c);
    // Reply 2 throws VOLUME_ADD2_NOT_SECONDARY; unlike CT_VolumeAdd, no partition limit is checked
    // first.
    expect(send(c, CT_VOLUME_ADD2, container, added), kReplyVolumeAdded,
           {{2, ORV_STS_VOLUME_ADD2_NOT_SECONDARY}, kLocked}, ORV_STS_VOLUME_ADD_FAILED,
           kReplyVolumeAddedToo);
    OnConfigChanged(c);
}

void CT_MakeReadOnly(ORVAPI_CONTEXT& c, uint32_t container) {
    expect(send(c, CT_MAKE_READ_ONLY, container), kReplyReadOnly, {}, ORV_STS_READ_ONLY_FAILED);
}

void CT_MakeReadWrite(ORVAPI_CONTEXT& c, uint32_t container) {
    // Success is reply 141 here, as for CT_MakeReadOnly; any other reply throws READ_WRITE_FAILED.
    expect(send(c, CT_MAKE_READ_WRITE, container), kReplyReadOnly, {}, ORV_STS_READ_WRITE_FAILED);
}

void CT_LockContainer(ORVAPI_CONTEXT& c, uint32_t container) {
    expect(send(c, CT_LOCK_CONTAINER, container), kReplyLocked, {}, ORV_STS_LOCK_FAILED);
}

void CT_UnlockContainer(ORVAPI_CONTEXT& c, uint32_t container) {
    expect(send(c, CT_UNLOCK_CONTAINER, container), kReplyUnlocked, {}, ORV_STS_UNLOCK_FAILED);
}

void CT_ZeroContainerSpace(ORVAPI_CONTEXT& c, uint32_t container, bool notify) {
    // Only 153 succeeds and 154 throws INVALID_CONTAINER. NotifyContainerChange follows only on
    // success and only when notify is set, whereas CT_ClearContainer notifies after every success.
    expect(send(c, CT_ZERO_CONTAINER_SPACE, container, kZeroStartSectors), kReplyZeroed,
           {{154, ORV_STS_INVALID_CONTAINER}}, ORV_STS_ZERO_FAILED);
    if (notify) NotifyContainerChange(c, container);
}

void CT_ClearContainer(ORVAPI_CONTEXT& c, uint32_t container) {
    expect(send(c, CT_ZERO_CONTAINER_SPACE, container, kZeroWholeContainer), kReplyCleared, {},
           ORV_STS_CLEAR_FAILED);
    NotifyContainerChange(c, container);
}

ORV_STATUS CT_EnableRaid5(ORVAPI_CONTEXT& c, uint32_t container, uint32_t uid) {
    // Failures are returned rather than thrown: reply 287 gives ORV_STS_OK and anything else gives
    // ENABLE_RAID5_FAILED.
    return returned(send(c, CT_ENABLE_RAID5, container, uid), kReplyRaid5Enabled,
                    ORV_STS_ENABLE_RAID5_FAILED);
}

// This call, CT_ContainerOffline and CT_Flush take no error table, so any reply but the expected
// one throws a single fixed status.
void CT_LockDrainIo(ORVAPI_CONTEXT& c, uint32_t container) {
    expect(send(c, CT_LOCK_DRAINIO, container), kReplyDrained, {}, ORV_STS_INVALID_CONTAINER);
}

void CT_ContainerOffline(ORVAPI_CONTEXT& c, uint32_t container) {
    expect(send(c, CT_CONTAINER_OFFLINE, container), kReplyOffline, {}, ORV_STS_SCRUB_NOFIX_BUSY);
}

void CT_Flush(ORVAPI_CONTEXT& c, uint32_t container) {
    expect(send(c, CT_FLUSH, container), kReplyFlushed, {}, ORV_STS_INVALID_CONTAINER);
}

ORV_STATUS CT_MorphReplyStatus(uint32_t reply) {
    // Used by CT_RestartMorph; several entries hold raw status numbers with no named constant, and
    // any unlisted reply gives MORPH_FAILED.
    return statusOf(reply,
                    {{255, 324},
                     {256, ORV_STS_INVALID_CONTAINER},
                     {257, 325},
                     {258, 326},
                     {259, 327},
                     {260, ORV_STS_OUT_OF_MEMORY},
                     {261, ORV_STS_NOT_SUPPORTED},
                     {331, 496},
                     {332, 497}},
                    ORV_STS_MORPH_FAILED);
}

void CT_RestartMorph(ORVAPI_CONTEXT& c, uint32_t container) {
    uint32_t r = send(c, CT_RESTART_MORPH, container);
    // Success is 253; every other reply goes through CT_MorphReplyStatus and is thrown.
    if (r != kReplyMorphed) throw CT_MorphReplyStatus(r);
}

void CT_GenMirror(ORVAPI_CONTEXT& c, uint32_t container, uint32_t second) {
    CT_CheckPartitionLimit(c, 1);
    StaleAfter stale(c);
    expect(send(c, CT_GEN_MIRROR, container, second), kReplyMirrored, {kLocked},
           ORV_STS_MIRROR_FAILED);
    OnConfigChanged(c);
}

void CT_GenMirror2(ORVAPI_CONTEXT& c, const void* request136) {
    uint16_t members;
    // The member count is the 16-bit value at bytes 2 and 3 of the request, read with memcpy in
    // host byte order so the buffer needs no alignment; it is the count handed to
    // CT_CheckPartitionLimit.
    std::memcpy(&members, static_cast<const uint8_t*>(request136) + 2, 2);
    CT_CheckPartitionLimit(c, members);
    StaleAfter stale(c);
    // The whole kMirrorRequestBytes (136-byte) request goes out as input data with both words 0,
    // so the container is named only inside the buffer.
    expect(sendData(c, CT_GEN_MIRROR2, 0, 0, request136, kMirrorRequestBytes, nullptr, 0),
           kReplyMirrored, {kLocked}, ORV_STS_MIRROR_FAILED);
    OnConfigChanged(c);
}

void CT_Unmirror(ORVAPI_CONTEXT& c, uint32_t container) {
    StaleAfter stale(c);
    expect(send(c, CT_UNMIRROR, container), kReplyUnmirrored, {kLocked}, ORV_STS_UNMIRROR_FAILED);
    OnConfigChanged(c);
}

void CT_Split(ORVAPI_CONTEXT& c, uint32_t mirror, uint32_t second) {
    // The split variants differ only in command code: CT_Split and CT_Split2 pass the fixed tag,
    // while the broken forms send 0 for both the second container and the tag.
    split(c, CT_SPLIT, mirror, second, CT_DefaultTag(c));
}

void CT_Split2(ORVAPI_CONTEXT& c, uint32_t mirror, uint32_t second) {
    split(c, CT_SPLIT2, mirror, second, CT_DefaultTag(c));
}

void CT_SplitBroken(ORVAPI_CONTEXT& c, uint32_t mirror) {
    split(c, CT_SPLIT_BROKEN, mirror, 0, 0);
}

void CT_SplitBroken2(ORVAPI_CONTEXT& c, uint32_t mirror) {
    split(c, CT_SPLIT_BROKEN2, mirror, 0, 0);
}

void CT_MirrorDelay(ORVAPI_CONTEXT& c, uint32_t container, uint32_t delay) {
    // Reply 0 succeeds and reply 1 throws INVALID_CONTAINER.
    expect(send(c, CT_MIRROR_DELAY, container, delay), kReplyDelaySet,
           {{1, ORV_STS_INVALID_CONTAINER}}, ORV_STS_DESTROY_FAILED);
}

void CT_GetDelay(ORVAPI_CONTEXT& c, uint32_t container, uint32_t* delay) {
    // The reply code is not examined; *delay receives the second word as the adapter returns it.
    send(c, CT_GET_DELAY, container, 0, 0, delay);
}

void CT_MirrorStatus(ORVAPI_CONTEXT& c, uint32_t container, void* status44) {
    // On success the adapter fills status44 with kMirrorStatusBytes (44) bytes, so the caller's
    // buffer must hold that many.
    expect(sendData(c, CT_MIRROR_STATUS, container, 0, nullptr, 0, status44, kMirrorStatusBytes),
           kReplyMirrorStatus, {}, ORV_STS_MIRROR_STATUS_FAILED);
}

uint32_t CT_Copy(ORVAPI_CONTEXT& c, uint32_t p1, uint32_t p2) {
    constexpr uint32_t kReplyCopying = 24;
    // p1 and p2 are passed through unchanged; 16 and 17 both throw COPY_BUSY, and on success r is
    // always 24.
    uint32_t r = send(c, CT_COPY, p1, p2);
    expect(r, kReplyCopying, {{16, ORV_STS_COPY_BUSY}, {17, ORV_STS_COPY_BUSY}},
           ORV_STS_COPY_FAILED);
    return r;
}

uint32_t CT_AbortMirrorCommand(ORVAPI_CONTEXT& c, uint32_t container) {
    uint32_t r = send(c, CT_ABORT_MIRROR_COMMAND, container);
    expect(r, 146, {}, ORV_STS_ABORT_MIRROR_FAILED, 147);
    return r;
}

void CT_Scrub(ORVAPI_CONTEXT& c, uint32_t container) {
    scrub(c, CT_SCRUB, container, true);
}
void CT_Scrub2(ORVAPI_CONTEXT& c, uint32_t container) {
    scrub(c, CT_SCRUB2, container, true);
}
void CT_ScrubNoFix(ORVAPI_CONTEXT& c, uint32_t container) {
    scrub(c, CT_SCRUB_NOFIX, container, false);
}
void CT_Scrub2NoFix(ORVAPI_CONTEXT& c, uint32_t container) {
    scrub(c, CT_SCRUB2_NOFIX, container, false);
}

void CT_PauseIo(ORVAPI_CONTEXT& c, uint32_t p1, uint32_t p2, uint32_t p3) {
    expect(send(c, CT_PAUSE_IO, p1, p2, p3), kReplyPaused, {}, ORV_STS_PAUSE_IO_FAILED);
}

void CT_ReleaseIo(ORVAPI_CONTEXT& c) {
    // No container is named; the first word is sent as 0.
    uint32_t r = send(c, CT_RELEASE_IO, 0);
    expect(r, kReplyReleased, {}, ORV_STS_RELEASE_IO_FAILED, kReplyReleasedChanged);
    // The adapter answers 175 when releasing the I/O changed its configuration.
    if (r == kReplyReleasedChanged) OnConfigChanged(c);
}

ORV_STATUS CT_SetCacheSize(ORVAPI_CONTEXT& c, uint32_t p1, uint32_t p2) {
    // p1 and p2 are passed through; reply 218 means success, as it does for the stat, flush, toss
    // and name calls.
    return returned(send(c, CT_SET_CACHE_SIZE, p1, p2), kReplyOk, ORV_STS_CACHE_SIZE_FAILED);
}

ORV_STATUS CT_CacheSet(ORVAPI_CONTEXT& c, const void* settings28) {
    constexpr uint32_t kReplyCacheSet = 264;
    // The 28-byte settings block goes out as input; unlike the other cache calls, success is reply
    // 264.
    return returned(sendData(c, CT_CACHE_SET, 0, 0, settings28, kCacheSettingsBytes, nullptr, 0),
                    kReplyCacheSet, ORV_STS_CACHE_SET_FAILED);
}

ORV_STATUS CT_CacheStat(ORVAPI_CONTEXT& c, uint32_t selector, void* out, uint32_t length) {
    // selector rides in the second word, and length comes from the caller, so out must hold that
    // many bytes.
    return returned(sendData(c, CT_CACHE_STAT, 0, selector, nullptr, 0, out, length), kReplyOk,
                    ORV_STS_CACHE_STAT_FAILED);
}

ORV_STATUS CT_FlushCache(ORVAPI_CONTEXT& c, uint32_t container) {
    return returned(send(c, CT_FLUSH_CACHE, container), kReplyOk, ORV_STS_FLUSH_CACHE_FAILED);
}

ORV_STATUS CT_TossCache(ORVAPI_CONTEXT& c, uint32_t container, uint32_t* word) {
    // word is both input and output: its value goes out as the second word, and the returned
    // second word is written back before the reply is judged, so *word is updated even when the
    // result is TOSS_CACHE_FAILED.
    uint32_t p1 = container, p2 = *word, p3 = 0;
    CT_SendReceiveFIB(c, CT_TOSS_CACHE, &p1, &p2, &p3, nullptr, 0, nullptr, 0, true);
    *word = p2;
    return returned(p1, kReplyOk, ORV_STS_TOSS_CACHE_FAILED);
}

ORV_STATUS CT_WriteName(ORVAPI_CONTEXT& c, uint32_t container, const void* name16) {
    // The label is exactly kContainerNameBytes (16) bytes in each direction; nothing here adds or
    // looks for a terminator.
    return returned(
        sendData(c, CT_WRITE_NAME, container, 0, name16, kContainerNameBytes, nullptr, 0), kReplyOk,
        ORV_STS_WRITE_NAME_FAILED);
}

ORV_STATUS CT_ReadName(ORVAPI_CONTEXT& c, uint32_t container, void* name16) {
    return returned(
        sendData(c, CT_READ_NAME, container, 0, nullptr, 0, name16, kContainerNameBytes), kReplyOk,
        ORV_STS_READ_NAME_FAILED);
}

void CT_AssignFailover(ORVAPI_CONTEXT& c, uint32_t target, uint32_t cookie) {
    constexpr uint32_t kReplySpare = 82;
    // Reply 82 succeeds for both assign and clear. For example, target 99 sends the words 99,
    // cookie, 0, and target 5 sends 5, cookie, 2.
    expect(send(c, CT_ASSIGN_FAILOVER, target, cookie,
                target == kGlobalSpare ? kGlobal : kByContainer),
           kReplySpare, {}, ORV_STS_FAILOVER_FAILED);
}

void CT_ClearFailover(ORVAPI_CONTEXT& c, uint32_t target, uint32_t cookie) {
    constexpr uint32_t kReplySpare = 82;
    // Target 100 switches to a separate command that carries only the cookie, and its reply is not
    // checked.
    if (target == kClearSpareByDevice) {
        send(c, CT_CLEAR_FAILOVER_BY_DEVICE, cookie);
        return;
    }
    expect(
        send(c, CT_CLEAR_FAILOVER, target, cookie, target == kGlobalSpare ? kGlobal : kByContainer),
        kReplySpare, {}, ORV_STS_FAILOVER_FAILED);
}

void CT_GetFailoverData(ORVAPI_CONTEXT& c, uint32_t target, void* data260) {
    constexpr uint32_t kReplyData = 86;
    // Here the global or by-container choice goes in the second word, and 260 bytes are read into
    // data260 when the reply is 86.
    expect(
        sendData(c, CT_GET_FAILOVER_DATA, target, target == kGlobalSpare ? kGlobal : kByContainer,
                 nullptr, 0, data260, kFailoverDataBytes),
        kReplyData, {}, ORV_STS_FAILOVER_DATA_FAILED);
}

void CT_SetFailoverOption(ORVAPI_CONTEXT& c, uint32_t option) {
    expect(send(c, CT_SET_FAILOVER_OPTION, option), kReplyOk, {},
           ORV_STS_FAILOVER_OPTION_SET_FAILED);
}

void CT_GetFailoverOption(ORVAPI_CONTEXT& c, uint32_t* option) {
    *option = 0;
    // option is zeroed and then, because it is passed as word3, overwritten with the returned
    // second word before expect checks the reply; on a failing reply, *option still holds whatever
    // word came back.
    expect(send(c, CT_GET_FAILOVER_OPTION, 0, 0, 0, option), kReplyOk, {},
           ORV_STS_FAILOVER_OPTION_GET_FAILED);
}

}  // namespace ubo
