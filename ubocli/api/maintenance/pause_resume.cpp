#include "ubocli/api/maintenance/pause_resume.h"

#include <cstring>
#include <initializer_list>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/maintenance/controller_parameters.h"
#include "ubocli/os/os_seam.h"

namespace ubo {

namespace {

constexpr uint32_t kFeatureRemoteDriveLetters = 0x2;
constexpr uint32_t kHostOsWithoutDriveLetterChange = 10;
// Each note is taken off by the event its command causes, in order; dropping
// one while its event is still on the way would let a later event of ours
// count as someone else's and set the flag behind our back. The bound only
// keeps a session whose events are never fetched from growing without end:
// it is far beyond what an event thread lags behind a busy caller.
constexpr size_t kOwnPauseEventsKept = 4096;
constexpr int32_t kDriveLetterAssign = 1, kDriveLetterQueryA = 5, kDriveLetterQueryB = 6;

bool accessIn(const ORVAPI_CONTEXT& c, std::initializer_list<uint32_t> types) {
    for (uint32_t t : types)
        if (c.accessType == t) return true;
    return false;
}

ORV_STATUS pauseOrResume(ORVAPI_CONTEXT& c, int32_t seconds, uint32_t noRescan) {
    bool adapterPaused = internalIsAdapterPaused(c);
    if (seconds != 0) {
        if (adapterPaused) return ORV_STS_ADAPTER_PAUSED;
        PauseAdapterIo(c, seconds < 0 ? kPauseNoLimit : static_cast<uint32_t>(seconds), 0,
                       noRescan);
        return ORV_STS_OK;
    }
    // A release needs a pause to end: an adapter that is not paused is
    // paused briefly first.
    if (!adapterPaused) PauseAdapterIo(c, kResumePrePauseSeconds, 1, noRescan);
    ReleaseAdapterIo(c);
    // The adapter ends the pause in its own time, within two minutes.
    for (uint32_t remaining = kResumeWaitMs; c.pausedNow() && remaining != 0;
         remaining -= kResumePollMs) {
        sys::os().sleepMs(kResumePollMs);
        // The answer is stored under the lock the event thread takes, so a
        // pause event the adapter sends after answering lands after it.
        std::lock_guard<std::mutex> lock(c.pauseMutex);
        c.paused = internalIsAdapterPaused(c) ? 1 : 0;
    }
    // An adapter still paused after that did not take the release: every
    // later request would be refused as paused.
    return c.pausedNow() ? ORV_STS_RELEASE_IO_FAILED : ORV_STS_OK;
}

}  // namespace

void PauseExpectOwnEvent(ORVAPI_CONTEXT& c, bool paused) {
    std::lock_guard<std::mutex> lock(c.pauseMutex);
    // Nothing may take the notes off (no event thread, no polling): keep the
    // newest ones.
    if (c.ownPauseEvents.size() == kOwnPauseEventsKept) c.ownPauseEvents.pop_front();
    c.ownPauseEvents.push_back(paused);
}

void PauseForgetOwnEvent(ORVAPI_CONTEXT& c) {
    std::lock_guard<std::mutex> lock(c.pauseMutex);
    if (!c.ownPauseEvents.empty()) c.ownPauseEvents.pop_back();
}

void PauseApplyEvent(ORVAPI_CONTEXT& c, bool paused) {
    std::lock_guard<std::mutex> lock(c.pauseMutex);
    if (!c.ownPauseEvents.empty()) {
        // Another client's event that came before our oldest outstanding
        // one, or one of ours that a later command of ours overtook: the
        // flag that command set stands.
        bool ours = c.ownPauseEvents.front() == paused;
        if (ours) c.ownPauseEvents.pop_front();
        if (!ours || !c.ownPauseEvents.empty()) return;
    }
    c.paused = paused ? 1 : 0;
}

// The library counts the adapter paused only once it said so, so that a
// refused pause leaves every later call working.
void PauseAdapterIo(ORVAPI_CONTEXT& c, uint32_t seconds, uint32_t word, uint32_t noRescan) {
    PauseExpectOwnEvent(c, true);
    try {
        CT_PauseIo(c, seconds, word, noRescan);
    } catch (ORV_STATUS) {
        PauseForgetOwnEvent(c);
        throw;
    }
    std::lock_guard<std::mutex> lock(c.pauseMutex);
    c.paused = 1;
}

void ReleaseAdapterIo(ORVAPI_CONTEXT& c) {
    PauseExpectOwnEvent(c, false);
    try {
        CT_ReleaseIo(c);
    } catch (ORV_STATUS) {
        PauseForgetOwnEvent(c);
        throw;
    }
}

ORV_STATUS internalPauseResumeIo(ORV_HANDLE handle, int32_t seconds, uint32_t noRescan) {
    return ApiFrame(handle, Gate::ReadOnlyPauseOk, nullptr,
                    [&](ORVAPI_CONTEXT& c) { return pauseOrResume(c, seconds, noRescan); });
}

ORV_STATUS OrvPauseResumeIo(ORV_HANDLE handle, int32_t seconds) {
    return ApiFrame(handle, Gate::RwPauseOkDvnCap, "OrvPauseResumeIo", [&](ORVAPI_CONTEXT& c) {
        // A Drovan adapter is not paused; its resume rescans it.
        if (c.drovanAdapter != nullptr)
            return DrovanPauseResumeIo(c, static_cast<uint32_t>(seconds));
        ORV_STATUS st = ORV_STS_OK;
        for (uint32_t i = 0; i < c.adapterListCount && i < kAdapterListMax; ++i) {
            st = internalPauseResumeIo(c.adapterList[i].handle, seconds, 0);
            if (st != ORV_STS_OK) return st;
        }
        return st;
    });
}

ORV_STATUS OrvPauseResumeIoStatus(ORV_HANDLE handle, uint32_t* state) {
    CApiTrace trace("OrvPauseResumeIoStatus");
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    if (c == nullptr) return ORV_STS_INVALID_HANDLE;
    *state = c->pausedNow() ? ORV_STS_ADAPTER_PAUSED : ORV_STS_NOT_PAUSED;
    return ORV_STS_OK;
}

ORV_STATUS OrvPauseResumeIoStatusByIndex(ORV_HANDLE handle, uint32_t index, uint32_t* state) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT&) {
        ORV_HANDLE h = 0;
        ORV_STATUS st = OrvGetHandleByIndex(handle, index, &h);
        return st != ORV_STS_OK ? st : OrvPauseResumeIoStatus(h, state);
    });
}

