#include <fstream>
#include <sstream>

#include "tests/ubocli/drovan/library/library_fixture.h"

namespace drovanlib {
namespace {

std::string fixture(const char* name) {
    std::ifstream in(std::string(TEST_FIXTURES) + "/drovan/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The whole tree of the emulator's default Drovan adapter: a SATA channel
// with four disks, a mirror over the first two and the fourth as a global
// spare.
TEST_F(LibraryTest, SystemConfigOfTheDefaultAdapterIsTheGoldenText) {
    const std::string xml = rebuild();
    const std::string golden = fixture("default_system_config.xml");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(xml, golden);
    EXPECT_EQ(xml.rfind("<System>\n<Controller controllerID =\"0\" controllerType =\"512\"", 0),
              0u);
}

}  // namespace
}  // namespace drovanlib
