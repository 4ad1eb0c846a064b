// Enclosure discovery, the controller's enclosure parameters and raw SCSI
// commands to an enclosure processor.
#include "vk_cli/access/api/enclosures.h"

#include <cstring>

#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/enclosure/enclosure.h"
#include "vk_cli/access/errors/api_errors.h"

namespace vk {

namespace {

// The opcodes an enclosure processor is sent from outside the library.
const uint8_t kEnclosureOpcodes[] = {
    0x00,  // TEST UNIT READY
    0x03,  // REQUEST SENSE
    0x12,  // INQUIRY
    0x1C,  // RECEIVE DIAGNOSTIC RESULTS
    0x1D,  // SEND DIAGNOSTIC
    0x3B,  // WRITE BUFFER
    0x3C,  // READ BUFFER
};

template <class Serve>
int32_t enclosureRule(ApiHandle h, Serve&& serve) {
    // Passes kFamErraltHalvane and kKnownFamilies to dispatch and ignores the int32_t that
    // dispatch hands to its callback.
    return dispatch(h, kFamErraltHalvane, kKnownFamilies, [&](int32_t) { return serve(); });
}

int32_t protocolOf(ApiHandle h, uint8_t* protocol) {
    return enclosureRule(h, [&] {
        uint8_t p = 0;
        // The protocol is one byte in the controller's enclosure table. api_get_enclosure_protocol
        // and api_query_enclosure_protocol both read it here.
        if (corvane_get_param(controllerOf(h), &p, 1, kEnclosureTable, kParamEnclosureProtocol,
                              1) != 0)
            return -1;
        *protocol = p;
        return 0;
    });
}

}  // namespace

int32_t api_get_enclosure_list(ApiHandle controller, ApiHandleList16* out) {
    return enclosureRule(controller,
                         [&] { return encl_list_enclosures(encl_cache(), controller, out); });
}

int32_t api_get_enclosure_count(ApiHandle controller, int32_t* count) {
    return enclosureRule(controller,
                         [&] { return encl_count_enclosures(encl_cache(), controller, count); });
}

int32_t api_get_all_enclosure_list(ApiHandleList16* out) {
    ApiHandleList16 controllers;
    if (os_get_controller_list(&controllers) != 0) return -1;
    ApiHandleList16 all;
    all.clear();
    int32_t n = 0;
    // At most 16 controllers are visited. n counts the appended handles, and only a complete pass
    // sets all.count and writes out.
    for (int32_t i = 0; i < controllers.count && i < 16; ++i) {
        ApiHandle c = controllers.handles[i];
        // Enclosure services begin with the family after 5.
        if (os_get_controller_family(c) < kFamilyErraltSX) continue;
        ApiHandleList16 one;
        if (api_get_enclosure_list(c, &one) != 0) return -1;
        for (int32_t k = 0; k < one.count; ++k)
            // Controllers together may hold more enclosures than the list.
            if (!all.append(one.handles[k], n)) return err_api(kApiBufferTooSmall);
    }
    all.count = n;
    *out = all;
    return 0;
}

int32_t api_get_all_enclosure_count(int32_t* count) {
    ApiHandleList16 all;
    if (api_get_all_enclosure_list(&all) != 0) return -1;
    *count = all.count;
    return 0;
}

int32_t api_get_enclosure_protocol(ApiHandle h, uint8_t* protocol) {
    return protocolOf(h, protocol);
}

int32_t api_query_enclosure_protocol(ApiHandle h, uint8_t* protocol) {
    return protocolOf(h, protocol);
}

// Writes the single protocol byte that protocolOf reads.
int32_t api_set_enclosure_protocol(ApiHandle h, const uint8_t* protocol) {
    return enclosureRule(h, [&] {
        return corvane_set_param(controllerOf(h), protocol, 1, kEnclosureTable,
                                 kParamEnclosureProtocol, 1);
    });
}

// The whole 1024-byte enclosure parameter block is read or written in one call.
int32_t api_get_enclosure_param_block(ApiHandle h, uint8_t block[1024]) {
    return enclosureRule(h, [&] {
        return corvane_get_param(controllerOf(h), block, 1024, kEnclosureTable,
                                 kParamEnclosureBlock, 1024);
    });
}

int32_t api_set_enclosure_param_block(ApiHandle h, const uint8_t block[1024]) {
    return enclosureRule(h, [&] {
        return corvane_set_param(controllerOf(h), block, 1024, kEnclosureTable,
                                 kParamEnclosureBlock, 1024);
    });
}

int32_t api_send_scsi_command(ApiHandle h, uint8_t cdb[16], void* data, int32_t length) {
    // Passes the cdb and data to encl_scsi_command without the opcode check that
    // api_send_enclosure_scsi_command applies.
    return dispatch(h, kFamCorvane, kFamTarsis, [&](int32_t) {
        return encl_scsi_command(encl_cache(), h, cdb, data, length, 0);
    });
}

int32_t api_send_enclosure_scsi_command(ApiHandle enclosure, const uint8_t* cdb, int32_t cdb_length,
                                        uint8_t* status, uint8_t* sense, int32_t sense_length,
                                        void* data, int32_t length) {
    // The checks run in order: arguments, then opcode, then handle kind. cdb_length must be 1 to
    // 16, and data may be null only when length is not positive. For example, cdb[0] = 0x28 gives
    // kApiScsiNotSupported.
    if (cdb == nullptr || cdb_length <= 0 || cdb_length > 16 || (data == nullptr && length > 0))
        return err_api(kApiBadArgument);
    if (std::memchr(kEnclosureOpcodes, cdb[0], sizeof kEnclosureOpcodes) == nullptr)
        return err_api(kApiScsiNotSupported);
    if (enclosure.kind() != kHandleEnclosure) return err_api(kApiBadEnclosureId);
    // Dispatch starts at the Halvane family, not at kFamErraltHalvane as in enclosureRule.
    return dispatch(enclosure, fam(kFamilyHalvane), kKnownFamilies, [&](int32_t) {
        return encl_scsi_command_sense(encl_cache(), enclosure, cdb, cdb_length, status, sense,
                                       sense_length, data, length, 0);
    });
}

}  // namespace vk
