/*
 * Finds named boot parameters in the controller's common and platform tables and keeps value
 * overrides in NVRAM slots. It also carries the serial-number, debugger-break, host-OS and
 * adapter-word entry points. FindBootParameter scans both tables by name through named().
 * SetBootParameter and GetBootParameter then scan the NVRAM slots, each 8 bytes holding a
 * parameter index (0xFF when free) and a value, and ClearBootParameters frees every slot. The Orv
 * entry points run inside ApiFrame, which supplies the adapter context; operations that change the
 * controller also check read-write access themselves.
 */
#include "ubocli/api/maintenance/controller_parameters.h"

#include <algorithm>
#include <cstring>

#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/engine/ct_adapter.h"

namespace ubo {

namespace {

// Platform parameter j is addressed as 0x80 | j and common parameter j as plain j, so one index
// byte can name either table.
constexpr uint32_t kPlatformIndex = 0x80;
// An index byte of 0xFF marks a slot that holds no override; ClearBootParameters writes it into
// every slot.
constexpr uint8_t kFreeSlot = 0xFF;
constexpr size_t kRecordBytes = 100;  // the name fills the parameter record
constexpr size_t kSlotBytes = 8;      // index byte, 3 bytes kept, u32 value at 4
constexpr uint32_t kSetSerial = 1, kResetSerial = 2, kBreakNow = 3;

bool readWrite(const ORVAPI_CONTEXT& c) {
    return c.accessType == ORV_ACC_READ_WRITE || c.accessType == ORV_ACC_LL_READ_WRITE ||
           c.accessType == ORV_ACC_UTILITY;
}

// Whether parameter `index` is called `name`. The record holds the name; one
// without its terminator is compared over the record and no further.
bool named(ORVAPI_CONTEXT& c, uint32_t index, const char* name, uint32_t* id) {
    // The extra zero byte terminates a name that fills all 100 bytes of the record.
    char record[kRecordBytes + 1] = {};
    uint32_t word = 0;
    *id = CT_GetParam(c, index, &word, record);
    // strncmp compares at most 100 bytes. The length test stops a 101-character name whose first
    // 100 characters match from counting as equal.
    return std::strncmp(record, name, kRecordBytes) == 0 && std::strlen(name) <= kRecordBytes;
}

// One NVRAM slot. set rewrites only the index byte and the value, so bytes 1–3 keep what readSlot
// read.
struct Slot {
    uint8_t bytes[kSlotBytes];
    uint8_t index() const { return bytes[0]; }
    uint32_t value() const {
        uint32_t v;
        std::memcpy(&v, bytes + 4, 4);
        return v;
    }
    void set(uint8_t index, uint32_t value) {
        bytes[0] = index;
        std::memcpy(bytes + 4, &value, 4);
    }
};

Slot readSlot(ORVAPI_CONTEXT& c, uint32_t n) {
    Slot s{};
    CT_GetNvParam(c, n, s.bytes);
    return s;
}

}  // namespace

bool FindBootParameter(ORVAPI_CONTEXT& c, const char* name, uint32_t* value, uint32_t* index) {
    uint32_t tables[2][2] = {{0, CT_CommonParamSize(c)}, {kPlatformIndex, CT_PlatformParamSize(c)}};
    for (const auto& t : tables) {
        // Stopping j below 0x80 keeps common indices out of the platform range and platform
        // indices within one byte.
        for (uint32_t j = 0; j < t[1] && j < kPlatformIndex; ++j) {
            uint32_t id = 0;
            if (!named(c, t[0] | j, name, &id)) continue;
            uint32_t current = 0;
            // The value comes from CT_GetValue on the id that CT_GetParam returned, not from the
            // parameter record.
            CT_GetValue(c, id, &current);
            *value = current;
            *index = t[0] | j;
            return true;
        }
    }
    return false;
}

ORV_STATUS SetBootParameter(ORVAPI_CONTEXT& c, const char* name, uint32_t value) {
    uint32_t current = 0, index = 0;
    if (!FindBootParameter(c, name, &current, &index)) return ORV_STS_NO_BOOT_PARAMETER;
    uint32_t slots = CT_NvParamSize(c);
    for (uint32_t n = 0; n < slots; ++n) {
        Slot s = readSlot(c, n);
        // The first slot, in slot order, that is free or already holds this index receives the
        // override. If no slot qualifies, the scan ends with 313.
        if (s.index() != kFreeSlot && s.index() != index) continue;
        s.set(uint8_t(index), value);
        CT_SetNvParam(c, n, s.bytes);
        return ORV_STS_OK;
    }
    return ORV_STS_NO_NVRAM_SLOT;
}

ORV_STATUS GetBootParameter(ORVAPI_CONTEXT& c, const char* name, uint32_t* value) {
    uint32_t index = 0;
    *value = 0;
    // FindBootParameter first stores the table value in value; a matching slot below replaces it.
    if (!FindBootParameter(c, name, value, &index)) return ORV_STS_NO_BOOT_PARAMETER;
    uint32_t slots = CT_NvParamSize(c);
    for (uint32_t n = 0; n < slots; ++n) {
        Slot s = readSlot(c, n);
        uint32_t id = 0;
        // Slots are matched by looking up the name of the stored index, and the first match wins.
        if (s.index() == kFreeSlot || !named(c, s.index(), name, &id)) continue;
        *value = s.value();
        break;
    }
    // Succeeds whether or not a slot held an override.
    return ORV_STS_OK;
}

ORV_STATUS ClearBootParameters(ORVAPI_CONTEXT& c) {
    uint32_t slots = CT_NvParamSize(c);
    for (uint32_t n = 0; n < slots; ++n) {
        Slot s = readSlot(c, n);
        s.set(kFreeSlot, 0);
        CT_SetNvParam(c, n, s.bytes);
    }
    return ORV_STS_OK;
}

ORV_STATUS OrvBootParameter(ORV_HANDLE handle, uint32_t operation, const char* name,
                            uint32_t* value) {
    // Every operation passes the ReadOnly gate. Set, the reserved operation and clear then require
    // read-write access through readWrite.
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) {
        switch (operation) {
            case kBootParameterSet:
                if (!readWrite(c)) return ORV_STS_NOT_OPEN_READ_WRITE;
                return SetBootParameter(c, name, *value);
            case kBootParameterShow:
                return GetBootParameter(c, name, value);
            case kBootParameterReserved:
                if (!readWrite(c)) return ORV_STS_NOT_OPEN_READ_WRITE;
                return ORV_STS_NOT_IMPLEMENTED;
            case kBootParameterUnused:
                return ORV_STS_NOT_IMPLEMENTED;
            case kBootParameterClearAll:
                // Clearing every override changes the controller as much as
                // setting one: it needs the same access.
                if (!readWrite(c)) return ORV_STS_NOT_OPEN_READ_WRITE;
                return ClearBootParameters(c);
            default:
                return ORV_STS_BAD_OPERATION;
        }
    });
}

