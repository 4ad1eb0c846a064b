// Packets, the parameter exchange, the descriptor read and the
// single-command senders of the older controllers.
#include "vk_cli/access/tarsis/tarsis_packet.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/facade.h"
#include "vk_cli/access/os/read_cache.h"
#include "vk_cli/access/tarsis/tarsis_unit.h"

namespace vk {

namespace {

constexpr uint32_t kParamHeader = 4;  // table, id, size before the value
constexpr uint16_t kParamCount = 1;
constexpr uint16_t kCountDiagLog = 2;
constexpr uint16_t kCountDownload = 8;

int32_t exchangeParam(ApiHandle controller, uint8_t opcode, uint16_t table, uint8_t id,
                      uint32_t size, void* value, uint8_t unit) {
    uint32_t length = size + kParamHeader;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(length));
    if (!block) return err_api(kApiNoMemory);
    int fd;
    if (os_open_controller(controllerOf(controller), &fd) != 0) {
        std::free(block);
        return -1;
    }
    std::memset(block, 0, length);
    put16(block, table);
    block[2] = id;
    block[3] = uint8_t(size);
    if (opcode == kTarsisOpSetParam) std::memcpy(block + kParamHeader, value, size);
    TarsisCommandPacket p = tarsis_packet(opcode, kTarsisSizeData);
    p.unit = unit;
    tarsis_set_count(p, kParamCount);
    int32_t rc = os_send_tarsis_command(&fd, tarsis_bytes(p), block, length, kTarsisRequestCommand);
    if (rc == 0 && opcode == kTarsisOpGetParam) std::memcpy(value, block + kParamHeader, size);
    std::free(block);
    os_close_controller(fd);  // its failure does not change the result
    return rc == 0 ? 0 : -1;
}

// The tables that describe the configuration and whose reads have no side
// effect (of the controller table only the port count is read); their replies are kept for the
// command.
bool keptTable(uint16_t t) {
    constexpr uint16_t kDriveTables = 128, kUnitTables = 32;
    return t == kTarsisTableDrives || t == kTarsisTableUnits || t == kTarsisTableIdentity ||
           t == kTarsisTableController ||
           (t >= kTarsisTableDrive && t < kTarsisTableDrive + kDriveTables) ||
           (t >= kTarsisTableUnit && t < kTarsisTableUnit + kUnitTables);
}

// The record a handle of depth 2 or 3 names inside a descriptor, bounded by
// the member counts and the length the controller gave.
int32_t findRecord(ApiHandle unit, TarsisDescriptor* d) {
    uint8_t depth = unit.depth();
    const uint8_t* b = d->bytes;
    uint8_t config = b[1];
    uint8_t count = b[0];
    uint32_t n = unit.b[5];
    if (depth == 1) {
        d->offset = 0;
        d->size = kTarsisDescriptorMax;
        return 0;
    }
    uint32_t offset = 0, size = kTarsisRecordSize;
    switch (config) {
        case kTarsisRaid0:
        case kTarsisRaid1:
        case kTarsisMirror:
        case kTarsisRaid5:
            if (depth != 2 || n >= count) return err_api(kApiUnitDescriptor);
            offset = kTarsisRecordSize + kTarsisRecordSize * n;
            break;
        case kTarsisRaid10: {
            if ((depth != 2 && depth != 3) || n >= count) return err_api(kApiUnitDescriptor);
            offset = kTarsisMirrorBase + kTarsisMirrorSize * n;
            size = kTarsisMirrorSize;
            if (depth == 3) {
                uint32_t m = unit.b[6];
                if (offset + kTarsisRecordSize > d->length || m >= b[offset])
                    return err_api(kApiUnitDescriptor);
                offset += kTarsisRecordSize + kTarsisRecordSize * m;
                size = kTarsisRecordSize;
            }
            break;
        }
        default:
            return err_api(kApiUnitDescriptor);
    }
    if (offset + size > d->length) return err_api(kApiUnitDescriptor);
    d->offset = offset;
    d->size = size;
    return 0;
}

// A descriptor read that failed after the unit's status said it was there:
// another process may have deleted the unit in between. When its status now
// reads 0 the unit is gone, as though it had not been there at the first
// look; otherwise the read's own error stands.
// The status bytes are asked of the controller itself, past any kept reply
// (which still shows the unit), and kept in its place.
int32_t unitGoneOr(ApiHandle whole) {
    const ApiErrorRecord failure = err_record();
    ReadOnlyScope reading;
    const ApiHandle ctl = controllerOf(whole);
    uint8_t bytes[kTarsisStatusBytes] = {};
    if (exchangeParam(ctl, kTarsisOpGetParam, kTarsisTableUnits, kTarsisIdStatusBytes, sizeof bytes,
                      bytes, 0) == 0) {
        read_cache_store(ctl.controller(), kTarsisTableUnits, kTarsisIdStatusBytes, sizeof bytes,
                         bytes);
        if (whole.unitNumber() < kTarsisUnits && bytes[whole.unitNumber()] == 0)
            return err_api(kApiBadUnitId);
    }
    err_restore(failure);
    return -1;
}

}  // namespace

