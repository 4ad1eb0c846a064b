// New units an import or a split leaves on the controller: they stay, and a
// failed announcement to the operating system is the call's answer.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "tests/vk_cli/support/emu_rig.h"
#include "vk_cli/access/api/drive_config.h"
#include "vk_cli/access/api/unit_create.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/api/unit_maintenance.h"
#include "vk_cli/access/os/os_seam.h"

using namespace vk;
using vktest::EmuRig;

namespace {

// The emulated host, except that its kernel will not hear of new units: the
// files through which a unit is announced do not open for writing.
class DeafKernel : public sys::OsSeam {
  public:
    DeafKernel() : host(sys::platformSeam()) { previous = sys::setOsSeam(this); }
    ~DeafKernel() override { sys::setOsSeam(previous); }

    int open(const char* path, int flags, mode_t mode) override {
        const std::string p = path;
        const bool announces =
            p == "/proc/scsi/scsi" || (p.size() > 5 && p.compare(p.size() - 5, 5, "/scan") == 0);
        if (announces && (flags & O_ACCMODE) != O_RDONLY) {
            errno = EACCES;
            return -1;
        }
        return host.open(path, flags, mode);
    }
    int close(int fd) override { return host.close(fd); }
    ssize_t read(int fd, void* b, size_t n) override { return host.read(fd, b, n); }
    ssize_t write(int fd, const void* b, size_t n) override { return host.write(fd, b, n); }
    int ioctl(int fd, unsigned long r, void* a) override { return host.ioctl(fd, r, a); }
    int mknod(const char* p, mode_t m, dev_t d) override { return host.mknod(p, m, d); }
    int unlink(const char* p) override { return host.unlink(p); }
    int stat(const char* p, struct ::stat* st) override { return host.stat(p, st); }
    int lstat(const char* p, struct ::stat* st) override { return host.lstat(p, st); }
    int fstat(int fd, struct ::stat* st) override { return host.fstat(fd, st); }
    int readDir(const char* p, std::vector<std::string>& n) override { return host.readDir(p, n); }
    int uname(struct ::utsname* out) override { return host.uname(out); }
    uid_t getuid() override { return host.getuid(); }
    int gethostname(char* n, size_t len) override { return host.gethostname(n, len); }
    time_t time() override { return host.time(); }
    bool localtime(time_t t, struct ::tm* out) override { return host.localtime(t, out); }
    void usleep(unsigned us) override { host.usleep(us); }

  private:
    sys::OsSeam& host;
    sys::OsSeam* previous = nullptr;
};

// An older controller whose drives 2 and 3 carry a mirror made on another one.
constexpr const char* kTarsisKnown = R"({"controllers": [{"host": 0, "family": 3, "drives": [
    {"port": 0}, {"port": 1},
    {"port": 2, "carries": {"unit": 3, "type": "raid1", "ports": [2, 3], "status": 255}},
    {"port": 3, "carries": {"unit": 3, "type": "raid1", "ports": [2, 3], "status": 255}}],
    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]%s}]})";

std::string tarsisKnown(const std::string& extra = "") {
    std::string s = kTarsisKnown;
    return s.replace(s.find("%s"), 2, extra);
}

}  // namespace

