// A seam for the shell tests: a fixed host name and clock, /var/log/ moved
// into a directory of the test, and faults at the write and host-name calls.
// Files are the machine's own (the tests prepare them directly); calls the
// shell does not make go to the platform seam.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "vk_cli/access/os/os_seam.h"

class ShellSeam : public vk::sys::OsSeam {
  public:
    std::string hostName = "node7.lab";
    int hostNameErrno = 0;
    bool unameFails = false;
    time_t now = 1231423407;  // Thu Jan  8 14:03:27 2009 UTC; localtime() is UTC here
    std::string logDir;       // stands for /var/log/ when not empty
    int writeErrno = 0;
    std::vector<std::string> openedPaths;
    int openDescriptors = 0;

    ShellSeam() : real(vk::sys::platformSeam()) { previous = vk::sys::setOsSeam(this); }
    ~ShellSeam() override { vk::sys::setOsSeam(previous); }

    int open(const char* path, int flags, mode_t mode) override {
        openedPaths.push_back(path);
        std::string p = path;
        if (!logDir.empty() && p.rfind("/var/log/", 0) == 0) p = logDir + "/" + p.substr(9);
        int fd = ::open(p.c_str(), flags, mode);
        if (fd >= 0) ++openDescriptors;
        return fd;
    }
    int close(int fd) override {
        --openDescriptors;
        return ::close(fd);
    }
    ssize_t read(int fd, void* buf, size_t count) override { return ::read(fd, buf, count); }
    ssize_t write(int fd, const void* buf, size_t count) override {
        if (writeErrno) {
            errno = writeErrno;
            return -1;
        }
        return ::write(fd, buf, count);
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
    int fstat(int fd, struct ::stat* st) override { return ::fstat(fd, st); }
    int readDir(const char* path, std::vector<std::string>& names) override {
        return real.readDir(path, names);
    }
    int uname(struct ::utsname* out) override {
        if (unameFails) {
            errno = EFAULT;
            return -1;
        }
        return ::uname(out);
    }
    uid_t getuid() override { return real.getuid(); }
    int gethostname(char* name, size_t len) override {
        if (hostNameErrno) {
            errno = hostNameErrno;
            return -1;
        }
        snprintf(name, len, "%s", hostName.c_str());
        return 0;
    }
    time_t time() override { return now; }
    bool localtime(time_t t, struct ::tm* out) override { return gmtime_r(&t, out) != nullptr; }
    void usleep(unsigned microseconds) override { real.usleep(microseconds); }

  private:
    vk::sys::OsSeam& real;
    vk::sys::OsSeam* previous = nullptr;
};

// A fresh directory for one test, removed with its files afterwards.
class TempDir {
  public:
    TempDir() {
        std::string tmpl = ::testing::TempDir() + "vkshellXXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        path = mkdtemp(buf.data()) ? buf.data() : "";
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

// Sets (or with null, unsets) an environment variable for one scope.
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name(name) {
        const char* old = getenv(name);
        if (old) saved = old, hadValue = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (hadValue)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }

  private:
    const char* name;
    std::string saved;
    bool hadValue = false;
};
