// The emulated seam on which the container numbers the host cannot see all
// read as taken once the highest number has been asked about twice: the
// second search for the highest free number then finds one the host sees.
#pragma once

#include <cstdint>
#include <cstring>

#include "tests/ubocli/os/fast_clock_seam.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/os/wire/orv_driver.h"

namespace ubotest {

class HiddenNumbersTakenLater : public FastClockSeam {
  public:
    HiddenNumbersTakenLater(uint32_t highest, uint32_t visible)
        : highest_(highest), visible_(visible) {}
    int ioctl(int fd, unsigned long request, void* arg) override {
        uint32_t w[3] = {};  // VM command, container command, parameter 1
        if (request == ORVCTL_SENDFIB) std::memcpy(w, static_cast<uint8_t*>(arg) + 32, 12);
        const bool exists = w[0] == 2 && w[1] == ubo::CT_CONTAINER_EXISTS;
        if (exists && w[2] == highest_) ++highestAsked_;
        const int rc = FastClockSeam::ioctl(fd, request, arg);
        if (rc == 0 && exists && highestAsked_ >= 2 && w[2] >= visible_) {
            const uint32_t taken = 1;
            std::memcpy(static_cast<uint8_t*>(arg) + 40, &taken, 4);
        }
        return rc;
    }

  private:
    uint32_t highest_, visible_;
    int highestAsked_ = 0;
};

}  // namespace ubotest
