// A Corvane firmware with units and drives behind the fake seam: the
// parameter store of FakeCorvane plus builders for descriptor lists and the
// ATA/SCSI pass-through commands (0x11, 0xB1, 0xF1).
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/vk_cli/support/fake_corvane.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/driver_manager.h"

namespace vktest {

// A unit handle of controller 0 naming the node at a path (unit, then child
// indexes), and a drive handle of controller 0.
inline vk::ApiHandle unitPath(std::initializer_list<uint8_t> path) {
    vk::ApiHandle h = vk::ApiHandle::blank();
    h.b[0] = vk::kHandleUnit;
    h.b[1] = 0;
    h.b[3] = uint8_t(path.size());
    int i = 4;
    for (uint8_t p : path) h.b[i++] = p;
    return h;
}

inline vk::ApiHandle driveOn(uint8_t port) {
    vk::ApiHandle h = vk::ApiHandle::blank();
    h.b[0] = vk::kHandleDrive, h.b[1] = 0, h.b[2] = port;
    return h;
}

// The text of the last-error record.
inline std::string lastText() {
    vk::ApiErrorRecord r;
    vk::api_get_last_error(&r);
    return r.text;
}

// One 20-byte descriptor entry, built field by field.
struct Entry {
    uint8_t children = 0, type = 12, stripe = 0, port = 0xFF, status = 0xFF;
    uint16_t progress = 0;
    uint32_t capacity = 0;
    uint8_t groups = 0, flags = 0x80;

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> b(20, 0);
        b[0] = children, b[1] = type, b[2] = stripe, b[3] = port, b[5] = status;
        b[6] = uint8_t(progress), b[7] = uint8_t(progress >> 8);
        for (int i = 0; i < 4; ++i) b[12 + i] = uint8_t(capacity >> (8 * i));
        b[18] = groups, b[19] = flags;
        return b;
    }
};
inline Entry node(uint8_t children, uint8_t type, uint8_t status = 0xFF) {
    Entry e;
    e.children = children, e.type = type, e.status = status;
    return e;
}
inline Entry disk(uint8_t port, uint8_t status = 0xFF) {
    Entry e;
    e.port = port, e.status = status;
    return e;
}

struct UnitFirmware : FakeCorvane {
    // Last pass-through command (the 1024-byte region) and its data length.
    std::vector<uint8_t> lastRegion;
    uint32_t lastLength = 0;
    bool lastHadData = false;
    std::vector<uint8_t> reply;  // data answered to a pass-through
    uint8_t scsiStatus = 0;      // nonzero: a failed SCSI command with sense
    std::vector<uint8_t> sense;
    std::vector<uint8_t> ataRegisters;  // 12 bytes written back at command offset 8
    uint8_t unitStatus[32] = {};
    uint8_t driveStatus[128] = {};

    void setBytes(unsigned table, unsigned id, std::vector<uint8_t> v) { params[{table, id}] = v; }
    void setText(unsigned table, unsigned id, const std::string& s, size_t size) {
        std::vector<uint8_t> v(size, 0);
        std::memcpy(v.data(), s.data(), std::min(size, s.size()));
        params[{table, id}] = v;
    }
    void publish() {
        setBytes(3, 3, std::vector<uint8_t>(unitStatus, unitStatus + 32));
        setBytes(2, 3, std::vector<uint8_t>(driveStatus, driveStatus + 128));
    }
    // A unit with its descriptor list; the status array marks it present.
    void setUnit(unsigned unit, std::initializer_list<Entry> entries, uint8_t present = 0xFF) {
        std::vector<uint8_t> list;
        for (const Entry& e : entries) {
            auto b = e.bytes();
            list.insert(list.end(), b.begin(), b.end());
        }
        setUnitRaw(unit, list, uint16_t(entries.size()), 20, present);
    }
    void setUnitRaw(unsigned unit, const std::vector<uint8_t>& list, uint16_t n, uint8_t size,
                    uint8_t present = 0xFF) {
        unitStatus[unit] = present;
        setBytes(0x300 + unit, 9, {uint8_t(n), uint8_t(n >> 8)});
        setBytes(0x300 + unit, 10, {size});
        setBytes(0x300 + unit, 11, list);
        publish();
    }
    // A drive present on a port, member of a unit (0xFF = none).
    void setDrive(unsigned port, uint8_t unit, uint8_t status = 0xFF) {
        driveStatus[port] = status;
        setBytes(0x200 + port, 11, {unit});
        publish();
    }
    // Reads of (table, id) so far.
    int reads(unsigned table, unsigned id) const {
        int n = 0;
        for (const auto& b : sent)
            if (b.size() >= 1536 + 8 && b[512 + 128] == 0x52 &&
                rd16(&b[1536]) == (table | 0x8000) && rd16(&b[1538]) == id)
                ++n;
        return n;
    }

    void attachUnits(FakeSeam& seam) {
        attach(seam);
        auto params = seam.onIoctl;
        seam.onIoctl = [this, params](const std::string& node, unsigned long request,
                                      uint8_t* buf) {
            uint8_t* cmd = buf + 512 + 128;
            uint8_t op = cmd[0];
            if (request != 0x108 || (op != 0x11 && op != 0xB1 && op != 0xF1))
                return params(node, request, buf);
            uint32_t len = rd32(buf + 20);
            sent.emplace_back(buf, buf + 1536 + std::min<uint32_t>(len, 4096));
            lastRegion.assign(buf + 512, buf + 1536);
            lastLength = len;
            lastHadData = op != 0x11;
            if (!reply.empty())
                std::memcpy(buf + 1536, reply.data(), std::min<size_t>(reply.size(), len));
            if (ataRegisters.size() == 12) std::memcpy(cmd + 8, ataRegisters.data(), 12);
            if (scsiStatus != 0) {
                cmd[4] = scsiStatus;
                std::memcpy(buf + 512, sense.data(), std::min<size_t>(sense.size(), 22));
                buf[512 + 22] = 0x0E, buf[512 + 23] = 0x02;
                std::strcpy(reinterpret_cast<char*>(buf + 512 + 26), "SCSI check condition");
            }
            return 0;
        };
    }
};

// A seam with one controller of the given architecture id (4 family 4,
// 6 family 6, 8 family 8) and the unit firmware behind it.
struct UnitRig {
    FakeSeam seam;
    UnitFirmware fw;
    explicit UnitRig(uint32_t arch = 8) {
        seam.files["/proc/devices"] = "Character devices:\n254 vka\n";
        seam.addNodes("vka", 254);
        seam.dirs["/proc/scsi/vn-kxxx"] = {"0"};
        fw.set32(0x402, 14, arch);
        fw.set32(0x403, 26, 0);  // the bus word of the newer generation
        fw.publish();
        fw.attachUnits(seam);
        vk::os_mgr_reinit();
    }
};

}  // namespace vktest
