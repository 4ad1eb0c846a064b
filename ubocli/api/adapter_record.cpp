/*
 * Turns a raw RequestAdapterInfo reply, plus an optional RequestSupplementAdapterInfo reply, into
 * an ORV_ADAPTER_RECORD. The type word becomes a class through two lookup tables and a special
 * case for type 19; for some types the board OEM id picks the class. With a supplement, the model
 * name comes from its 28 narrow bytes. Otherwise the name is fixed text chosen by class.
 */
#include "ubocli/api/adapter_record.h"

#include <cstdio>
#include <cstring>

#include "ubocli/api/wide_string.h"

namespace ubo {

namespace {

// RequestAdapterInfo reply offsets.
constexpr size_t kType = 0, kSoftwareMinor = 30, kSoftwareMajor = 31, kClusterMode = 60,
                 kClusterFlag2 = 64, kWord68 = 68, kWord72 = 72, kBoardOem = 84;
// RequestSupplementAdapterInfo reply offsets.
constexpr size_t kSupplementModel = 0, kSupplementModelBytes = 28, kSupplementWord = 28;
// The class given when a supplement is present but the type word mapped to class 0.
constexpr uint32_t kClassWithSupplement = 22;
constexpr size_t kModelChars = 17;

// memcpy lets the reply be unaligned; the word is read in host byte order.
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

}  // namespace

// The plain table is searched first, then the OEM rows. Type 21 gives 21 with OEM 7 and 19
// otherwise; type 19 gives 10 for OEM 2, 11 for OEM 3 and 12 otherwise. Any unlisted type gives 0.
uint32_t AdapterClassFromType(uint32_t type, uint32_t boardOemId) {
    for (const auto& row : kPlainClasses)
        if (row[0] == type) return row[1];
    for (const OemClass& row : kOemClasses)
        if (row.type == type) return boardOemId == row.oem ? row.match : row.other;
    if (type == 19) return boardOemId == 2 ? 10 : boardOemId == 3 ? 11 : 12;
    return 0;
}

void ModelNameFromClass(uint32_t adapterClass, uint32_t /*boardOemId*/, wchar_t* name) {
    // 18 bytes cut any name to 17 characters; "Adapter class 21" is 16 and fits.
    char text[kModelChars + 1];
    switch (adapterClass) {
        case 0:
            std::snprintf(text, sizeof text, "No Info");
            break;
        case 1:
            std::snprintf(text, sizeof text, "SW Simulator");
            break;
        case 2:
            std::snprintf(text, sizeof text, "Hardware");
            break;
        default:
            // The boards of classes 5 to 21 are named by their class number.
            if (adapterClass >= 5 && adapterClass <= 21)
                std::snprintf(text, sizeof text, "Adapter class %u", adapterClass);
            else
                std::snprintf(text, sizeof text, "Unknown");
    }
    WideFromNarrow(name, text, kModelChars + 1);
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
    // With no info, every field stays zero and the name becomes "No Info".
    if (info == nullptr) {
        ModelNameFromClass(0, 0, r.modelName);
        return;
    }
    r.boardOemId = word(info, kBoardOem);
    r.adapterClass = AdapterClassFromType(word(info, kType), r.boardOemId);
    uint32_t mode = word(info, kClusterMode);
    // A mode of 1 is clustered, and so is mode 2 with a nonzero second flag; any other mode is
    // not.
    r.clustered = mode == 1 || (mode == 2 && word(info, kClusterFlag2) != 0) ? 1 : 0;
    r.adapterWords[0] = word(info, kWord68);
    r.adapterWords[1] = word(info, kWord72);
    r.softwareMajor = info[kSoftwareMajor];
    r.softwareMinor = info[kSoftwareMinor];
    if (supplement != nullptr) {
        if (r.adapterClass == 0) r.adapterClass = kClassWithSupplement;
        r.supplementWord = word(supplement, kSupplementWord);
        // The extra zeroed byte terminates the model even when all 28 bytes are text.
        char model[kSupplementModelBytes + 1] = {};
        std::memcpy(model, supplement + kSupplementModel, kSupplementModelBytes);
        WideFromNarrow(r.modelName, model, kModelChars);
    } else {
        ModelNameFromClass(r.adapterClass, r.boardOemId, r.modelName);
    }
}

}  // namespace ubo
