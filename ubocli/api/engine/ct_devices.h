// The container commands that address one drive or the adapter's table of
// drives: the drive's write-cache policy, a device action, the 384-byte
// software sector the library keeps on each drive (with its spare flag), the
// alarm settings, and the physical-device (PPI) table that each context
// caches.
// They are container commands, and so stand in engine/; the device and
// failover routines of devices/ call them too.
#pragma once

#include <cstdint>
#include <vector>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/mutex.h"

namespace ubo {

enum CtDeviceCommand : uint32_t {
    CT_GET_PPI_INFO = 194,
    CT_GET_PPI_TABLE = 195,
    CT_SET_DEVICE_CACHE_POLICY = 203,
    CT_GET_DEVICE_CACHE_POLICY = 204,
    CT_DEVICE_COMMAND_207 = 207,
    CT_READ_SW_SECTOR = 208,
    CT_WRITE_SW_SECTOR = 209,
};
constexpr uint32_t kCtReplyDeviceOk = 218, kCtReplyNoDevice = 219, kCtReplyUnsupported = 226;
constexpr uint32_t kSupplementCachePolicy = 4, kSupplementSwSector = 8;
constexpr uint32_t kPpiHeaderWords = 6, kPpiAgeWord = 1, kPpiCountWord = 4;
// More entries than this cannot be a real table (and would size the
// transfer wrongly).
constexpr uint32_t kPpiMaxEntries = 4096;

// The per-drive software sector (384 bytes).
struct ORV_SW_SECTOR {
    char signature[12];
    uint32_t format1;
    uint32_t format2;
    uint32_t spare;
    uint8_t reserved[360];
};
static_assert(sizeof(ORV_SW_SECTOR) == 384, "software sector");

// One PPI entry as the adapter delivers it (12 bytes).
struct PpiEntry {
    uint32_t word0;
    uint32_t uid;
    uint16_t cookie;  // 0xFFFF: no drive
    uint8_t group;    // entries of the group this one opens
    uint8_t flags;    // bit 7: known but not reachable; bits 0-3 the kind
};
static_assert(sizeof(PpiEntry) == 12, "PPI entry");
constexpr uint8_t kPpiUnreachable = 0x80;

// The context's copy of the PPI table.
class CPpiTable {
  public:
    CPpiTable() : mutex_(faos_CreateMutex(nullptr)) {}
    ~CPpiTable() { faos_DestroyMutex(mutex_); }
    CPpiTable(const CPpiTable&) = delete;
    CPpiTable& operator=(const CPpiTable&) = delete;
    CMutexHandle* mutex() { return mutex_; }

    uint32_t header[kPpiHeaderWords] = {};
    std::vector<PpiEntry> entries;
    bool valid = false;

  private:
    CMutexHandle* mutex_;
};

void CT_SetDeviceCachePolicy(ORVAPI_CONTEXT& context, uint32_t cookie, uint32_t policy);
uint32_t CT_GetDeviceCachePolicy(ORVAPI_CONTEXT& context, uint32_t cookie);
void CT_SendDeviceCommand207(ORVAPI_CONTEXT& context, uint32_t cookie);
void CT_ReadSwSector(ORVAPI_CONTEXT& context, uint32_t cookie, ORV_SW_SECTOR* sector);
void CT_WriteSwSector(ORVAPI_CONTEXT& context, uint32_t cookie, const ORV_SW_SECTOR* sector);

void InitSwSector(ORV_SW_SECTOR* sector);
bool IsSwSectorSignatureValid(const ORV_SW_SECTOR* sector);
void SetSwSectorSpareFlag(ORV_SW_SECTOR* sector);
void ClearSwSectorSpareFlag(ORV_SW_SECTOR* sector);
uint32_t GetSwSectorSpareFlag(const ORV_SW_SECTOR* sector);
void CT_SetSwSectorSpareFlag(ORVAPI_CONTEXT& context, uint32_t cookie);
void CT_ClearSwSectorSpareFlag(ORVAPI_CONTEXT& context, uint32_t cookie);
uint32_t CT_GetSwSectorSpareFlag(ORVAPI_CONTEXT& context, uint32_t cookie);

// `code` 191 or 192 with the 8-byte alarm record.
void CT_AlarmCommand(ORVAPI_CONTEXT& context, uint32_t code, const void* record8);

// The six header words into `header` when the adapter answers 218.
void CT_GetPpiInfo(ORVAPI_CONTEXT& context, uint32_t* header);
// CT_RefreshPpiTable and the missing-disk scan: device_services.h.

}  // namespace ubo
