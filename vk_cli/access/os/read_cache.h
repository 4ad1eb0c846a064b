// Replies to parameter reads, kept for the length of one command.
//
// One command asks for the same few values many times over: every unit
// getter first checks the unit status array, every drive getter the drive
// status array. Such values change only when something other than a read is
// sent to a controller, so the transports drop every kept reply as soon as
// any request goes out that is not a parameter read (a write, a task, a
// lock, a rescan, an event read, to any controller). Replies are kept only
// while a command runs (a CommandReadScope lives); outside one, every read
// goes to the controller. Which tables may be kept is the caller's choice:
// only those whose reads have no side effect.
#pragma once

#include <cstdint>

namespace vk {

// Copies a kept reply of `size` bytes into `out`; false when none is kept.
bool read_cache_find(uint8_t controller, uint16_t table, uint16_t id, uint32_t size, void* out);
void read_cache_store(uint8_t controller, uint16_t table, uint16_t id, uint32_t size,
                      const void* reply);
// Drops every kept reply.
void read_cache_clear();

// Keeps replies while it lives; they are dropped when it starts and ends.
class CommandReadScope {
  public:
    CommandReadScope();
    ~CommandReadScope();
    CommandReadScope(const CommandReadScope&) = delete;
    CommandReadScope& operator=(const CommandReadScope&) = delete;
};

// Marks the requests sent while it lives as parameter reads, which leave the
// kept replies in place.
class ReadOnlyScope {
  public:
    ReadOnlyScope();
    ~ReadOnlyScope();
    ReadOnlyScope(const ReadOnlyScope&) = delete;
    ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;
};

// Called by the transports for every request they send.
void read_cache_note_request();

}  // namespace vk
