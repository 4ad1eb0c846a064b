// A machine for the fuzz targets of the access library: one Corvane-side
// controller (c0, node /dev/vka15) and one Tarsis controller (c1, node
// /dev/vke15) behind the in-memory seam, and a driver that answers every
// ioctl with the next bytes of the fuzz input: an errno, a driver status, a
// firmware error with its texts, a garbled command region or packet, or
// data. When the input runs out every further request fails with EIO, so a
// caller that loops until the hardware agrees still ends.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/vk_cli/support/fake_seam.h"
#include "vk_cli/access/enclosure/enclosure.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/driver_manager.h"

namespace vkfuzz {

// Ioctl buffer layouts as the drivers take them.
constexpr size_t kTarsisLength = 0, kTarsisPacket = 512, kTarsisData = 1024;
constexpr size_t kCorvaneStatus = 4, kCorvaneLength = 20, kCorvaneRegion = 512, kCorvaneData = 1536;
// The request codes of the older controllers' driver; the others are Corvane's.
constexpr unsigned long kTarsisAen = 0x1C, kTarsisCommand = 0x1F;
constexpr size_t kRegionErrorWord = 22, kRegionTexts = 26, kRegionTextsEnd = 124,
                 kRegionCommandStatus = 128 + 4;

inline uint32_t word32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

class FuzzMachine {
  public:
    static constexpr uint8_t kCorvaneController = 0;
    static constexpr uint8_t kTarsisController = 1;

    FuzzMachine() {
        seam.files["/proc/devices"] = "Character devices:\n253 vke\n254 vka\n";
        seam.addNodes("vke", 253);
        seam.addNodes("vka", 254);
        seam.dirs["/proc/scsi/vn-kxxx"] = {"0"};
        seam.dirs["/proc/scsi/vn-xxxx"] = {"1"};
        vk::os_mgr_reinit();
    }

    // Answers from `in` from now on; the Corvane controller is of `family`.
    void start(FuzzedDataProvider& in, int32_t family) {
        vk::DriverManager& mgr = vk::os_mgr();
        mgr.families[kCorvaneController] = family;
        mgr.families[kTarsisController] = vk::kFamilyTarsis;
        mgr.families_known = 1;
        std::memset(vk::encl_cache(), 0, sizeof(vk::EnclosureRecord) * vk::kEnclosureRecords);
        vk::err_clear();
        seam.onIoctl = [&in](const std::string&, unsigned long request, uint8_t* buf) {
            return answer(in, request == kTarsisAen || request == kTarsisCommand, buf);
        };
    }
    void stop() { seam.onIoctl = nullptr; }

    vktest::FakeSeam seam;

  private:
    static void fill(FuzzedDataProvider& in, uint8_t* to, size_t room) {
        std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(room);
        if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
    }

    static int answer(FuzzedDataProvider& in, bool tarsis, uint8_t* buf) {
        if (in.remaining_bytes() == 0) {
            errno = EIO;
            return -1;
        }
        const uint32_t length = word32(buf + (tarsis ? kTarsisLength : kCorvaneLength));
        uint8_t* packet = buf + kTarsisPacket;
        uint8_t* region = buf + kCorvaneRegion;
        switch (in.ConsumeIntegral<uint8_t>() & 7) {
            case 0:
                errno = in.PickValueInArray({EIO, EBUSY, ENOMEM, ENODEV, EINVAL, ENXIO});
                return -1;
            case 1:  // the driver refuses: its status word (Tarsis: packet status)
                if (tarsis)
                    fill(in, packet + 4, 2);
                else
                    fill(in, buf + kCorvaneStatus, 4);
                return 0;
            case 2:  // the firmware fails the command, with or without texts
                if (tarsis) {
                    packet[4] = in.ConsumeIntegralInRange<uint8_t>(1, 255);
                    packet[5] = in.ConsumeIntegral<uint8_t>();
                } else {
                    region[kRegionCommandStatus] = in.ConsumeIntegralInRange<uint8_t>(1, 255);
                    fill(in, region + kRegionErrorWord, 2);
                    fill(in, region + kRegionTexts, kRegionTextsEnd - kRegionTexts);
                }
                return 0;
            case 3:  // the answer garbles the packet or command region
                fill(in, tarsis ? packet : region, tarsis ? 512 : 1024);
                break;
            default:
                break;
        }
        fill(in, buf + (tarsis ? kTarsisData : kCorvaneData), length);
        return 0;
    }
};

// One call of the library for the fuzz input to answer.
struct Op {
    const char* name;
    void (*run)(FuzzedDataProvider& in);
};

// The handles the ops address.
inline vk::ApiHandle corvane() {
    return vk::ApiHandle::of(vk::kHandleController, FuzzMachine::kCorvaneController, 0xFF);
}
inline vk::ApiHandle tarsis() {
    return vk::ApiHandle::of(vk::kHandleController, FuzzMachine::kTarsisController, 0xFF);
}
// Either controller, chosen by the input.
inline vk::ApiHandle anyController(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? tarsis() : corvane();
}

// A drive (or port) of either controller, at the port the input names.
inline vk::ApiHandle anyDrive(FuzzedDataProvider& in) {
    vk::ApiHandle c = anyController(in);
    return vk::ApiHandle::of(vk::kHandleDrive, c.controller(), in.ConsumeIntegral<uint8_t>());
}

// The shared entry point: the input's last bytes pick the op and the family of
// the Corvane-side controller; its first bytes are the driver's answers.
template <size_t N>
int runOne(const Op (&ops)[N], const uint8_t* data, size_t size) {
    static FuzzMachine machine;
    FuzzedDataProvider in(data, size);
    const Op& op = ops[in.ConsumeIntegralInRange<size_t>(0, N - 1)];
    // Discovery gives family 3 to the nodes of its own driver only.
    const int32_t family =
        in.PickValueInArray({vk::kFamilyCorvane, vk::kFamilyErraltSX, vk::kFamilyErraltSXBus,
                             vk::kFamilyHalvane, vk::kFamilyCorvane9, vk::kFamilyUnknown});
    machine.start(in, family);
    op.run(in);
    machine.stop();
    return 0;
}

}  // namespace vkfuzz
