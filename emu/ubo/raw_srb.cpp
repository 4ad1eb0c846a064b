// ORVCTL_SEND_RAW_SRB: a SCSI command block for a drive behind the adapter,
// executed against the adapter's "disks" and answered in the 52-byte reply
// right behind the request.
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "emu/ubo/core.h"
#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

namespace srb {
// Request offsets, read only after rawSrb accepts a size of 56 or 64; a CDB of up to 16 bytes from
// byte 36 ends at 52, where the scatter-gather count begins.
constexpr size_t kChannel = 4, kId = 8, kLun = 12, kFlags = 20, kCdbLength = 32, kCdb = 36,
                 kSgCount = 52, kSgLength = 60;
constexpr uint32_t kDataIn = 0x40, kDataOut = 0x80;
}  // namespace srb
namespace rawReply {
// Reply offsets: the 30-byte sense area from byte 20 ends at 50, inside the 52-byte reply, so the
// 24 sense bytes of a check condition fit.
constexpr size_t kStatus = 0, kSrbStatus = 4, kScsiStatus = 8, kTransferred = 12, kSenseLength = 16,
                 kSense = 20, kSenseBytes = 30, kBytes = 52;
}  // namespace rawReply

// Request-block statuses.
constexpr uint32_t kSrbSuccess = 0x01, kRawSrbError = 0x04, kSrbSelectionTimeout = 0x0A,
                   kRawSrbSenseValid = 0x80;
constexpr uint32_t kRawCheckCondition = 2;
// Fixed-format sense data with 16 additional bytes.
constexpr size_t kRawSenseBytes = 24;
constexpr uint8_t kRawIllegalRequest = 5, kInvalidOpcode = 0x20;

constexpr uint8_t kTestUnitReady = 0x00, kInquiry = 0x12, kReadCapacity = 0x25, kRead10 = 0x28,
                  kWrite10 = 0x2A;

// Searches "disks" before "scsi_devices" and takes the first match; a list that is absent or no
// array is passed over, and a missing bus, target or lun counts as 0.
const Json* findDiskNode(const Json& adapter, uint32_t bus, uint32_t target, uint32_t lun) {
    for (const char* list : {"disks", "scsi_devices"}) {
        auto disks = adapter.find(list);
        if (disks == adapter.end() || !disks->is_array()) continue;
        for (const Json& d : *disks) {
            auto n = [&](const char* k) { return emucommon::numberOr(d, k, 0); };
            if (static_cast<uint32_t>(n("bus")) == bus &&
                static_cast<uint32_t>(n("target")) == target &&
                static_cast<uint32_t>(n("lun")) == lun)
                return &d;
        }
    }
    return nullptr;
}

// Writes fixed-format sense with the key in byte 2, the additional code in byte 12 and an
// additional length of 24 - 8 = 16 in byte 7, then reports 24 sense bytes.
void rawCheckConditionSense(uint8_t* rep, uint8_t key, uint8_t asc) {
    wr32(rep + rawReply::kSrbStatus, kRawSrbError | kRawSrbSenseValid);
    wr32(rep + rawReply::kScsiStatus, kRawCheckCondition);
    uint8_t* s = rep + rawReply::kSense;
    s[0] = 0x70;
    s[2] = key;
    s[7] = kRawSenseBytes - 8;
    s[12] = asc;
    wr32(rep + rawReply::kSenseLength, kRawSenseBytes);
}

// Space-pads n bytes and cuts longer text, so "DISK" in 16 bytes becomes DISK and 12 spaces.
void putRawText(uint8_t* p, const std::string& t, size_t n) {
    std::memset(p, ' ', n);
    std::memcpy(p, t.data(), std::min(t.size(), n));
}

// A number of a description, or `def` when it is absent or no 32-bit word.
uint32_t srbField(const Json& v, uint32_t def) {
    int64_t n = 0;
    return emucommon::wholeNumber(v, n) && n >= 0 && n <= UINT32_MAX ? static_cast<uint32_t>(n)
                                                                     : def;
}
uint32_t srbField(const Json& d, const char* key, uint32_t def) {
    auto v = d.find(key);
    return v != d.end() ? srbField(*v, def) : def;
}

// Most significant byte first: 2097151 becomes 00 1F FF FF.
void putBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// An "srb" fault aimed at the command's operation code (`code`) answers with
// the request-block status, SCSI status and sense bytes it gives, after the
// command has been carried out.
void applySrbFault(Request& r, uint8_t opcode, uint8_t* rep) {
    emucommon::FaultSpent spent;
    std::optional<Json> fault = r.sc.takeFault(r.adapter, {"srb"}, {opcode}, spent);
    Core::get().spent(spent);
    // Without a matching fault the reply stays as carried out; with one, only the fields it names
    // are overwritten.
    if (!fault) return;
    if (fault->contains("srb_status"))
        wr32(rep + rawReply::kSrbStatus, srbField(*fault, "srb_status", 0));
    if (fault->contains("scsi_status"))
        wr32(rep + rawReply::kScsiStatus, srbField(*fault, "scsi_status", 0));
    if (auto sense = fault->find("sense"); sense != fault->end() && sense->is_array()) {
        // Cleared first, so a short array leaves zeros after it; entries past 30 are dropped, and
        // a given sense_length replaces the array's size.
        std::memset(rep + rawReply::kSense, 0, rawReply::kSenseBytes);
        for (size_t i = 0; i < sense->size() && i < rawReply::kSenseBytes; ++i)
            rep[rawReply::kSense + i] = static_cast<uint8_t>(srbField((*sense)[i], 0));
        wr32(rep + rawReply::kSenseLength,
             srbField(*fault, "sense_length", static_cast<uint32_t>(sense->size())));
    } else if (fault->contains("sense_length")) {
        wr32(rep + rawReply::kSenseLength, srbField(*fault, "sense_length", 0));
    }
}

