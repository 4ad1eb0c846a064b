/*
 * Gives each generation's parameter sizes from text rows that are turned into fixed arrays while
 * compiling. `compileRows` parses each row's "id:bytes" pairs into an array indexed by id and
 * rejects overlapping rows, and `lookup` scans the compiled rows for the one whose span holds the
 * table. Corvane sizes are keyed by canonical table names, which `corvaneCanonicalTable` derives
 * from wire values, and the two `Variable` predicates name the parameters whose length the caller
 * picks.
 */
#include "emu/vk/param_tables.h"

#include <array>
#include <cstddef>

namespace vkemu {

namespace {

// One row covers `count` consecutive tables with the same id layout: {0x200, 128, ...} covers
// tables 0x200 to 0x27F.
struct SizeRow {
    uint16_t first;     // first table of the row
    uint16_t count;     // number of consecutive tables (ports, units, slots, phys)
    uint16_t ids;       // ids 0 .. ids-1 may be defined
    const char* sizes;  // "id:bytes ..."
};

// The firmware's size table, row by row.
constexpr SizeRow kCorvaneRows[] = {
    {0x402, 1, 22,
     "1:2 2:16 3:16 4:16 5:8 6:8 7:8 8:16 9:20 10:4 11:4 12:8 13:16 14:4 15:4 16:4 17:4 18:8 "
     "19:8 20:4 21:8"},
    {2, 1, 4, "1:2 2:2 3:128"},
    {3, 1, 4, "1:2 2:2 3:32"},
    {8, 1, 10, "1:2 2:1 3:1024 4:32"},
    {0x200, 128, 40,
     "1:2 2:4 3:40 4:20 5:2 6:2 7:2 8:2 9:2 10:2 11:1 12:1 13:4 14:8 15:1 16:1 17:1 18:1 19:2 "
     "20:2 21:2 22:2 23:8 24:1 25:1 26:1 27:8 28:8 29:8 30:1 31:1 32:1 33:2"},
    {0x300, 32, 32,
     "1:2 2:1 3:1 4:4 5:2 6:2 7:1 8:1 9:2 10:1 11:20 12:8 13:1 14:1 15:1 16:1 17:21 18:20 19:8 "
     "20:1 21:1 22:2 23:2 24:2 25:20 26:1 27:1 28:1 29:1"},
    {0x403, 1, 64,
     "1:2 2:2 3:1 4:4 5:4 6:4 7:1 8:1 9:1 10:1 11:1 12:1024 13:8192 14:8192 15:2 16:2 17:1 18:1 "
     "19:1 20:1 21:8 22:1 23:1 24:1 25:1 26:4 27:1 28:1 29:8 30:4 31:4 32:4 33:1 34:1 35:1 36:1 "
     "37:1 38:1 39:2 40:2 41:2 42:1 43:8 44:1 45:4 46:1 47:4 48:4 49:4 50:4 51:4 52:1 53:1 54:1 "
     "55:1 56:2 57:1 58:2"},
    {0x840C, 1, 16, "2:1 3:1 4:1 5:1 6:1 7:1 8:2 9:2 10:1 11:2 12:8 13:1 14:1 15:2"},
    {0x8410, 16, 8, "2:2 3:4 4:4"},
    {0x8006, 1, 27,
     "2:4 3:20 4:16 5:16 6:1 7:32 8:12 9:12 10:1 11:1 12:4 13:1 15:2 16:2 17:2 18:1 19:4 20:2 "
     "21:12 22:12 23:1 24:1 25:2 26:2"},
    {9, 1, 7, "2:2 3:512 4:1 5:28 6:20"},
    {10, 1, 6, "2:1 3:1 4:2 5:1"},
    {1, 1, 8, "1:2 2:1"},
    {0x80, 128, 8, "1:2 2:1 3:1 4:1 5:1 6:8 7:2"},
    {0x407, 1, 18,
     "1:2 2:4 3:4 4:4 5:4 6:32832 7:4 8:4 9:4 10:4 11:4 12:4 13:4 14:8 15:4 16:8 17:8"},
};

// Tables of the older generation (16 ports, 16 units).
constexpr SizeRow kTarsisRows[] = {
    {0x402, 1, 11, "2:16 3:16 4:16 5:8 6:8 7:8 8:16 9:20 10:4"},
    {0x403, 1, 4, "3:1"},
    {0x405, 1, 5, "3:1 4:1"},
    {0x406, 1, 3, "2:16"},
    {2, 1, 4, "2:2 3:16"},
    {3, 1, 4, "2:2 3:16"},
    {0x200, 16, 15, "2:4 3:40 4:20 11:1 14:8"},
    {0x300, 16, 8, "5:2 6:512 7:1"},
};

// Longest id list of a table.
constexpr size_t kMaxIds = 64;

// Sizes are kept for `kMaxIds` ids whatever `ids` is; entries past `ids` stay 0 and `lookup` never
// reads them.
struct CompiledRow {
    uint16_t first = 0, count = 0, ids = 0;
    std::array<uint32_t, kMaxIds> size{};  // by id; 0: not defined
};

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Advances `p` past the digits it reads; a `throw` reached during constant evaluation makes the
// expression non-constant, so a bad table fails to compile.
constexpr uint32_t number(const char*& p) {
    if (!isDigit(*p)) throw "size table: a number expected";
    uint32_t n = 0;
    while (isDigit(*p)) n = n * 10 + static_cast<uint32_t>(*p++ - '0');
    return n;
}

// Reads one row's "id:bytes ..." text. Evaluated while compiling: a slip in
// the table (a malformed pair, an id outside the row, an id twice, a size of
// 0, rows that overlap) stops the build.
constexpr CompiledRow compileRow(const SizeRow& row) {
    // Keeping `ids` within `kMaxIds` keeps every `size[id]` below in range.
    if (row.ids > kMaxIds || row.count == 0) throw "size table: bad row shape";
    CompiledRow c{row.first, row.count, row.ids, {}};
    for (const char* p = row.sizes; *p;) {
        uint32_t id = number(p);
        if (*p++ != ':') throw "size table: ':' expected";
        uint32_t size = number(p);
        if (id >= row.ids) throw "size table: id outside its row";
        // A non-zero entry can only come from an earlier pair, because sizes of 0 are refused just
        // below.
        if (c.size[id] != 0) throw "size table: id twice";
        if (size == 0) throw "size table: size 0";
        c.size[id] = size;
        // Pairs are separated by one or more spaces; trailing spaces are allowed.
        if (*p && *p != ' ') throw "size table: ' ' expected";
        while (*p == ' ') ++p;
    }
    return c;
}

template <size_t N>
constexpr std::array<CompiledRow, N> compileRows(const SizeRow (&rows)[N]) {
    std::array<CompiledRow, N> out{};
    for (size_t i = 0; i < N; ++i) {
        out[i] = compileRow(rows[i]);
        // Spans are half-open, [first, first + count): 0x8410 with 16 tables ends before 0x8420
        // and leaves 0x840C clear.
        for (size_t j = 0; j < i; ++j)
            if (rows[i].first < rows[j].first + rows[j].count &&
                rows[j].first < rows[i].first + rows[i].count)
                throw "size table: rows overlap";
    }
    return out;
}

// Both initialisers are `constexpr`, so the checks in `compileRow` run while compiling, not at
// start-up.
constexpr auto kCorvaneSizes = compileRows(kCorvaneRows);
constexpr auto kTarsisSizes = compileRows(kTarsisRows);

template <size_t N>
uint32_t lookup(const std::array<CompiledRow, N>& rows, uint16_t table, uint16_t id) {
    for (const CompiledRow& row : rows) {
        // Rows never overlap, so the first row whose span holds the table is the only one.
        if (table < row.first || table >= row.first + row.count) continue;
        // An id past the row's length reads 0, as an undefined id does.
        return id < row.ids ? row.size[id] : 0;
    }
    return 0;
}

}  // namespace

// Bit 15 is cleared except for 0x040C, 0x0410 to 0x041F and 0x0006, which keep it: wire 0x8403
// gives 0x0403, wire 0x8410 stays 0x8410, and 0x0006 becomes 0x8006.
uint16_t corvaneCanonicalTable(uint16_t wire) {
    uint16_t low = wire & 0x7FFF;
    if (low == 0x040C || (low >= 0x0410 && low <= 0x041F) || low == 0x0006) return wire | 0x8000;
    return low;
}

uint32_t corvaneParamSize(uint16_t table, uint16_t id) {
    return lookup(kCorvaneSizes, table, id);
}

bool corvaneParamVariable(uint16_t table, uint16_t id) {
    // The unit span 0x300 to 0x31F matches the 32-unit row in the size table.
    if (table >= 0x300 && table < 0x320) return id == 11 || id == 25;  // descriptor and LUN lists
    if (table == 0x403) return id == 13 || id == 14;                   // the two logs
    return false;
}

uint32_t tarsisParamSize(uint16_t table, uint16_t id) {
    return lookup(kTarsisSizes, table, id);
}

bool tarsisParamVariable(uint16_t table, uint16_t id) {
    // Only the unit descriptor, id 6 of tables 0x300 to 0x30F, varies on Tarsis.
    return table >= 0x300 && table < 0x310 && id == 6;
}

}  // namespace vkemu
