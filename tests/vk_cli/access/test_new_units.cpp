// New units an import or a split leaves on the controller: they stay, and a
// failed announcement to the operating system is the call's answer.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "tests/vk_cli/support/emu_rig.h"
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

}  // namespace

TEST(NewUnits, AnAnnouncementTheKernelRefusesFailsTheCallAndTheUnitsStay) {
    struct Case {
        const char* what;
        std::function<int32_t(ApiHandleList128*)> call;
    } cases[] = {
        {"import",
         [](ApiHandleList128* out) {
             ApiHandleList128 pair = vktest::drives({2, 3});
             return api_import_unit(&pair, 1, out);
         }},
        {"split",
         [](ApiHandleList128* out) { return api_split_mirror(vktest::unit(0, 0), 1, out); }},
    };
    for (const Case& c : cases) {
        EmuRig rig;
        rig.load(R"({"controllers": [{"host": 0, "family": 8, "drives": [
            {"port": 0}, {"port": 1},
            {"port": 2, "foreign": {"type": "raid1", "ports": [2, 3]}}, {"port": 3}],
            "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]})");
        DeafKernel kernel;
        ApiHandleList128 out;
        EXPECT_EQ(-1, c.call(&out)) << c.what;
        EXPECT_EQ("(0x0B:0x0015): Failed to notify OS of unit change", vktest::errText()) << c.what;
        ASSERT_EQ(1, out.count) << c.what;
        EXPECT_EQ(1, out.handles[0].unitNumber()) << c.what;
        ApiHandleList128 units;
        ASSERT_EQ(0, api_get_unit_list(vktest::unit(0, 0), &units)) << c.what;
        EXPECT_EQ(2, units.count) << c.what;
    }
}
