// The emulated seam on which every move of a container is aimed at a number
// already taken: the adapter refuses the move and nothing moves.
#pragma once

#include <cstdint>
#include <cstring>

#include "tests/ubocli/os/fast_clock_seam.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/os/wire/orv_driver.h"

namespace ubotest {

class MovesRefused : public FastClockSeam {
  public:
    explicit MovesRefused(uint32_t taken) : taken_(taken) {}
    int ioctl(int fd, unsigned long request, void* arg) override {
        // VM command, container command, parameter 1, parameter 2 (the
        // destination of a move).
        uint8_t* words = static_cast<uint8_t*>(arg) + 32;
        uint32_t w[2] = {};
        if (request == ORVCTL_SENDFIB) std::memcpy(w, words, sizeof w);
        if (w[0] == 2 && w[1] == ubo::CT_MOVE_CONTAINER) std::memcpy(words + 12, &taken_, 4);
        return FastClockSeam::ioctl(fd, request, arg);
    }

  private:
    uint32_t taken_;
};

}  // namespace ubotest
