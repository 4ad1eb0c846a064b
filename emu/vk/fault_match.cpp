/*
 * Chooses which injected fault a request meets. viewRequest decodes the request once into a
 * RequestView, using each generation's buffer layout: control code, opcode, and for parameter get
 * and set commands the table, id and direction. takeFault then walks the controller's fault list
 * for one stage. Entries with skips left use one up, and the first matching entry without skips is
 * returned as a copy, counted in the scenario when it has a count.
 */
#include "emu/vk/fault_match.h"

#include "emu/vk/event_faults.h"
#include "emu/vk/handlers.h"
#include "emu/vk/param_tables.h"

namespace vkemu {

namespace {

bool inStage(Fault::Type t, Stage s) {
    switch (t) {
        case Fault::Type::Open:
            return s == Stage::Open;
        case Fault::Type::Busy:
        case Fault::Type::Errno:
            return s == Stage::Ioctl;
        case Fault::Type::DriverStatus:
        case Fault::Type::EndlessEvents:
            return s == Stage::Driver;
        case Fault::Type::FirmwareError:
        case Fault::Type::Param:
            return s == Stage::Firmware;
        case Fault::Type::Reply:
            return s == Stage::Reply;
    }
    return false;
}

bool matches(const Fault& f, Stage stage, const RequestView& rv) {
    if (!inStage(f.type, stage)) return false;
    // A code filter never matches at the open stage.
    if (f.code && (stage == Stage::Open || *f.code != rv.code)) return false;
    if (f.opcode && (!rv.opcode || *f.opcode != *rv.opcode)) return false;
    if (f.type == Fault::Type::EndlessEvents && !isEventWalk(rv.code)) return false;
    // A table, id or op filter, or a Param fault, limits the entry to parameter get and set
    // requests.
    bool wantsParam = f.type == Fault::Type::Param || f.table || f.id || f.op != Fault::Op::Any;
    if (!wantsParam) return true;
    if (!rv.param) return false;
    if ((f.table && *f.table != rv.table) || (f.id && *f.id != rv.id)) return false;
    return f.op == Fault::Op::Any || f.op == rv.op;
}

}  // namespace

RequestView viewRequest(const Controller& c, unsigned long request, const uint8_t* buf,
                        uint32_t length) {
    RequestView rv;
    rv.code = static_cast<uint32_t>(request);
    // For Tarsis, every request has an opcode. A parameter command needs length of at least 4,
    // with a 16-bit table and a one-byte id.
    if (c.gen == Generation::Tarsis) {
        const uint8_t* pk = buf + TarsisCall::kPacket;
        rv.opcode = pk[0];
        if ((pk[0] == 0x52 || pk[0] == 0x53) && length >= 4) {
            const uint8_t* d = buf + TarsisCall::kData;
            rv.param = true;
            rv.table = getU16(d);
            rv.id = d[2];
            rv.op = pk[0] == 0x52 ? Fault::Op::Get : Fault::Op::Set;
        }
        return rv;
    }
    // On Corvane, only control code 0x108 carries a firmware command. Other codes leave opcode
    // empty, so opcode filters never match them.
    if (request != 0x108) return rv;
    const uint8_t* cmd = buf + CorvaneCall::kCommand;
    rv.opcode = cmd[0];
    if ((cmd[0] == 0x52 || cmd[0] == 0x53) && length >= 8) {
        const uint8_t* d = buf + CorvaneCall::kData;
        rv.param = true;
        // The table is recorded as corvaneCanonicalTable returns it, and fault tables are compared
        // with that value.
        rv.table = corvaneCanonicalTable(getU16(d));
        rv.id = getU16(d + 2);
        rv.op = cmd[0] == 0x52 ? Fault::Op::Get : Fault::Op::Set;
    }
    return rv;
}

std::optional<Fault> takeFault(Scenario& sc, Controller& c, Stage stage, const RequestView& rv,
                               emucommon::FaultSpent& spent) {
    for (size_t i = 0; i < c.faults.size(); ++i) {
        const Fault& f = c.faults[i];
        if (!matches(f, stage, rv)) continue;
        // Consuming a skip does not end the search, so a later entry can still fire for this same
        // request.
        if (f.skip > 0) {
            sc.skipFault(c, i);
            spent.skip = true;
            continue;
        }
        Fault fired = f;
        // An entry whose count is not positive fires without being counted.
        if (f.count > 0) {
            sc.fireFault(c, i);
            spent.count = true;
        }
        return fired;
    }
    return std::nullopt;
}

}  // namespace vkemu