TarsisCommandPacket tarsis_packet(uint8_t opcode, uint8_t size) {
    TarsisCommandPacket p;
    std::memset(&p, 0, sizeof p);
    p.opcode = opcode;
    p.size = size;
    return p;
}

int32_t tarsis_send(ApiHandle controller, TarsisCommandPacket& packet, void* data, uint32_t length,
                    uint8_t request) {
    int fd;
    if (os_open_controller(controllerOf(controller), &fd) != 0) return -1;
    int32_t rc = os_send_tarsis_command(&fd, tarsis_bytes(packet), data, length, request);
    os_close_controller(fd);
    return rc == 0 ? 0 : -1;
}

int32_t tarsis_get_param(ApiHandle controller, uint16_t table, uint8_t id, uint32_t size, void* out,
                         uint8_t unit) {
    ReadOnlyScope reading;
    uint8_t ctl = controllerOf(controller).controller();
    bool kept = unit == 0 && keptTable(table);
    if (kept && read_cache_find(ctl, table, id, size, out)) return 0;
    int32_t rc = exchangeParam(controller, kTarsisOpGetParam, table, id, size, out, unit);
    if (rc == 0 && kept) read_cache_store(ctl, table, id, size, out);
    return rc;
}

int32_t tarsis_set_param(ApiHandle controller, uint16_t table, uint8_t id, uint32_t size,
                         const void* value, uint8_t unit) {
    return exchangeParam(controller, kTarsisOpSetParam, table, id, size, const_cast<void*>(value),
                         unit);
}

int32_t tarsis_load_descriptor(ApiHandle unit, TarsisDescriptor* d) {
    std::memset(d->bytes, 0, sizeof d->bytes);
    d->length = d->offset = d->size = 0;
    ApiHandle ctl = controllerOf(unit);
    uint8_t number = unit.unitNumber();
    ApiHandle whole = unit;
    whole.b[3] = 1;
    uint8_t status = 0;
    if (tarsis_get_unit_status(whole, &status) != 0) return -1;
    if (status == 0) return err_api(kApiBadUnitId);
    uint8_t lengthBytes[2] = {};
    uint16_t table = uint16_t(kTarsisTableUnit + number);
    if (tarsis_get_param(ctl, table, kTarsisIdDescriptorLength, 2, lengthBytes) != 0)
        return unitGoneOr(whole);
    // The controller stores the length plus 3; anything below 3 cannot be a
    // descriptor and would otherwise wrap to a huge read.
    uint32_t stored = get16(lengthBytes);
    if (stored < 3 || stored - 3 > kTarsisDescriptorMax) {
        err_api(kApiUnitDescriptor);
        return unitGoneOr(whole);
    }
    d->length = stored - 3;
    if (tarsis_get_param(ctl, table, kTarsisIdDescriptor, d->length, d->bytes) != 0)
        return unitGoneOr(whole);
    return findRecord(unit, d);
}

int32_t tarsis_read_unit_descriptor(ApiHandle unit, uint8_t out[512]) {
    TarsisDescriptor d;
    if (tarsis_load_descriptor(unit, &d) != 0) return -1;
    std::memset(out, 0, kTarsisDescriptorMax);
    std::memcpy(out, d.record(), d.size);
    return 0;
}