ORV_STATUS OrvSerialNumber(ORV_HANDLE handle, uint32_t operation, uint32_t* word0,
                           uint32_t* word1) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) {
        // The two words travel as 8 bytes. Whatever the controller call leaves in them is copied
        // back, even when it fails or throws.
        uint8_t serial[8];
        std::memcpy(serial, word0, 4);
        std::memcpy(serial + 4, word1, 4);
        ORV_STATUS st = ORV_STS_NOT_IMPLEMENTED;
        try {
            // Operations other than 1 and 2 keep the not-implemented status. A status thrown by
            // either call is caught and returned.
            if (operation == kSetSerial) st = CT_SetSerialNumber(c, serial);
            if (operation == kResetSerial) st = CT_ResetSerialNumber(c, serial);
        } catch (ORV_STATUS thrown) {
            st = thrown;
        }
        std::memcpy(word0, serial, 4);
        std::memcpy(word1, serial + 4, 4);
        return st;
    });
}

ORV_STATUS OrvTakeABreakPoint(ORV_HANDLE handle, uint32_t operation) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) {
        // A context that stands for a partner's view leaves its controller be.
        if (c.isPartner == 1) return ORV_STS_OK;
        if (operation == kBreakNow) return SendTakeABreakPt(c);
        // Operation 0 clears panic-on-break; any nonzero operation other than 3 sets it.
        return CT_PanicOnTakeABreak(c, operation != 0);
    });
}

uint32_t OrvGetHostOsId() {
    ORV_GENERAL_INFO local{};
    // Asks with handle 0 and does not check the returned status.
    OrvGetGeneralInformation(0, &local);
    return local.remoteOsType != 0 ? local.remoteOsType : local.osType;
}

ORV_STATUS OrvExposeExtendedContainer(ORV_HANDLE handle, uint32_t container) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT&) {
        (void)container;
        // The container number is not passed on; the call takes no argument.
        faos_ExposeExtendedContainer();
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvStoreAdapterWords(ORV_HANDLE handle, const uint32_t words[3]) {
    // The partners' lists name this adapter again: only the first call
    // passes the words on, so two partners do not call each other for ever.
    static thread_local bool passing = false;
    // The list is copied out inside the frame, so the recursive calls below run after this
    // adapter's frame has ended.
    OrvAdapterListEntry others[kAdapterListMax];
    uint32_t count = 0;
    ORV_STATUS st = ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) {
        std::copy(words, words + 3, c.settings);
        count = std::min<uint32_t>(c.adapterListCount, kAdapterListMax);
        std::copy(c.adapterList, c.adapterList + count, others);
        return ORV_STS_OK;
    });
    // passing is per thread, so nested calls store their words but do not fan out again. For
    // example, if A's list names B and B's names A, a call on A stores in A, then the call on B
    // stores in B and returns.
    if (st != ORV_STS_OK || passing) return st;
    passing = true;
    // Skips entry 0, null handles and this handle, and stops at the first failure.
    for (uint32_t i = 1; i < count && st == ORV_STS_OK; ++i)
        if (others[i].handle != 0 && others[i].handle != handle)
            st = OrvStoreAdapterWords(others[i].handle, words);
    // Reset so that the next top-level call fans out again.
    passing = false;
    return st;
}

}  // namespace ubo
