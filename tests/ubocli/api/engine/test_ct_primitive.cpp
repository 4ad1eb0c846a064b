/*
 * Tests CT_SendReceiveFIB, which sends one container command to the emulated adapter and gathers
 * its result, and OrvDumpAdapterMemory, which uses it to copy adapter memory into a host file. A
 * result too long for one reply comes back in three steps: a first command, then numbered piece
 * commands, then a stop, all sharing one handle. The tests check that order in the recorded
 * requests through ctCode and word. Injected reply faults show which status each phase turns into,
 * whether p1 to p3 change, and when a broken-off transfer is counted. The dump tests write /tmp
 * paths that land in a sandbox the test reads back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "emu/ubo/fib.h"
#include "tests/ubocli/api/core/adapter_fixture.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/api/maintenance/memory_dump.h"

namespace {

using namespace ubo;
namespace fs = std::filesystem;
using CtPrimitiveTest = ubotest::AdapterTest;

// The container command code of a recorded ContainerCommand FIB.
uint32_t ctCode(const uboemu::RecordedRequest& r) {
    // Command fields start 32 bytes into the recorded record, and the code is their second word.
    return ubotest::AdapterTest::word(r.record, 32 + 4);
}

// A 433-byte result takes two pieces. The adapter sees code 96 carrying the full length, then
// pieces 0 and 1 with code 83, then a stop with code 84.
TEST_F(CtPrimitiveTest, AResultOf433BytesComesInTwoPiecesAndAStop) {
    ORVAPI_CONTEXT& c = open();
    // The 0xEE fill ensures every byte compared at the end was written from adapter memory.
    std::vector<uint8_t> out(433, 0xEE);
    uint32_t p1 = 0x1000;
    uint64_t before = uboemu::requestCount();
    EXPECT_EQ(CT_SendReceiveFIB(c, CT_GET_MEMORY, &p1, nullptr, nullptr, nullptr, 0, out.data(),
                                433, true),
              ORV_STS_OK);
    // On success, p1 is overwritten with the reply code, replacing the address passed in.
    EXPECT_EQ(p1, kCtReplyMemory);  // the command's own reply code
    auto sent = since(before);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(ctCode(sent[0]), 96u);
    EXPECT_EQ(word(sent[0].record, 32 + 28), 433u);  // out length
    EXPECT_EQ(ctCode(sent[1]), 83u);
    EXPECT_EQ(word(sent[1].record, 32 + 24), 0u);  // piece 0
    EXPECT_EQ(ctCode(sent[2]), 83u);
    EXPECT_EQ(word(sent[2].record, 32 + 24), 1u);
    EXPECT_EQ(ctCode(sent[3]), 84u);
    // Word 20 of the command area carries the transfer handle, and the first piece and the stop
    // must share it.
    EXPECT_EQ(word(sent[1].record, 32 + 20), word(sent[3].record, 32 + 20));  // one handle
    for (uint32_t i = 0; i < 433; ++i) ASSERT_EQ(out[i], uboemu::memoryByte(0x1000 + i)) << i;
}

// Each case loads one reply fault for one command code. It then checks the status, p1, and whether
// the broken-transfer count rose. The 16-byte outputs run in one phase and the 840-byte outputs in
// two.
TEST_F(CtPrimitiveTest, InjectedReplies) {
    struct Case {
        const char* name;
        const char* fault;  // the adapter's "reply" fault
        uint32_t outLength;
        ORV_STATUS status;
        uint32_t p1;    // after the call (0x40 = unchanged)
        bool brokeOff;  // counted as a transfer that broke off part-way
    } cases[] = {
        {"bad status", R"({"type": "reply", "code": 96, "status": 1})", 16, 37, 0x40, false},
        {"wrong echo", R"({"type": "reply", "code": 96, "echo": 95})", 16, 38, 0x40, false},
        {"one phase too long", R"({"type": "reply", "code": 96, "reply": 214})", 840, 110, 0x40,
         false},
        {"piece with a bad status", R"({"type": "reply", "code": 83, "status": 2})", 840, 37, 0x40,
         true},
        {"piece with a wrong echo", R"({"type": "reply", "code": 83, "echo": 82})", 840, 38, 0x40,
         true},
        {"stop with an odd reply", R"({"type": "reply", "code": 84, "reply": 5})", 840, 1, 5,
         false},
        {"stop with a bad status", R"({"type": "reply", "code": 84, "status": 1})", 840, 37, 0x40,
         true},
        {"no fault, two phases", R"({"type": "reply", "code": 1})", 840, 1, 214, false},
        {"no fault, one phase", R"({"type": "reply", "code": 1})", 16, 1, 214, false},
    };
    for (const Case& k : cases) {
        // A fresh scenario before each open gives every case an adapter carrying only its own
        // fault.
        load(std::string(R"({"ubo": {"adapters": [{"host": 0, "faults": [)") + k.fault + "]}]}}");
        ORVAPI_CONTEXT& c = open();
        std::vector<uint8_t> out(k.outLength);
        uint32_t p1 = 0x40, p2 = 7, p3 = 8;
        // CT_BrokenTransfers is a running total, so only its rise across this call is compared.
        const uint64_t broken = CT_BrokenTransfers();
        EXPECT_EQ(CT_SendReceiveFIB(c, CT_GET_MEMORY, &p1, &p2, &p3, nullptr, 0, out.data(),
                                    k.outLength, false),
                  k.status)
            << k.name;
        EXPECT_EQ(CT_BrokenTransfers() - broken, k.brokeOff ? 1u : 0u) << k.name;
        EXPECT_EQ(p1, k.p1) << k.name;
        // A failed call leaves p2 and p3 untouched. Repeating it with the last argument true
        // throws the status it returned before.
        if (k.status != ORV_STS_OK) {
            EXPECT_EQ(p2, 7u) << k.name;
            EXPECT_EQ(p3, 8u) << k.name;
            try {
                CT_SendReceiveFIB(c, CT_GET_MEMORY, &p1, &p2, &p3, nullptr, 0, out.data(),
                                  k.outLength, true);
                ADD_FAILURE() << k.name << ": nothing thrown";
            } catch (ORV_STATUS s) {
                EXPECT_EQ(s, k.status) << k.name;
            }
        }
        // Closes this case's channel before the next case loads its scenario and opens again.
        faos_CloseChannelToAdapter(c);
    }
}

// Input longer than one block is refused with ORV_STS_CT_TOO_LONG before anything reaches the
// adapter, as the unchanged request count shows.
TEST_F(CtPrimitiveTest, InDataBeyondOneBlockIsRefusedUnsent) {
    ORVAPI_CONTEXT& c = open();
    uint8_t in[433] = {};
    uint64_t before = uboemu::requestCount();
    EXPECT_EQ(CT_SendReceiveFIB(c, 179, nullptr, nullptr, nullptr, in, 433, nullptr, 0, false),
              ORV_STS_CT_TOO_LONG);
    EXPECT_EQ(uboemu::requestCount(), before);
}

// For adapter 0, the call returns 1 and the object begins with the NUL-terminated text adapter0.
TEST_F(CtPrimitiveTest, TheNameServerObject) {
    ORVAPI_CONTEXT& c = open();
    uint8_t object[kNameSrvObjectSize] = {};
    EXPECT_EQ(CT_GetNameSrvObj(c, 0, object), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(object), "adapter0");
}

class MemoryDumpTest : public ubotest::AdapterTest {
  protected:
    // Maps a /tmp name to the matching path inside the test sandbox, where the dump writes its
    // file.
    std::string file(const char* name) { return inSandbox(std::string("/tmp/") + name); }
};

// 1300 bytes from 0x2000 are read as 512, 512 and 1300 - 1024 = 276 bytes, at 0x2000, 0x2200 and
// 0x2400, since 0x200 is 512. The file ends up with only owner read and write permission.
TEST_F(MemoryDumpTest, CopiesInPiecesOf512Bytes) {
    ORVAPI_CONTEXT& c = open();
    uint64_t before = uboemu::requestCount();
    EXPECT_EQ(OrvDumpAdapterMemory(c.handle, 0x2000, 1300, false, "/tmp/mem.bin"), ORV_STS_OK);
    std::vector<std::pair<uint32_t, uint32_t>> reads;  // address, length
    for (const auto& r : since(before))
        if (ctCode(r) == 96) reads.push_back({word(r.record, 32 + 8), word(r.record, 32 + 28)});
    std::vector<std::pair<uint32_t, uint32_t>> want = {{0x2000, 512}, {0x2200, 512}, {0x2400, 276}};
    EXPECT_EQ(reads, want);
    std::string bytes = ubotest::readHostFile(file("mem.bin"));
    ASSERT_EQ(bytes.size(), 1300u);
    for (uint32_t i = 0; i < 1300; ++i)
        ASSERT_EQ(static_cast<uint8_t>(bytes[i]), uboemu::memoryByte(0x2000 + i)) << i;
    EXPECT_EQ(fs::status(file("mem.bin")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Without the overwrite flag, an existing file gives 414 and keeps its contents; with the flag, it
// is replaced. A symbolic link or a directory gives 415 with the flag set, as does a missing
// parent directory without it. The link without the flag gives 414, and the link's target keeps
// its 16 bytes. A zero-length copy still creates or empties the file.
TEST_F(MemoryDumpTest, AnExistingFileIsKeptUnlessOverwriteAndALinkIsNeverFollowed) {
    ORVAPI_CONTEXT& c = open();
    { std::ofstream(file("old.bin")) << "keep"; }
    EXPECT_EQ(OrvDumpAdapterMemory(c.handle, 0, 16, false, "/tmp/old.bin"), 414);
    EXPECT_EQ(ubotest::readHostFile(file("old.bin")), "keep");
    EXPECT_EQ(OrvDumpAdapterMemory(c.handle, 0, 16, true, "/tmp/old.bin"), ORV_STS_OK);
    EXPECT_EQ(ubotest::readHostFile(file("old.bin")).size(), 16u);

    fs::create_symlink(file("old.bin"), file("link.bin"));
    EXPECT_EQ(OrvDumpAdapterMemory(c.handle, 0, 4, true, "/tmp/link.bin"), 415);
    EXPECT_EQ(OrvDumpAdapterMemory(c.handle, 0, 4, false, "/tmp/link.bin"), 414);
    EXPECT_EQ(ubotest::readHostFile(file("old.bin")).size(), 16u);
    fs::create_directory(file("dir"));
    EXPECT_EQ(OrvDumpAdapterMemory(c.handle, 0, 4, true, "/tmp/dir"), 415);
    EXPECT_EQ(OrvDumpAdapterMemory(c.handle, 0, 4, false, "/tmp/nodir/x.bin"), 415);
    // Nothing to copy: the file is made (or emptied) all the same.
    EXPECT_EQ(OrvDumpAdapterMemory(c.handle, 0, 0, true, "/tmp/old.bin"), ORV_STS_OK);
    EXPECT_EQ(ubotest::readHostFile(file("old.bin")), "");
}

// The adapter has 1024 bytes of memory, so asking for 2048 fails with ORV_STS_GENERAL_FAILURE, and
// the 1024 bytes already copied stay in the file. An unknown access type gives 123 before any file
// exists, and an unknown handle gives 9.
TEST_F(MemoryDumpTest, ARefusedReadEndsTheCopyAndKeepsWhatWasWritten) {
    load(R"({"ubo": {"adapters": [{"host": 0, "info": {"memory_size": 1024}}]}})");
    ORVAPI_CONTEXT& c = open();
    EXPECT_EQ(OrvDumpAdapterMemory(c.handle, 0, 2048, false, "/tmp/part.bin"),
              ORV_STS_GENERAL_FAILURE);
    EXPECT_EQ(ubotest::readHostFile(file("part.bin")).size(), 1024u);
    c.accessType = ORV_ACC_UNKNOWN;
    EXPECT_EQ(OrvDumpAdapterMemory(c.handle, 0, 16, false, "/tmp/x.bin"), 123);
    EXPECT_FALSE(fs::exists(file("x.bin")));
    EXPECT_EQ(OrvDumpAdapterMemory(0x9999, 0, 16, false, "/tmp/x.bin"), 9);
}

}  // namespace
