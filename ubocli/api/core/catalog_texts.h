// The constant content of the message catalog: every text under its message
// id, with the room its slot takes in the text pool. A text that holds
// double-quote characters has a slot longer than the text by one byte per
// quote; the slot's tail is NUL bytes.
#pragma once

#include <cstdint>
#include <span>

namespace ubo {

struct CatalogText {
    uint32_t id;
    uint32_t slot;  // bytes in the pool, without the separator
    const char* text;
};

// The table in ascending id order, in the files it is kept in.
std::span<const CatalogText> catalogTexts1_199();
std::span<const CatalogText> catalogTexts200_399();
std::span<const CatalogText> catalogTexts400_523();
std::span<const CatalogText> catalogTexts524_656();
std::span<const CatalogText> catalogTexts657_900();
std::span<const CatalogText> catalogTexts901_1183();
std::span<const CatalogText> catalogTexts1184_8031();

// Calls f(text) for every entry of the table, in id order.
template <typename F>
void forEachCatalogText(F&& f) {
    for (auto part :
         {catalogTexts1_199(), catalogTexts200_399(), catalogTexts400_523(), catalogTexts524_656(),
          catalogTexts657_900(), catalogTexts901_1183(), catalogTexts1184_8031()})
        for (const CatalogText& t : part) f(t);
}

}  // namespace ubo