ORV_STATUS OrvResetScsiBus(ORV_HANDLE handle, uint32_t bus) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) {
        uint8_t record[kScsiBusInfoBytes] = {};
        ORV_STATUS st = GetScsiBusInfo(&c, record);
        if (st != ORV_STS_OK) return st;
        uint32_t buses = 0;
        std::memcpy(&buses, record + kBusInfoBusCount, 4);
        if (bus >= buses) return ORV_STATUS{ORV_STS_CHANNEL_NOT_FOUND};
        uint32_t payload = bus;
        SCSI_sendfib(c, 0, kVmResetBus, &payload, sizeof payload, true);
        return ORV_STATUS{ORV_STS_OK};
    });
}

ORV_STATUS OrvResetScsiBusByIndex(ORV_HANDLE handle, uint32_t index, uint32_t bus) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT&) {
        ORV_HANDLE h = 0;
        ORV_STATUS st = OrvGetHandleByIndex(handle, index, &h);
        return st != ORV_STS_OK ? st : OrvResetScsiBus(h, bus);
    });
}

ORV_STATUS OrvDriveLetter(ORV_HANDLE handle, int32_t operation, uint32_t, uint32_t) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) {
        if (operation == kDriveLetterQueryA || operation == kDriveLetterQueryB)
            return ORV_STATUS{ORV_STS_NOT_ON_THIS_OS};
        if (operation == kDriveLetterAssign) {
            if (!accessIn(c, {ORV_ACC_READ_WRITE, ORV_ACC_LL_READ_WRITE, ORV_ACC_UTILITY,
                              ORV_ACC_SNAPSHOT, ORV_ACC_LL_SNAPSHOT}))
                return ORV_STATUS{ORV_STS_NOT_OPEN_READ_WRITE};
            if (OrvGetHostOsId() == kHostOsWithoutDriveLetterChange)
                return ORV_STATUS{ORV_STS_DRIVE_LETTERS_OS};
            return ORV_STATUS{ORV_STS_NOT_ON_THIS_OS};
        }
        if (!accessIn(c, {ORV_ACC_READ_WRITE, ORV_ACC_LL_READ_WRITE, ORV_ACC_UTILITY}))
            return ORV_STATUS{ORV_STS_NOT_OPEN_READ_WRITE};
        return ORV_STATUS{ORV_STS_NOT_ON_THIS_OS};
    });
}

ORV_STATUS OrvDriveLetterForAdapterId(ORV_HANDLE handle, uint32_t adapterId, int32_t operation,
                                      uint32_t first, uint32_t second) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT&) {
        ORV_HANDLE h = 0;
        ORV_STATUS st = OrvGetHandleForAdapterId(handle, adapterId, &h);
        return st != ORV_STS_OK ? st : OrvDriveLetter(h, operation, first, second);
    });
}

ORV_STATUS OrvDriveLetterByIndex(ORV_HANDLE handle, uint32_t index, int32_t operation,
                                 uint32_t first, uint32_t second) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) {
        uint32_t adapterId = 0;
        ORV_STATUS st = OrvGetAdapterIdByIndex(handle, index, &adapterId);
        if (st != ORV_STS_OK) return st;
        if (c.kind == kContextRemote &&
            (c.generalInformation.featureFlags & kFeatureRemoteDriveLetters) != 0)
            return RemoteStub();
        return OrvDriveLetterForAdapterId(handle, adapterId, operation, first, second);
    });
}

ORV_STATUS OrvGetDriveLetterUsage(ORV_HANDLE handle, void*) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr,
                    [&](ORVAPI_CONTEXT&) { return ORV_STATUS{ORV_STS_NOT_ON_THIS_OS}; });
}

ORV_STATUS OrvGetDriveLetterUsageByIndex(ORV_HANDLE handle, uint32_t index, void* usage) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT&) {
        ORV_HANDLE h = 0;
        ORV_STATUS st = OrvGetHandleByIndex(handle, index, &h);
        return st != ORV_STS_OK ? st : OrvGetDriveLetterUsage(h, usage);
    });
}

}  // namespace ubo