TEST(NewUnits, AnAnnouncementTheKernelRefusesFailsTheCallAndTheUnitsStay) {
    const char* corvane = R"({"controllers": [{"host": 0, "family": 8, "drives": [
        {"port": 0}, {"port": 1},
        {"port": 2, "foreign": {"type": "raid1", "ports": [2, 3]}}, {"port": 3}],
        "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]})";
    // Ports 2 and 3 carry a mirror made on another controller; the rescan
    // finds them first.
    const char* tarsis = R"({"controllers": [{"host": 0, "family": 3, "drives": [
        {"port": 0}, {"port": 1},
        {"port": 2, "status": 0,
         "carries": {"unit": 3, "type": "raid1", "ports": [2, 3], "status": 255}},
        {"port": 3, "status": 0,
         "carries": {"unit": 3, "type": "raid1", "ports": [2, 3], "status": 255}}],
        "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]})";
    struct Case {
        const char* what;
        std::string machine;
        int newUnit;
        std::function<int32_t(ApiHandleList128*)> call;
    } cases[] = {
        {"import", corvane, 1,
         [](ApiHandleList128* out) {
             ApiHandleList128 pair = vktest::drives({2, 3});
             return api_import_unit(&pair, 1, out);
         }},
        {"split", corvane, 1,
         [](ApiHandleList128* out) { return api_split_mirror(vktest::unit(0, 0), 1, out); }},
        {"older import", tarsisKnown(), 3,
         [](ApiHandleList128* out) {
             ApiHandleList128 pair = vktest::drives({2, 3});
             return api_import_unit(&pair, 1, out);
         }},
        {"older rescan", tarsis, 3,
         [](ApiHandleList128* out) {
             ApiHandle ctl;
             api_make_controller_handle(0, &ctl);
             ApiHandleList128 free;
             return api_rescan_controller(ctl, 1, out, &free);
         }},
    };
    for (const Case& c : cases) {
        EmuRig rig;
        rig.load(c.machine);
        DeafKernel kernel;
        ApiHandleList128 out;
        out.count = 0;
        EXPECT_EQ(-1, c.call(&out)) << c.what;
        EXPECT_EQ("(0x0B:0x0015): Failed to notify OS of unit change", vktest::errText()) << c.what;
        ASSERT_EQ(1, out.count) << c.what;
        EXPECT_EQ(c.newUnit, out.handles[0].unitNumber()) << c.what;
        ApiHandleList128 units;
        ASSERT_EQ(0, api_get_unit_list(vktest::unit(0, 0), &units)) << c.what;
        EXPECT_EQ(2, units.count) << c.what;
    }
}

TEST(NewUnits, AnOlderControllersUnitWhoseFlagsCannotBeReadStaysAndFailsTheImport) {
    EmuRig rig;
    // Outside a command every unit getter reads the status bytes again: the
    // unit lists before and after the import read them once per unit (16
    // each), and the next read is the new unit's flags.
    rig.load(tarsisKnown(R"(, "faults": [{"type": "param", "table": 3, "id": 3, "op": "get",
                                           "skip": 32, "count": 1}])"));
    ApiHandleList128 pair = vktest::drives({2, 3}), out;
    out.count = 0;
    EXPECT_EQ(-1, api_import_unit(&pair, 1, &out));
    EXPECT_EQ("(0x0E:0x16C1): Parameter index does not exist", vktest::errText());
    ASSERT_EQ(1, out.count);
    EXPECT_EQ(3, out.handles[0].unitNumber());
    // A unit whose flags are unknown is not announced.
    EXPECT_FALSE(rig.doc()["host"].contains("scsi_devices"));
}

// A unit made but whose announcement the kernel refuses is taken away again:
// the call fails with the announcement's error and no longer names the unit
// (the caller's handle is left as it was given), since nothing is there to
// name. When the controller refuses to take it away, the unit stays and is
// named, so that the caller can report it.
TEST(NewUnits, AUnitTakenAwayAfterARefusedAnnouncementIsNeverNamed) {
    const char* newer = R"({"controllers": [{"host": 0, "family": 7, "drives": [
        {"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
        "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]%s}]})";
    const char* older = R"({"controllers": [{"host": 0, "family": 3, "ports": 4, "drives": [
        {"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
        "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]%s}]})";
    const std::string refusal = R"(, "faults": [{"type": "firmware_error", "opcode": "0x15",
                                                 "error": "0x0101"}])";
    struct Case {
        const char* what;
        const char* machine;
        std::string extra;
        int units;  // after the call
    } cases[] = {
        {"taken away", newer, "", 1},
        {"older, taken away", older, "", 1},
        {"refused to go", newer, refusal, 2},
        {"older, refused to go", older, refusal, 2},
    };
    for (const Case& c : cases) {
        std::string machine = c.machine;
        machine.replace(machine.find("%s"), 2, c.extra);
        EmuRig rig;
        rig.load(machine);
        DeafKernel kernel;
        ApiHandleList128 pair = vktest::drives({2, 3});
        const ApiHandle given = ApiHandle::of(kHandleUnit, 0, 0x77);
        ApiHandle made = given;
        EXPECT_EQ(-1, api_create_unit(&pair, 2, 0, 1, &made)) << c.what;
        EXPECT_EQ("(0x0B:0x0015): Failed to notify OS of unit change", vktest::errText()) << c.what;
        ApiHandleList128 units;
        ASSERT_EQ(0, api_get_unit_list(vktest::unit(0, 0), &units)) << c.what;
        EXPECT_EQ(c.units, units.count) << c.what;
        if (c.units == 1)
            EXPECT_EQ(0, std::memcmp(made.b, given.b, sizeof made.b)) << c.what;
        else
            EXPECT_EQ(1, made.unitNumber()) << c.what;
    }
}
