// The controller's flash: firmware command 0x56 takes an image in chunks.
// The image's length comes from its first chunk (the u32 at offset 4 of the
// image header); every chunk but the last is answered with 0x0231 "Next
// image buffer expected". A complete image replaces the controller's
// firmware version (header offset 48) and SRL (offset 24), unless the
// scenario tells the flash to find a checksum error (0x0234), which throws
// the image away.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vkemu {

struct CorvaneCall;

struct Flash {
    uint32_t expected = 0;         // length of the image being received; 0: none
    uint32_t received = 0;         // its bytes so far
    std::vector<uint32_t> chunks;  // chunk lengths of the image being received or the last one
    std::vector<uint8_t> header;   // the first 64 bytes of the image being received
    int images = 0;                // images written
    int checksumErrors = 0;        // complete images still to be refused with 0x0234
};

// A firmware version as the scenario keeps it. The controller takes any
// bytes as the version of an image, and a JSON text holds only UTF-8: each
// byte that is no part of a UTF-8 character is kept as \xHH (upper-case
// hex) and a backslash as \\, so that the text gives the bytes back as they
// were (a backslash before anything else stands for itself).
std::string versionText(const std::string& bytes);
std::string versionBytes(const std::string& text);

// The controller's "flash" object; absent: an idle flash.
Flash compileFlash(const nlohmann::json& controller, const std::string& where);

// 0x56: byte 1 = 2 + host words, u16 at 6 = 8, data = the chunk (at most
// 8192 bytes). The driver passes chunks only while its lock is held.
void downloadChunk(CorvaneCall& call);

}  // namespace vkemu
