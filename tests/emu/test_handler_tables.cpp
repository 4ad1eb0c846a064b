// The request tables: every code names one handler, so a row added with a
// code already taken never hides the older row.
#include <gtest/gtest.h>

#include <set>

#include "emu/vk/handlers.h"

namespace {

// Checks one request table. Each row has a code not seen before, a handler, and a non-empty name.
// The table's own find returns that very row.
template <class Row, class Code>
void expectUniqueRows(std::span<const Row> rows, Code code,
                      const Row* (*find)(decltype(code(rows[0]))), const char* table) {
    std::set<uint32_t> seen;
    for (const Row& row : rows) {
        // The second member of insert's result is false when the code was already seen.
        EXPECT_TRUE(seen.insert(code(row)).second)
            << table << ": code 0x" << std::hex << code(row) << " twice";
        EXPECT_NE(row.handler, nullptr) << table;
        ASSERT_NE(row.name, nullptr) << table;
        EXPECT_NE(std::string(row.name), "") << table;
        // The address is compared, not the contents. A later row with a taken code would make find
        // return the earlier row instead.
        EXPECT_EQ(find(code(row)), &row) << table;
    }
    // An empty table would pass the loop, so it is checked on its own.
    EXPECT_FALSE(rows.empty()) << table;
}

TEST(HandlerTables, EveryCodeHasOneNamedHandler) {
    using namespace vkemu;
    expectUniqueRows(
        controlCodes(), [](const ControlCode& r) { return r.code; }, findControlCode,
        "control codes");
    expectUniqueRows(
        corvaneOpcodes(), [](const CorvaneOpcode& r) { return r.opcode; }, findCorvaneOpcode,
        "Corvane opcodes");
    expectUniqueRows(
        tarsisOpcodes(), [](const TarsisOpcode& r) { return r.opcode; }, findTarsisOpcode,
        "Tarsis opcodes");
}

}  // namespace
