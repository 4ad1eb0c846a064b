#include "ubocli/api/core/adapter_record.h"

#include <cstdio>
#include <cstring>

#include "ubocli/api/core/wide_string.h"

namespace ubo {

namespace {

// RequestAdapterInfo reply offsets.
constexpr size_t kType = 0, kSoftwareMinor = 30, kSoftwareMajor = 31, kClusterMode = 60,
                 kClusterFlag2 = 64, kWord68 = 68, kWord72 = 72, kBoardOem = 84;
// RequestSupplementAdapterInfo reply offsets.
constexpr size_t kSupplementModel = 0, kSupplementModelBytes = 28, kSupplementWord = 28;
constexpr uint32_t kClassWithSupplement = 22;
constexpr size_t kFeatureFlags = 80;
constexpr uint32_t kFeatureSupplementBit = 1u << 16;
constexpr size_t kModelChars = 17;

uint32_t word(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}

// Types whose class depends on the board OEM id: {type, oem, class when it
// matches, class otherwise}.
struct OemClass {
    uint32_t type, oem, match, other;
};
constexpr OemClass kOemClasses[] = {
    {13, 2, 9, 0},  {14, 2, 14, 0}, {15, 1, 15, 0}, {16, 1, 16, 0},
    {17, 1, 17, 0}, {18, 2, 13, 0}, {20, 1, 18, 0}, {21, 7, 21, 19},
};
// Types with one class whatever the OEM: {type, class}.
constexpr uint32_t kPlainClasses[][2] = {{1, 1}, {5, 4},  {6, 4},  {7, 3},  {8, 6},
                                         {9, 5}, {10, 7}, {12, 8}, {22, 20}};

// The board of each class 5 to 21: the maker's own boards, those it builds
// for its two OEM partners (the partner of OEM code 3 sells classes 8, 9, 10,
// 13, 14 and 21, the partner of code 4 class 11), and for classes 19 and 20
// the name a board with OEM id 9 carries instead of the maker's.
struct BoardName {
    uint32_t adapterClass;
    const char* name;
    const char* oem9Name;  // null: the same board for every OEM id
};
constexpr BoardName kBoardNames[] = {
    {5, "UBO-1100", nullptr},          {6, "UBO-2200S", nullptr},
    {7, "UBO-3200", nullptr},          {8, "RX-110 (OEM3)", nullptr},
    {9, "RX-120 (OEM3)", nullptr},     {10, "RX-300 (OEM3)", nullptr},
    {11, "SR-4300 (OEM4)", nullptr},   {12, "UBO-3400", nullptr},
    {13, "RX-130 (OEM3)", nullptr},    {14, "RX-140 (OEM3)", nullptr},
    {15, "UBO-2410SA", nullptr},       {16, "UBO-2810SA", nullptr},
    {17, "UBO-21610SA", nullptr},      {18, "UBO-2120S", nullptr},
    {19, "UBO-2130S", "OEM9 RS-2130"}, {20, "UBO-2230S", "OEM9 RS-2230"},
    {21, "RX-410 (OEM3)", nullptr},
};
constexpr uint32_t kOemBrandedBoard = 9;

}  // namespace

uint32_t AdapterClassFromType(uint32_t type, uint32_t boardOemId) {
    for (const auto& row : kPlainClasses)
        if (row[0] == type) return row[1];
    for (const OemClass& row : kOemClasses)
        if (row.type == type) return boardOemId == row.oem ? row.match : row.other;
    if (type == 19) return boardOemId == 2 ? 10 : boardOemId == 3 ? 11 : 12;
    return 0;
}

void ModelNameFromClass(uint32_t adapterClass, uint32_t boardOemId, wchar_t* name) {
    const char* text = "Unknown";
    if (adapterClass == 0) text = "No Info";
    if (adapterClass == 1) text = "SW Simulator";
    if (adapterClass == 2) text = "Hardware";
    for (const BoardName& row : kBoardNames)
        if (row.adapterClass == adapterClass)
            text =
                row.oem9Name != nullptr && boardOemId == kOemBrandedBoard ? row.oem9Name : row.name;
    char cut[kModelChars + 1];
    std::snprintf(cut, sizeof cut, "%s", text);
    WideFromNarrow(name, cut, kModelChars + 1);
}

void BuildAdapterRecord(ORV_ADAPTER_RECORD& r, const uint8_t* info, const uint8_t* supplement) {
    std::memset(r.modelName, 0, sizeof r.modelName);
    r.modelNameEnd = 0;
    r.adapterClass = 0;
    r.clustered = 0;
    r.adapterWords[0] = r.adapterWords[1] = 0;
    r.softwareMajor = r.softwareMinor = 0;
    r.boardOemId = 0;
    r.supplementWord = 0;
    if (info == nullptr) return;  // no reply: the model fields stay cleared
    r.boardOemId = word(info, kBoardOem);
    r.adapterClass = AdapterClassFromType(word(info, kType), r.boardOemId);
    uint32_t mode = word(info, kClusterMode);
    r.clustered = mode == 1 || (mode == 2 && word(info, kClusterFlag2) != 0) ? 1 : 0;
    r.adapterWords[0] = word(info, kWord68);
    r.adapterWords[1] = word(info, kWord72);
    r.softwareMajor = info[kSoftwareMajor];
    r.softwareMinor = info[kSoftwareMinor];
    // The supplement counts only when the adapter says it offers one.
    if (!(word(info, kFeatureFlags) & kFeatureSupplementBit)) supplement = nullptr;
    if (supplement != nullptr) {
        if (r.adapterClass == 0) r.adapterClass = kClassWithSupplement;
        r.supplementWord = word(supplement, kSupplementWord);
    }
    if (supplement != nullptr && supplement[kSupplementModel] != 0) {
        char model[kModelChars + 1] = {};
        std::memcpy(model, supplement + kSupplementModel, kModelChars);
        WideFromNarrow(r.modelName, model, kModelChars + 1);
    } else {
        ModelNameFromClass(r.adapterClass, r.boardOemId, r.modelName);
    }
}

}  // namespace ubo
