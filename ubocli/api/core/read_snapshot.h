// One command's view of the adapters. While a ReadSnapshot lives on a thread,
// the answers the adapters give that thread's read-only requests are kept, and
// the same request asked again is answered from them: a command that looks at
// the configuration from several sides (a container's record, its members'
// records, the partition list, the disks' sets) asks the adapter for each
// thing once and sees one state throughout. Any other request sent meanwhile
// may change what the adapter answers, so it forgets everything kept. Other
// threads (the adapter-event thread) and code outside a snapshot are not
// affected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "ubocli/os/wire/orv_fib.h"

namespace ubo {

class ReadSnapshot {
  public:
    ReadSnapshot();
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

  private:
    bool outermost_;
};

namespace snapshot {

// The request paths that keep answers; a request of one path never matches
// another's.
enum class Path : uint8_t { ContainerCommand, Fib, QueryDisk };

// True while a snapshot lives on this thread.
bool Active();
// Copies the kept answer to `request` of `path` on `context` into `answer`
// (exactly its size); false when none is kept.
bool Recall(const void* context, Path path, std::span<const uint8_t> request,
            std::span<uint8_t> answer);
void Keep(const void* context, Path path, std::span<const uint8_t> request,
          std::span<const uint8_t> answer);
// A request that may change the adapter: nothing kept holds any more.
void Forget();

// Container commands that only read the adapter's state.
bool ContainerCommandOnlyReads(uint32_t code);
// Whether a FIB only reads: a container command that does (or a piece of
// its transfer), a disk-set record read by id or by device, the node
// information, or a job list or job report of the event service.
bool FibOnlyReads(const ORV_FIB& fib);
// A FIB whose whole answer comes back in the block itself, so that the block
// can be kept: the disk-set reads and the event service's job requests.
bool FibAnsweredInPlace(const ORV_FIB& fib);

}  // namespace snapshot

}  // namespace ubo
