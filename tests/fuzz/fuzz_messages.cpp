// Message files of the localized error texts: the input is the file, looked
// up for the classes that have files, in every language, and through the
// formatter that hands the text to the shell.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "tests/vk_cli/support/fake_seam.h"
#include "vk_cli/access/errors/messages.h"

namespace {

constexpr const char* kDirectory = "/usr/share/vk";
const uint32_t kClassesWithFiles[] = {3,  4,  5,  6,  7,  11, 12, 14, 15,
                                      16, 17, 18, 19, 22, 23, 25, 26};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vktest::FakeSeam seam;
    FuzzedDataProvider in(data, size);
    const uint32_t cls = in.PickValueInArray(kClassesWithFiles);
    const int32_t code = in.ConsumeIntegral<int32_t>();
    const uint8_t language = in.ConsumeIntegralInRange<uint8_t>(1, 8);
    const std::string file = in.ConsumeRemainingBytesAsString();
    seam.files.clear();
    // The same text under every prefix and language: the look-up picks one.
    for (const char* prefix : {"vk_msg_", "hlx_msg_"})
        for (uint8_t l = 1; l < 8; ++l)
            if (const char* lc = vk::err_language_code(l))
                seam.files[std::string(kDirectory) + "/" + prefix + lc] = file;
    char buffer[1024];
    vk::err_file_message(nullptr, buffer, int32_t(cls), code, kDirectory, language);
    vk::err_get_message(vk::err_global_ring(), cls, code, kDirectory, language);
    return 0;
}
