/*
 * Exports the adapter's array metadata into a caller's buffer and imports it back, checking the
 * block layout and how import treats gone drives, odd entries and malformed blocks. The block is a
 * 1024-byte header followed by one 292-byte entry per array image, each a 64-byte entry header and
 * a 228-byte image. With two images the whole block is 1024 + 2 * 292 = 1608 bytes. Import is
 * driven with exported blocks that are edited byte by byte.
 */
#include <cstring>

#include "tests/ubocli/drovan/library/library_fixture.h"
#include "ubocli/drovan/transport/wire.h"

namespace drovanlib {
namespace {

using ubo::drovan::wire::le32;

// A mirror over drives 0 and 1, which gives the export its two images; drive 2 stays free.
const std::string kMirrorAndFree = adapterScenario(
    R"([{"type": "sata", "devices": [{"id": 0, "capacity": 100000},
        {"id": 1, "capacity": 100000}, {"id": 2, "capacity": 100000}]}])",
    R"([{"raid": "raid1", "unique_id": 4661, "members": [
          {"channel": 0, "id": 0, "blocks": 50000}, {"channel": 0, "id": 1, "blocks": 50000}]}])");

TEST_F(LibraryTest, ExportHoldsTheArrayImages) {
    load(kMirrorAndFree);
    rebuild();
    // One byte short of the 1608 the export needs: it must fail with -3 and leave every byte of
    // the buffer zero.
    ByteBuffer small(1607);
    EXPECT_EQ(lib_->exportConfiguration(Addr(0), &small).GetReturnCode(), -3);
    EXPECT_EQ(std::count(small.getData(), small.getData() + 1607, 0), 1607);
    ByteBuffer block(2000);
    ASSERT_EQ(lib_->exportConfiguration(Addr(0), &block).GetReturnCode(), 0);
    const uint8_t* b = block.getData();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 4), "QUON");
    EXPECT_EQ(le32(b + 4), 1024u);
    EXPECT_EQ(le32(b + 8), 1u);
    EXPECT_EQ(le32(b + 12), 2u);
    EXPECT_EQ(le32(b + 16), 1608u);
    // At each entry, offset 4 holds the path length (52) and offset 8 the image length (228); the
    // image text starts 64 bytes in.
    EXPECT_EQ(le32(b + 1024 + 4), 52u);
    EXPECT_EQ(le32(b + 1024 + 8), 228u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b) + 1024 + 64, 13), "TELMORA ARRAY");
    // A larger buffer keeps its own length; the export fills only the first 1608 bytes.
    EXPECT_EQ(block.getLength(), 2000);
}

TEST_F(LibraryTest, ImportWritesKnownDrivesAndRefusesBadBlocks) {
    load(kMirrorAndFree);
    rebuild();
    ByteBuffer block(1608);
    ASSERT_EQ(lib_->exportConfiguration(Addr(0), &block).GetReturnCode(), 0);
    // Whole: both images go back to their drives.
    uint64_t since = mark();
    EXPECT_EQ(lib_->importConfiguration(Addr(0), 2, &block), ReturnStructure());
    std::vector<int> written;
    for (const Bytes& b : sentSince(since))
        if (opcode(b) == 0x99) written.push_back(target(b).path[3]);
    EXPECT_EQ(written, (std::vector<int>{0, 1}));
    // A drive that is gone is skipped; an entry of type 1 fails the import
    // after the rest is done.
    ByteBuffer edited(block);
    edited.getData()[1024 + 12 + 4 + 3] = 9;                     // first entry names drive 9
    ubo::drovan::wire::put32(edited.getData() + 1024 + 292, 1);  // second is type 1
    since = mark();
    EXPECT_EQ(lib_->importConfiguration(Addr(0), 2, &edited).GetReturnCode(), -9);
    // Nothing at all is sent: the first entry's drive is gone and the second's type fails the
    // import.
    EXPECT_EQ(mark(), since);
    // An entry whose path is not of a path's length is passed over and the
    // rest processed; as a type-1 entry it still fails the import.
    const uint8_t* first = block.getData() + 1024;
    const uint8_t* second = first + 292;
    // Rebuilds the block with the first entry's path 8 bytes longer: the 1024-byte header, the
    // first entry's 64-byte header with a path length of 60, 8 zero bytes, its image, then the
    // second entry whole. Offset 16 is set to the new total, 1616.
    std::vector<uint8_t> odd(first - 1024, first);
    odd.insert(odd.end(), first, first + 64);
    ubo::drovan::wire::put32(odd.data() + 1024 + 4, 60);
    odd.insert(odd.end(), 8, 0);
    odd.insert(odd.end(), first + 64, second);
    odd.insert(odd.end(), second, second + 292);
    ubo::drovan::wire::put32(odd.data() + 16, static_cast<uint32_t>(odd.size()));
    for (const uint32_t type : {0u, 1u}) {
        SCOPED_TRACE(type);
        ubo::drovan::wire::put32(odd.data() + 1024, type);
        ByteBuffer passed(static_cast<int>(odd.size()), odd.data());
        since = mark();
        EXPECT_EQ(lib_->importConfiguration(Addr(0), 2, &passed).GetReturnCode(),
                  type == 1 ? -9 : 0);
        written.clear();
        for (const Bytes& b : sentSince(since))
            if (opcode(b) == 0x99) written.push_back(target(b).path[3]);
        // Either way only drive 1, the second entry, is written; the odd-length entry is skipped.
        EXPECT_EQ(written, (std::vector<int>{1}));
    }
    // Refusals, with nothing written.
    const auto refused = [&](ByteBuffer& buffer, const char* what) {
        SCOPED_TRACE(what);
        const uint64_t before = mark();
        const ReturnStructure r = lib_->importConfiguration(Addr(0), 2, &buffer);
        EXPECT_EQ(r.GetReturnCode(), -2);
        EXPECT_EQ(r.GetAPIReturnCode(), 21);
        EXPECT_EQ(mark(), before);
    };
    ByteBuffer shortBlock(1027, block.getData());
    refused(shortBlock, "1027 bytes");
    ByteBuffer unsigned_(block);
    unsigned_.getData()[0] = 'X';
    refused(unsigned_, "signature");
    ByteBuffer counted(block);
    // Three entries would need 1024 + 3 * 292 = 1900 bytes, more than the 1608 the block holds.
    ubo::drovan::wire::put32(counted.getData() + 12, 3);  // one entry more than the block holds
    refused(counted, "entry count");
    ByteBuffer longPath(block);
    // Without the 8 inserted bytes, a path length of 60 runs the entry past the block's end, so
    // the import is refused rather than skipping that entry.
    ubo::drovan::wire::put32(longPath.getData() + 1024 + 4, 60);
    refused(longPath, "a longer path runs past the end");
    ByteBuffer cut(1608 - 1, block.getData());
    refused(cut, "entry past the end");
    // The same valid block, with 1 instead of 2 as the second argument, is refused.
    EXPECT_EQ(lib_->importConfiguration(Addr(0), 1, &block).GetReturnCode(), -2);
}

}  // namespace
}  // namespace drovanlib
