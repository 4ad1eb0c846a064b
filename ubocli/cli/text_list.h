// The command history: the lines the user entered, newest first, up to a
// size limit, with a retrieval cursor that the line editor moves with the
// arrow keys. One process-wide list; only the main thread uses it.
#pragma once

#include <cstdint>

namespace ubo {

struct TextEntry {
    int32_t EntryNumber = 0;        // consecutive, 1 for the first entry ever
    char* TextEntryName = nullptr;  // own copy of the line
    TextEntry* Next = nullptr;      // newer; null at Top
    TextEntry* Prev = nullptr;      // older; null at Bottom

    void Print() const;
};

class TextList {
  public:
    TextList() = default;
    TextList(const TextList&) = delete;
    TextList& operator=(const TextList&) = delete;
    ~TextList();

    // Adds a non-empty line under the limit `size` (compared unsigned, so a
    // negative limit never evicts).
    void AddCommand(uint32_t size, const char* line);
    // The older entry (UP) or the newer one (DOWN); null when there is none.
    const char* GetPrevCommand();
    const char* GetNextCommand();

    // Primitives.
    void addTextEntry(const char* line, int32_t number);
    void removeTextEntry(int32_t bound);
    void clearTextList(int32_t bound);
    TextEntry* getPrev();
    TextEntry* getNext();
    uint32_t getListSize() const;
    void setListSize(uint32_t size);
    void setLocationFlag(int32_t flag);
    int32_t getLocationFlag() const;
    void setNullFlag(int32_t flag);
    int32_t getNullFlag() const;
    const char* getTextString(const TextEntry* entry) const;
    int32_t getNumberNodes() const;
    int32_t getMostRecentEntryNum() const;
    void printTextList() const;
    void printThisNode(const TextEntry* entry) const;

    uint32_t ListSize = 0;
    int32_t LocationFlag = 0;
    TextEntry* Top = nullptr;
    TextEntry* Bottom = nullptr;
    TextEntry* Current = nullptr;
    int32_t NullFlag = 0;

  private:
    void removeBottom();
};

// The process-wide history.
TextList& CommandHistory();

void fcux_AddCommandToList(uint32_t size, const char* line);
void fcux_StartCommandRetrieval();
// The older or newer entry's text, or null.
const char* fcux_getPrevCommand();
const char* fcux_getNextCommand();
// DOWN found no newer entry: the next UP brings back the entry at the cursor.
void fcux_setLastCommand();

}  // namespace ubo
