// The Drovan adapter as the emulator plays it, driven with request headers
// built here by byte offset.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "emu/ubo/drovan.h"

using drovanemu::Json;

namespace {

using Bytes = std::vector<uint8_t>;

// Fields in the header and the data area are little-endian.
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Channel 0 is SATA with four ports: disk 1 is not ready, disk 2 carries an MBR and disk 3 is the
// spare. Channel 1 holds an enclosure at id 6. Array 0 is a mirror with unique id 77 whose verify
// task is 250 of 1000 done. One event is queued.
const Json kAdapter = Json::parse(R"({
  "driver": "moskev", "host": 3, "major": 240, "unique_id": 4660,
  "limits": {"global_spares": 4, "devices_per_array": 8},
  "channels": [
    {"type": "sata", "ports": 4, "devices": [
      {"id": 0, "capacity": 1000000, "vendor": "ACME", "model": "DISK A"},
      {"id": 1, "capacity": 1000000, "not_ready": [2, 58]},
      {"id": 2, "capacity": 2000000, "mbr": true},
      {"id": 3, "capacity": 2000000}]},
    {"type": "scsi", "devices": [
      {"id": 6, "type": "enclosure", "vendor": "ENCL"}]}],
  "arrays": [
    {"raid": "raid1", "unique_id": 77, "name": "mirror",
     "members": [{"channel": 0, "id": 0, "blocks": 500000}, {"channel": 0, "id": 1, "blocks": 500000}],
     "task": {"kind": "verify", "total": 1000, "done": 250, "priority": 8}},
    {"raid": "spare", "members": [{"channel": 0, "id": 3}]}],
  "events": [{"path": [32], "qualifier": 7, "key": 6, "code": 20}]
})");

struct Drovan : ::testing::Test {
    // Each test works on its own copy, so changes made by handleCommand never reach another test.
    // changed and skipped are out flags set by the call.
    Json adapter = kAdapter;
    bool changed = false, skipped = false;

    // A request: target path bytes, command block, data area length.
    Bytes request(const Bytes& path, const Bytes& cdb, size_t dataLength, uint8_t direction = 0) {
        // The header is 656 bytes with the data area after it. The path length is at byte 4 and
        // the path bytes from byte 8, the direction at 56, the command block at 60 and its length
        // at 72. Byte 57 must be 3: the unknown-opcode test shows that 0 makes the call fail with
        // EINVAL.
        Bytes b(656 + dataLength, 0);
        b[4] = static_cast<uint8_t>(path.size());
        std::memcpy(b.data() + 8, path.data(), path.size());
        b[56] = direction;
        b[57] = 3;
        std::memcpy(b.data() + 60, cdb.data(), cdb.size());
        b[72] = static_cast<uint8_t>(cdb.size());
        return b;
    }
    int send(Bytes& b) {
        return drovanemu::handleCommand(adapter, b.data(), b.size(), changed, skipped);
    }
    // The status word is at header offset 78. Sense data follows from offset 608, where the tests
    // read the key at +2 and the additional code at +12.
    static uint16_t status(const Bytes& b) { return le16(b.data() + 78); }
    static const uint8_t* data(const Bytes& b) { return b.data() + 656; }
};

// Path {0} is the root and {0, 1} is the adapter. Longer paths add a device or logical-device
// byte.
const Bytes kRoot = {0}, kP = {0, 1};

TEST_F(Drovan, ControllerListAtTheRootNamesTheAdapterPath) {
    // Bytes 7 and 8 of the command block give 0x0800, the 2048 of the data area.
    Bytes b = request(kRoot, {0x5A, 0, 0, 0, 0, 0, 0, 0x08, 0x00, 0}, 2048);
    ASSERT_EQ(send(b), 0);
    EXPECT_EQ(status(b), 0);
    EXPECT_EQ(le16(data(b)), 2);
    // A 4-byte count comes first, then 108-byte pages, so entry 1 starts at 4 + 108.
    const uint8_t* e1 = data(b) + 4 + 108;
    EXPECT_EQ(le16(e1 + 4), 2);
    EXPECT_EQ(e1[8], 0);
    // The adapter's path {0, 1} sits in bytes 8 and 9 of its entry.
    EXPECT_EQ(e1[9], 1);
}