int carryOut(Request& r, uint32_t count) {
    uint8_t* q = r.record;
    // The reply starts right after the request, at byte 56 or 64, and is zeroed so every unset
    // field reads 0.
    uint8_t* rep = q + count;
    std::memset(rep, 0, rawReply::kBytes);
    uint32_t cdbLength = rd32(q + srb::kCdbLength);
    // A CDB outside 1..16 bytes fails the call itself instead of answering in the reply.
    if (cdbLength == 0 || cdbLength > 16) return (errno = EINVAL, -1);
    const uint8_t* cdb = q + srb::kCdb;
    // The transfer length is the word at byte 60, taken only when the count at byte 52 is nonzero.
    uint32_t length = rd32(q + srb::kSgCount) ? rd32(q + srb::kSgLength) : 0;
    uint32_t flags = rd32(q + srb::kFlags);

    const Json* disk = findDiskNode(r.sc.adapterDoc(r.adapter), rd32(q + srb::kChannel),
                                    rd32(q + srb::kId), rd32(q + srb::kLun));
    // No drive at this address answers as a selection timeout, yet the call itself succeeds.
    if (disk == nullptr) {
        wr32(rep + rawReply::kSrbStatus, kSrbSelectionTimeout);
        return 0;
    }
    // A drive the firmware cannot reach answers with the firmware's status.
    if (auto fw = static_cast<uint32_t>(emucommon::numberOr(*disk, "firmware_status", 0));
        fw != 0) {
        // The request-block status stays 0 here, since this return comes before it is set to
        // success.
        wr32(rep + rawReply::kStatus, fw);
        return 0;
    }
    wr32(rep + rawReply::kSrbStatus, kSrbSuccess);
    uint32_t moved = 0;
    // not_ready fails only TEST UNIT READY, with key and code from its first two entries; an entry
    // that reads as no number gives 0.
    if (auto nr = disk->find("not_ready"); nr != disk->end() && cdb[0] == kTestUnitReady) {
        // Two bytes, as the load checked them (numbers or texts).
        int64_t key = 0, asc = 0;
        emucommon::wholeNumber((*nr)[0], key);
        emucommon::wholeNumber((*nr)[1], asc);
        rawCheckConditionSense(rep, static_cast<uint8_t>(key), static_cast<uint8_t>(asc));
        return 0;
    }
    switch (cdb[0]) {
        case kTestUnitReady:
            break;
        case kInquiry:
            if ((flags & srb::kDataIn) && r.data) {
                uint8_t inq[36] = {};
                // INQUIRY data is 36 bytes, so the additional length is 36 - 5 = 31; the copy is
                // cut to the caller's length.
                inq[4] = 31;
                putRawText(inq + 8, disk->value("vendor", "QAZ"), 8);
                putRawText(inq + 16, disk->value("model", "DISK"), 16);
                putRawText(inq + 32, disk->value("revision", "1.0"), 4);
                moved = std::min<uint32_t>(length, sizeof inq);
                std::memcpy(r.data, inq, moved);
            }
            break;
        case kReadCapacity:
            if ((flags & srb::kDataIn) && r.data && length >= 8) {
                // The last block address is one below the count: the default 2097152 blocks
                // reports 2097151, and block size defaults to 512.
                auto blocks =
                    static_cast<uint32_t>(emucommon::numberOr(*disk, "capacity", 2097152));
                putBe32(r.data, blocks - 1);
                putBe32(r.data + 4, srbField(*disk, "block_size", 512));
                moved = 8;
            }
            break;
        case kRead10:
            if ((flags & srb::kDataIn) && r.data) {
                std::memset(r.data, 0, length);
                moved = length;
            }
            break;
        case kWrite10:
            // Writes keep nothing and only report the length as moved when the direction is out.
            moved = (flags & srb::kDataOut) ? length : 0;
            break;
        default:
            // diagnosticSrb gets the first chance; an opcode it declines ends as an illegal
            // request with the transferred count left at 0.
            if (diagnosticSrb(*disk, cdb, r.data, length, rep, moved)) break;
            rawCheckConditionSense(rep, kRawIllegalRequest, kInvalidOpcode);
            return 0;
    }
    wr32(rep + rawReply::kTransferred, moved);
    return 0;
}

}  // namespace

int rawSrb(Request& r) {
    uint32_t count = static_cast<uint32_t>(r.size);
    // Faults run only after a successful carry-out and are keyed on the CDB's first byte, the
    // opcode.
    if (count != 56 && count != 64) return (errno = EINVAL, -1);
    int rc = carryOut(r, count);
    if (rc == 0) applySrbFault(r, r.record[srb::kCdb], r.record + count);
    return rc;
}

}  // namespace uboemu
