// A seam that passes every call on to the platform's (the emulated one in
// the test programs). A test derives from it to act just before one exact
// call, as another process would between two of this one's requests.
#pragma once

#include "vk_cli/access/os/os_seam.h"

namespace vktest {

class ForwardingSeam : public vk::sys::OsSeam {
  public:
    ForwardingSeam() : real(vk::sys::platformSeam()) { previous = vk::sys::setOsSeam(this); }
    ~ForwardingSeam() override { vk::sys::setOsSeam(previous); }
    ForwardingSeam(const ForwardingSeam&) = delete;
    ForwardingSeam& operator=(const ForwardingSeam&) = delete;

    int open(const char* path, int flags, mode_t mode) override {
        return real.open(path, flags, mode);
    }
    int close(int fd) override { return real.close(fd); }
    ssize_t read(int fd, void* buf, size_t count) override { return real.read(fd, buf, count); }
    ssize_t write(int fd, const void* buf, size_t count) override {
        return real.write(fd, buf, count);
    }
    int ioctl(int fd, unsigned long request, void* arg) override {
        return real.ioctl(fd, request, arg);
    }
    int mknod(const char* path, mode_t mode, dev_t dev) override {
        return real.mknod(path, mode, dev);
    }
    int unlink(const char* path) override { return real.unlink(path); }
    int stat(const char* path, struct ::stat* st) override { return real.stat(path, st); }
    int lstat(const char* path, struct ::stat* st) override { return real.lstat(path, st); }
    int fstat(int fd, struct ::stat* st) override { return real.fstat(fd, st); }
    int readDir(const char* path, std::vector<std::string>& names) override {
        return real.readDir(path, names);
    }
    int uname(struct ::utsname* out) override { return real.uname(out); }
    uid_t getuid() override { return real.getuid(); }
    int gethostname(char* name, size_t len) override { return real.gethostname(name, len); }
    time_t time() override { return real.time(); }
    bool localtime(time_t t, struct ::tm* out) override { return real.localtime(t, out); }
    void usleep(unsigned microseconds) override { real.usleep(microseconds); }

  protected:
    vk::sys::OsSeam& real;

  private:
    vk::sys::OsSeam* previous = nullptr;
};

}  // namespace vktest