TEST_F(Drovan, ConfigurationPagesOfTheAdapter) {
    Bytes b = request(kP, {0x5A, 0, 0, 0, 0, 0, 0, 0x08, 0x00, 0}, 2048);
    ASSERT_EQ(send(b), 0);
    const uint8_t* d = data(b);
    // Controller page, two adapter pages, the mirror, the spare.
    ASSERT_EQ(le16(d), 5);
    // The adapter's unique_id of 4660 is at offset 56 of the controller page.
    EXPECT_EQ(le32(d + 4 + 56), 4660u);
    const uint8_t* sata = d + 4 + 108;
    EXPECT_EQ(le16(sata), 2);
    EXPECT_EQ(le16(sata + 86), 7);
    // The SATA page reports its 4 ports at offset 88.
    EXPECT_EQ(le32(sata + 88), 4u);
    const uint8_t* scsi = d + 4 + 2 * 108;
    EXPECT_NE(le16(scsi + 86), 7);
    const uint8_t* mirror = d + 4 + 3 * 108;
    EXPECT_EQ(le16(mirror), 1);
    EXPECT_EQ(mirror[60], 3);
    EXPECT_EQ(le32(mirror + 56), 77u);
    EXPECT_EQ(le32(mirror + 84), 500000u);
    EXPECT_EQ(mirror[8], 0x20);  // relative path of logical device 0
    const uint8_t* spare = d + 4 + 4 * 108;
    EXPECT_EQ(spare[60], 7);
    // The spare names no unique_id, so the field reads all ones. Offset 92 holds its drive id 3.
    EXPECT_EQ(le32(spare + 56), 0xFFFFFFFFu);
    EXPECT_EQ(le16(spare + 92), 3);

    // Byte 2 set to 3 asks for the limits page: global_spares 4 at byte 30 and devices_per_array 8
    // at byte 31.
    Bytes f = request(kP, {0x5A, 0, 3, 0, 0, 0, 0, 0x08, 0x00, 0}, 2048);
    ASSERT_EQ(send(f), 0);
    EXPECT_EQ(le32(data(f) + 4), 0x23u);
    EXPECT_EQ(data(f)[30], 4);
    EXPECT_EQ(data(f)[31], 8);
}

TEST_F(Drovan, DeviceListFunctionPageAndMetadata) {
    // Path byte 0x10 addresses the physical devices: four 24-byte records, where disk 2's capacity
    // of 2000000 is at offset 4 within its record.
    Bytes list = request({0, 1, 0x10}, {0x5A, 0, 1, 0, 0, 0, 0, 0x08, 0x00, 0}, 2048);
    ASSERT_EQ(send(list), 0);
    ASSERT_EQ(le16(data(list)), 4);
    EXPECT_EQ(le32(data(list) + 4 + 24 * 2 + 4), 2000000u);

    // Byte 0x20 addresses logical device 0, whose function page reports the verify task's done
    // count of 250.
    Bytes fp = request({0, 1, 0x20}, {0x5A, 0, 0, 0, 0, 0, 0, 0x08, 0x00, 0}, 2048);
    ASSERT_EQ(send(fp), 0);
    EXPECT_EQ(data(fp)[0], 1);
    EXPECT_EQ(le32(data(fp) + 8), 250u);

    // Reads the 228-byte metadata of disk 1. The last check reads the second member record's end
    // block, 499999, one less than its 500000 blocks.
    Bytes meta = request({0, 1, 0x10, 1}, {0x98, 0, 1, 0, 0, 0, 0, 0, 228, 0}, 228);
    ASSERT_EQ(send(meta), 0);
    EXPECT_EQ(std::memcmp(data(meta), "TELMORA ARRAY", 13), 0);
    EXPECT_EQ(le32(data(meta) + 36), 77u);
    EXPECT_EQ(le16(data(meta) + 60), 1);  // member index
    EXPECT_EQ(le16(data(meta) + 62), 2);
    EXPECT_EQ(le16(data(meta) + 86), 1);
    EXPECT_EQ(le32(data(meta) + 92 + 20 + 12), 499999u);
}

