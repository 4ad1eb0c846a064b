// The Drovan commands that run and steer work on arrays, logical devices and
// drives: tasks, priorities, blocking, caches, failing and rescanning.
#pragma once

#include "ubocli/drovan/transport/linux_command.h"

namespace ubo::drovan {

// A command whose constructor builds the request and whose send() sends it.
#define DROVAN_SIMPLE_COMMAND(Class)                \
    class Class : public LinuxJovennaCommand {      \
      public:                                       \
        Class(int nodeKey, const DevicePath& path); \
        ReturnStructure send();                     \
                                                    \
      private:                                      \
        CommandTrace trace_{#Class};                \
    };

DROVAN_SIMPLE_COMMAND(JovAbortTask)
DROVAN_SIMPLE_COMMAND(JovReactivateArray)
DROVAN_SIMPLE_COMMAND(JovRecreateDevice)
DROVAN_SIMPLE_COMMAND(JovServiceArrayDelete)
DROVAN_SIMPLE_COMMAND(JovFailDrive)

#undef DROVAN_SIMPLE_COMMAND

class JovBlockUnblockIO : public LinuxJovennaCommand {
  public:
    JovBlockUnblockIO(int nodeKey, const DevicePath& path);
    // One object can block and later unblock: the header is kept.
    ReturnStructure block();
    ReturnStructure unblock();

  private:
    CommandTrace trace_{"JovBlockUnblockIO"};
};

class JovConfigureSingleDrive : public LinuxJovennaCommand {
  public:
    JovConfigureSingleDrive(int nodeKey, const DevicePath& path);
    ReturnStructure send(bool configure);

  private:
    CommandTrace trace_{"JovConfigureSingleDrive"};
};

class JovDriveCacheSettings : public LinuxJovennaCommand {
  public:
    JovDriveCacheSettings(int nodeKey, const DevicePath& path, int cacheMode);
    ReturnStructure send();

  private:
    CommandTrace trace_{"JovDriveCacheSettings"};
    int cacheMode_;
};

class JovInitializeArray : public LinuxJovennaCommand {
  public:
    JovInitializeArray(int nodeKey, const DevicePath& path, int initializeMode);
    ReturnStructure send();

  private:
    CommandTrace trace_{"JovInitializeArray"};
    int initializeMode_;
};

class JovServiceVerifyDevice : public LinuxJovennaCommand {
  public:
    JovServiceVerifyDevice(int nodeKey, const DevicePath& path, bool autofix, bool notification);
    ReturnStructure send();

  private:
    CommandTrace trace_{"JovServiceVerifyDevice"};
    uint8_t autofix_;
    uint8_t notification_;
};

class JovSetPriority : public LinuxJovennaCommand {
  public:
    JovSetPriority(int nodeKey, const DevicePath& path, int level);
    ReturnStructure send();
    // Level 0 → 64, 1 → 16, any other → 8.
    static uint16_t priorityCode(int level);

  private:
    CommandTrace trace_{"JovSetPriority"};
    int level_;
};

class JovRescan : public LinuxJovennaCommand {
  public:
    // Builds and sends; asynchronous when flag is true.
    JovRescan(int nodeKey, const DevicePath& path, bool flag);

  private:
    CommandTrace trace_{"JovRescan"};
};

}  // namespace ubo::drovan
