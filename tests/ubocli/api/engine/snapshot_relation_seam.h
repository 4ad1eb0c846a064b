// The emulated seam on which chosen snapshot containers' information
// records name other relations than the adapter holds: the words the
// record carries at 540 (source) and 544 (backing) are replaced in the
// piece of the transfer that holds them.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

#include "tests/ubocli/os/fast_clock_seam.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/os/wire/orv_driver.h"

namespace ubotest {

class SnapshotRelations : public FastClockSeam {
  public:
    // Container `number`'s record names `source` and `backing`.
    void name(uint32_t number, uint32_t source, uint32_t backing) {
        relations_[number] = {source, backing};
    }
    int ioctl(int fd, unsigned long request, void* arg) override {
        uint8_t* data = static_cast<uint8_t*>(arg) + kData;
        uint32_t w[kWords] = {};  // VM command, code, parameters 1-3, handle, piece
        if (request == ORVCTL_SENDFIB) std::memcpy(w, data, sizeof w);
        const int rc = FastClockSeam::ioctl(fd, request, arg);
        if (rc != 0 || request != ORVCTL_SENDFIB || w[0] != kVmContainerConfig) return rc;
        if (w[1] == ubo::CT_GET_CONTAINER_INFO && relations_.count(w[2]) != 0) {
            uint32_t handle = 0;
            std::memcpy(&handle, data + 4 * kHandleWord, 4);
            pending_[handle] = w[2];
        } else if (w[1] == ubo::CT_CONTINUE_DATA && w[kPieceWord] == kPiece) {
            auto it = pending_.find(w[kHandleWord]);
            if (it == pending_.end()) return rc;
            const auto [source, backing] = relations_[it->second];
            std::memcpy(data + kPayload + kSourceAt - kPiece * kPieceBytes, &source, 4);
            std::memcpy(data + kPayload + kBackingAt - kPiece * kPieceBytes, &backing, 4);
        }
        return rc;
    }

  private:
    static constexpr size_t kData = 32, kPayload = 32, kWords = 7, kHandleWord = 5, kPieceWord = 6;
    static constexpr uint32_t kVmContainerConfig = 2;
    // The relation words lie in the second piece of the 840-byte record.
    static constexpr uint32_t kPiece = 1, kPieceBytes = 432, kSourceAt = 540, kBackingAt = 544;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> relations_;
    std::map<uint32_t, uint32_t> pending_;  // transfer handle: container
};

}  // namespace ubotest