TEST_F(Drovan, TestUnitReadyInquiryAndSectorZero) {
    Bytes ok = request({0, 1, 0x10, 0}, {0, 0, 0, 0, 0, 0}, 512, 1);
    ASSERT_EQ(send(ok), 0);
    EXPECT_EQ(status(ok), 0);
    // Disk 1's not_ready of [2, 58] shows as key 2 and additional code 0x3A. A device id that is
    // absent (9) also ends in status 2.
    Bytes nr = request({0, 1, 0x10, 1}, {0, 0, 0, 0, 0, 0}, 512, 1);
    ASSERT_EQ(send(nr), 0);
    EXPECT_EQ(status(nr), 2);
    EXPECT_EQ(nr[608 + 2], 2);
    EXPECT_EQ(nr[608 + 12], 0x3A);
    Bytes none = request({0, 1, 0x10, 9}, {0, 0, 0, 0, 0, 0}, 512, 1);
    ASSERT_EQ(send(none), 0);
    EXPECT_EQ(status(none), 2);

    // The path reaches the enclosure at id 6 on channel 1.
    Bytes inq = request({0, 1, 0x11, 0x11, 6}, {0x12, 0, 0, 0, 54, 0}, 54);
    ASSERT_EQ(send(inq), 0);
    EXPECT_EQ(data(inq)[0], 3);
    EXPECT_EQ(std::memcmp(data(inq) + 44, "SAF-TE", 6), 0);

    // A one-block read of sector 0 on disk 2, whose mbr flag gives the 0x55 0xAA signature at its
    // end.
    Bytes s0 = request({0, 1, 0x10, 2}, {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 512);
    ASSERT_EQ(send(s0), 0);
    EXPECT_EQ(data(s0)[510], 0x55);
    EXPECT_EQ(data(s0)[511], 0xAA);
}

TEST_F(Drovan, EventsAreHandedOutOnce) {
    // 0x0584 in bytes 7 and 8 is the 1412-byte data area. The queued event's path [32] shows as
    // 0x20, its key 6 at +58 and its code 20 at +68.
    Bytes ev = request({0, 1, 0}, {0x4D, 0, 0, 0, 0, 0, 0, 0x05, 0x84, 0, 0, 0}, 1412);
    ASSERT_EQ(send(ev), 0);
    ASSERT_EQ(le16(data(ev)), 1);
    const uint8_t* r = data(ev) + 4;
    EXPECT_EQ(le16(r), 1);  // below the adapter's path
    EXPECT_EQ(r[4], 0x20);
    EXPECT_EQ(r[52], 0x80);
    EXPECT_EQ(r[58], 6);
    EXPECT_EQ(r[68], 20);
    EXPECT_TRUE(changed);
    Bytes again = request({0, 1, 0}, {0x4D, 0, 0, 0, 0, 0, 0, 0x05, 0x84, 0, 0, 0}, 1412);
    ASSERT_EQ(send(again), 0);
    // The first read removed the event from the queue, so the second read finds none.
    EXPECT_EQ(le16(data(again)), 0);
    // A rescan posts RescanCompleted.
    Bytes rescan = request(kP, {0xA2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 512, 1);
    ASSERT_EQ(send(rescan), 0);
    Bytes after = request({0, 1, 0}, {0x4D, 0, 0, 0, 0, 0, 0, 0x05, 0x84, 0, 0, 0}, 1412);
    ASSERT_EQ(send(after), 0);
    ASSERT_EQ(le16(data(after)), 1);
    // The event posted by the rescan carries key 1 and code 40.
    EXPECT_EQ(data(after)[4 + 58], 1);
    EXPECT_EQ(data(after)[4 + 68], 40);
}

TEST_F(Drovan, DefineLogicalDeviceAndArrayAddTheArray) {
    // Drives 2 and 4 are free; drive 3 is the spare's.
    adapter["channels"][0]["ports"] = 8;
    adapter["channels"][0]["devices"].push_back({{"id", 4}, {"capacity", 2000000}});
    const Json before = adapter;
    Bytes meta(228, 0);
    std::memcpy(meta.data(), "TELMORA ARRAY", 13);
    meta[36] = 0x55;  // array id
    meta[62] = 2;     // two members, striped
    // Builds a two-member define with each member ending at block 999. The first member is on disk
    // 2 and the second on the disk passed in.
    auto define = [&](uint8_t second) {
        for (int i = 0; i < 2; ++i) {
            uint8_t* rec = meta.data() + 92 + 20 * i;
            rec[12] = 0xE7;  // end 999
            rec[13] = 0x03;
            rec[18] = i == 0 ? 2 : second;
        }
        // Byte 8 of the command block holds the 228-byte metadata length, and direction 2 sends
        // the data area to the adapter.
        Bytes def = request({0, 1, 0x10, 2}, {0x55, 0, 0, 0, 0, 0, 0, 0, 228, 0}, 228, 2);
        std::memcpy(def.data() + 656, meta.data(), 228);
        return def;
    };
    // A drive holds the metadata of one array or spare: the controller
    // refuses a new array over the spare's drive and changes nothing.
    Bytes overSpare = define(3);
    ASSERT_EQ(send(overSpare), 0);
    EXPECT_NE(status(overSpare), 0);
    EXPECT_EQ(adapter, before);
    Bytes def = define(4);
    ASSERT_EQ(send(def), 0);
    ASSERT_EQ(status(def), 0);
    EXPECT_EQ(le16(data(def)), 1);
    const uint8_t rel = data(def)[4];
    // The new logical device takes 0x21, the number after the mirror's 0x20.
    EXPECT_EQ(rel, 0x21);

    // Sends two 60-byte extents after a count byte, both on channel 0. The first covers disk 2 and
    // the second disk 4, each ending at block 999.
    Bytes arr = request({0, 1, rel}, {0xBC, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 244, 1);
    arr[656] = 2;
    for (int i = 0; i < 2; ++i) {
        uint8_t* ext = arr.data() + 656 + 4 + 60 * i;
        ext[0] = 4;
        ext[4] = 0;
        ext[5] = 1;
        ext[6] = 0x10;
        ext[7] = static_cast<uint8_t>(2 + 2 * i);
        ext[56] = 0xE7;
        ext[57] = 0x03;
    }
    ASSERT_EQ(send(arr), 0);
    ASSERT_EQ(status(arr), 0);
    Bytes list = request(kP, {0x5A, 0, 0, 0, 0, 0, 0, 0x08, 0x00, 0}, 2048);
    ASSERT_EQ(send(list), 0);
    ASSERT_EQ(le16(data(list)), 6);
    const uint8_t* page = data(list) + 4 + 4 * 108;  // arrays come before the spare
    EXPECT_EQ(page[60], 2);
    // Two extents of 1000 blocks each give a capacity of 2000.
    EXPECT_EQ(le32(page + 84), 2000u);
    EXPECT_EQ(le32(page + 56), 0x55u);
}

TEST_F(Drovan, UnknownOpcodeTargetAndFaults) {
    // An unknown opcode ends in status 2 with key 5 and additional code 0x20.
    Bytes bad = request(kP, {0xEF, 0, 0, 0, 0, 0}, 0);
    ASSERT_EQ(send(bad), 0);
    EXPECT_EQ(status(bad), 2);
    EXPECT_EQ(bad[608 + 2], 5);
    EXPECT_EQ(bad[608 + 12], 0x20);
    // With byte 57 cleared, the call fails outright instead of answering with a status.
    Bytes noConstant = request(kP, {0x00, 0, 0, 0, 0, 0}, 0);
    noConstant[57] = 0;
    errno = 0;
    EXPECT_EQ(send(noConstant), -1);
    EXPECT_EQ(errno, EINVAL);

    // The first fault fails the next inquiry (opcode 18) once with EIO. The second fault makes a
    // test unit ready (opcode 0) answer status 2 with additional code 36.
    adapter["faults"] = Json::parse(R"([{"type": "ioctl", "errno": "EIO", "opcode": 18, "count": 1},
        {"type": "status", "status": 2, "key": 5, "asc": 36, "opcode": 0}])");
    Bytes inq = request(kP, {0x12, 0, 0, 0, 36, 0}, 36);
    EXPECT_EQ(send(inq), -1);
    EXPECT_EQ(errno, EIO);
    Bytes inq2 = request(kP, {0x12, 0, 0, 0, 36, 0}, 36);
    EXPECT_EQ(send(inq2), 0);  // the fault was spent
    Bytes tur = request({0, 1, 0x10, 0}, {0, 0, 0, 0, 0, 0}, 512, 1);
    ASSERT_EQ(send(tur), 0);
    EXPECT_EQ(status(tur), 2);
    EXPECT_EQ(tur[608 + 12], 36);
}

// A quiet fault lets the command act but drops the events it posts; a block
// is written down and its unblock leaves the description as it was.
TEST_F(Drovan, QuietFaultAndBlockUnblock) {
    const Json before = adapter;
    // Opcode 0xA0 on logical device 0 blocks it when byte 4 is 0 and unblocks it when byte 4 is 1.
    // The unblock removes the mark, so the description compares equal again.
    Bytes block = request({0, 1, 0x20}, {0xA0, 0, 0, 0, 0, 0}, 0);
    ASSERT_EQ(send(block), 0);
    EXPECT_EQ(adapter["arrays"][0]["blocked"], true);
    Bytes unblock = request({0, 1, 0x20}, {0xA0, 0, 0, 0, 1, 0}, 0);
    ASSERT_EQ(send(unblock), 0);
    EXPECT_EQ(adapter, before);

    // Opcode 162 is the 0xA2 rescan, and a count of 1 makes the fault silence only the first one.
    adapter["faults"] = Json::parse(R"([{"type": "quiet", "opcode": 162, "count": 1}])");
    const size_t queued = adapter["events"].size();
    Bytes rescan = request(kP, {0xA2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 512, 1);
    ASSERT_EQ(send(rescan), 0);
    EXPECT_EQ(status(rescan), 0);
    EXPECT_EQ(adapter["events"].size(), queued);  // no RescanCompleted
    Bytes again = request(kP, {0xA2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 512, 1);
    ASSERT_EQ(send(again), 0);
    EXPECT_EQ(adapter["events"].size(), queued + 1);  // the fault was spent
}

TEST_F(Drovan, ProcHostFileCarriesMarkerAndMajor) {
    EXPECT_EQ(drovanemu::procHostText(adapter),
              "Drovan RAID host adapter\nDriver version: 1.0.0\nMajor:240\n");
    EXPECT_NO_THROW(drovanemu::checkAdapter(adapter, "drovan.adapters[0]"));
    Json bad = adapter;
    bad["driver"] = "qazraid";
    // The check rejects the driver name qazraid.
    EXPECT_THROW(drovanemu::checkAdapter(bad, "drovan.adapters[0]"), std::runtime_error);
}

}  // namespace

// The kernel's side of a Drovan adapter, through the emulated seam.
#include "emu/common/json_fields.h"
#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "ubocli/os/os_seam.h"

namespace {

class DrovanKernel : public ubotest::SandboxTest {};

TEST_F(DrovanKernel, HostFilesAndNodes) {
    // Two adapters share the moskev driver on hosts 3 and 4, and PALDEX has host 5.
    load(R"({"drovan": {"adapters": [
        {"driver": "moskev", "host": 3, "major": 240},
        {"driver": "PALDEX", "host": 5, "major": 241},
        {"driver": "moskev", "host": 4, "major": 240}]}})");
    ubo::sys::OsSeam& os = ubo::sys::os();
    std::vector<ubo::sys::DirEntry> entries;
    ASSERT_EQ(os.readDir("/proc/scsi", entries), 0);
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "moskev"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "PALDEX"), names.end());
    ASSERT_EQ(os.readDir("/proc/scsi/moskev", entries), 0);
    ASSERT_EQ(entries.size(), 2u);
    // Host directories are listed in order of host number.
    EXPECT_EQ(entries[0].name, "3");
    EXPECT_EQ(entries[1].name, "4");
    std::string text;
    ASSERT_TRUE(ubo::sys::readFile("/proc/scsi/PALDEX/5", text));
    EXPECT_NE(text.find("Drovan"), std::string::npos);
    EXPECT_NE(text.find("\nMajor:241\n"), std::string::npos);
    // Host 5 belongs to PALDEX, so no file is found under moskev.
    EXPECT_FALSE(ubo::sys::readFile("/proc/scsi/moskev/5", text));

    // The second moskev adapter is minor 1; an unknown minor opens nothing.
    ASSERT_EQ(os.mknod("/dev/moskev-1", S_IFCHR | 0600, makedev(240, 1)), 0);
    ASSERT_EQ(os.mknod("/dev/moskev-7", S_IFCHR | 0600, makedev(240, 7)), 0);
    const int fd = os.open("/dev/moskev-1", O_RDWR);
    ASSERT_GE(fd, 0);
    // Hand-built test unit ready: path length 4 and path 0, 1, 0x10, 0. Byte 57 is 3, as the
    // request header needs.
    std::vector<uint8_t> tur(656 + 512, 0);
    tur[57] = 3;
    tur[4] = 4;
    tur[8] = 0x00;
    tur[9] = 0x01;
    tur[10] = 0x10;
    EXPECT_EQ(os.drovanRequest(fd, tur.data(), static_cast<uint32_t>(tur.size())), 0);
    EXPECT_EQ(tur[78], 2);  // no such device on that adapter
    errno = 0;
    // An unknown control code fails with ENOTTY yet is still recorded, as the host 4 entry at the
    // end shows.
    EXPECT_EQ(os.ioctl(fd, 0xAAAA, tur.data()), -1);
    EXPECT_EQ(errno, ENOTTY);
    os.close(fd);
    errno = 0;
    EXPECT_EQ(os.open("/dev/moskev-7", O_RDWR), -1);
    EXPECT_EQ(errno, ENXIO);
    // Only the unknown code shows in the recorded list, and it carries host 4, the second moskev
    // adapter.
    const std::vector<uboemu::RecordedRequest> seen = uboemu::recentRequests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].host, 4);
    EXPECT_EQ(seen[0].code, 0xAAAAu);
}

TEST_F(DrovanKernel, UnusableDescriptionIsReported) {
    // Rejected in turn: an unknown driver name, host 3 named twice, and host 3 claimed by both
    // adapter families.
    EXPECT_THROW(load(R"({"drovan": {"adapters": [{"driver": "qazraid", "host": 3}]}})"),
                 emucommon::ScenarioError);
    EXPECT_THROW(load(R"({"drovan": {"adapters": [{"host": 3}, {"host": 3}]}})"),
                 emucommon::ScenarioError);
    EXPECT_THROW(load(R"({"ubo": {"adapters": [{"host": 3}]},
                          "drovan": {"adapters": [{"host": 3}]}})"),
                 emucommon::ScenarioError);
}

}  // namespace
