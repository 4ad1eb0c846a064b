// Message classes, built-in message tables, message files and the ring of
// formatted message strings.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vk {

// One row of a built-in table; a table ends with a row of code -1 and "".
struct MessageRow {
    int32_t code;
    const char* text;
};

// Ten heap strings handed out in turn, so callers may use a result without
// freeing it as long as they keep no more than ten at a time.
struct MessageRing {
    uint8_t busy;
    char* slots[10];
    uint8_t next;
};

void err_ring_init(MessageRing* ring);
void err_ring_free(MessageRing* ring);

// The process-wide ring, built on first use.
MessageRing* err_global_ring();

// Formatted line "(0x%02X:0x%04X): %s" (or a class's own form) in the ring,
// or the constant empty text when the class is invalid or there is no text.
const char* err_get_message(MessageRing* ring, uint32_t cls, int32_t code, const char* directory,
                            uint8_t language);
// Built-in text, unformatted, or "".
const char* err_builtin_message(MessageRing* ring, uint32_t cls, uint32_t code);
// Text from the language's message file into buffer (1024 bytes), or "".
const char* err_file_message(MessageRing* ring, char buffer[1024], int32_t cls, int32_t code,
                             const char* directory, uint8_t language);

// Language code of an index (0 "en" .. 7 "it"), or null past the table.
const char* err_language_code(uint32_t language);

// Test hook: the allocator of ring strings (released with free()). Null
// restores malloc. Returns the allocator in force before the call.
using MessageAllocator = void* (*)(size_t size);
MessageAllocator err_set_ring_allocator(MessageAllocator allocator);

}  // namespace vk