int32_t tarsis_remove_port(ApiHandle controller, uint8_t port) {
    TarsisCommandPacket p = tarsis_packet(kTarsisOpRemovePort, kTarsisSizePlain);
    p.arg7 = port;
    return tarsis_send(controller, p, nullptr, 0);
}

int32_t tarsis_replace_unit_member(ApiHandle controller, uint8_t unit, uint8_t position,
                                   uint8_t replacement_unit) {
    TarsisCommandPacket p = tarsis_packet(kTarsisOpReplaceMember, kTarsisSizePlain);
    p.unit = unit;
    p.arg6 = replacement_unit;
    p.arg7 = position;
    return tarsis_send(controller, p, nullptr, 0);
}

int32_t tarsis_unit_task(ApiHandle controller, uint8_t unit, uint8_t task, uint8_t mode,
                         uint8_t subunit) {
    TarsisCommandPacket p = tarsis_packet(kTarsisOpUnitTask, kTarsisSizePlain);
    p.unit = unit;
    p.arg6 = uint8_t((mode & 3) << 6 | (task & 0x3F));
    p.arg7 = subunit;
    return tarsis_send(controller, p, nullptr, 0);
}

int32_t tarsis_scan_port(ApiHandle port) {
    ApiHandle ctl = controllerOf(port);
    uint8_t count = 0;
    if (tarsis_get_param(ctl, kTarsisTableController, kTarsisIdPortCount, 1, &count) != 0)
        return -1;
    // The port count is the firmware's word; the scan bitmap holds 32 ports,
    // and a port past it can be named by no bit.
    if (port.port() >= count || port.port() >= kTarsisScanBitmapPorts)
        return err_api(kApiScanBadPort);
    TarsisCommandPacket p = tarsis_packet(kTarsisOpScanPort, kTarsisSizeArgument);
    put32(p.rest, 1u << port.port());
    return tarsis_send(ctl, p, nullptr, 0);
}

int32_t tarsis_send_remove_unit(ApiHandle unit, uint8_t mode) {
    TarsisCommandPacket p = tarsis_packet(kTarsisOpRemoveUnit, kTarsisSizePlain);
    p.unit = unit.unitNumber();
    p.arg7 = mode;
    return tarsis_send(unit, p, nullptr, 0);
}

int32_t tarsis_send_create_unit(ApiHandle controller, uint32_t data_length,
                                const uint8_t* descriptor, uint16_t descriptor_length,
                                ApiHandle* unit) {
    TarsisCommandPacket p = tarsis_packet(kTarsisOpCreateUnit, kTarsisSizeData);
    tarsis_set_count(p, descriptor_length);
    uint8_t data[kTarsisDescriptorMax] = {};
    std::memcpy(data, descriptor, data_length);
    if (tarsis_send(controller, p, data, data_length) != 0) return -1;
    return api_make_unit_handle(controller.controller(), 0xFF, p.unit, 0xFF, 0xFF, unit);
}

int32_t tarsis_import_drives(ApiHandle controller, uint32_t port_bitmap) {
    TarsisCommandPacket p = tarsis_packet(kTarsisOpImportDrives, kTarsisSizeArgument);
    put32(p.rest, port_bitmap);
    return tarsis_send(controller, p, nullptr, 0);
}

int32_t tarsis_read_diag_log(ApiHandle controller, char* buffer) {
    TarsisCommandPacket p = tarsis_packet(kTarsisOpDiagLog, kTarsisSizeData);
    tarsis_set_count(p, kCountDiagLog);
    return tarsis_send(controller, p, buffer, kTarsisDiagLogSize);
}

int32_t tarsis_download_image(ApiHandle controller, const void* image, uint32_t size) {
    // The transport hands the data buffer back after the command; the
    // caller's image stays untouched.
    std::vector<uint8_t> copy;
    try {
        copy.assign(static_cast<const uint8_t*>(image), static_cast<const uint8_t*>(image) + size);
    } catch (const std::bad_alloc&) {
        return err_api(kApiNoMemory);
    }
    TarsisCommandPacket p = tarsis_packet(kTarsisOpDownload, kTarsisSizeData);
    tarsis_set_count(p, kCountDownload);
    return tarsis_send(controller, p, copy.data(), size);
}

}  // namespace vk
