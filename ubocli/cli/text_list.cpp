/*
 * Keeps the command history as a doubly linked list of heap-copied lines, oldest at Bottom and
 * newest at Top, numbered consecutively so that counts and eviction bounds come from the end
 * numbers alone. AddCommand trims the list to the size limit, appends the line and puts the shared
 * Current cursor on it. getPrev and getNext then move that cursor older or newer, with
 * LocationFlag and NullFlag deciding when an UP returns the cursor's own entry instead of
 * stepping. The fcux_ functions route every call to one function-local static list.
 */
#include "ubocli/cli/text_list.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ubocli/os/debug_log.h"

namespace ubo {

void TextEntry::Print() const {
    std::printf("\nCommand Name: %s", TextEntryName);
    std::printf("\nCount Number: %d\n", EntryNumber);
}

// Passing the newest number to clearTextList removes every entry below it and then the newest too,
// so the list ends empty; an empty list reports 0 and has nothing to free.
TextList::~TextList() {
    const int32_t newest = getMostRecentEntryNum();
    if (newest != 0) clearTextList(newest);
}

// A null or empty line changes nothing, not even the stored limit. Entries evicted before a
// failing allocation stay evicted, because the failure is caught only after the removals.
void TextList::AddCommand(uint32_t size, const char* line) {
    OrvUxDbgPrint(kDbgDebug, 2, "-> fcux_AddCommandToList, [SIZE:%d], [LINE:%s]\n",
                  static_cast<int32_t>(size), line ? line : "");
    try {
        if (line != nullptr && line[0] != '\0') {
            const uint32_t newest = static_cast<uint32_t>(getMostRecentEntryNum());
            const uint32_t previous = getListSize();
            if (size != previous) setListSize(size);
            // A lower limit keeps only the newest `size` entries.
            if (size < previous && size < newest) {
                // Entries numbered below newest-size+1 go: with entries 6..10 and the limit
                // lowered to 3, the bound is 8, leaving 8, 9 and 10.
                removeTextEntry(static_cast<int32_t>(newest - size + 1));
            }
            // A full list makes room by dropping its oldest entry.
            const uint32_t nodes = static_cast<uint32_t>(getNumberNodes());
            // Because numbers are consecutive, the bound newest-nodes+2 drops exactly the Bottom
            // entry: with 8..10 and size 3 the bound is 9, so 8 goes and the new entry 11 makes
            // three again.
            if (nodes == size) removeTextEntry(static_cast<int32_t>(newest - nodes + 2));
            addTextEntry(line, static_cast<int32_t>(newest + 1));
            // Clearing the location flag lets the first UP after an add return the new newest
            // entry itself instead of stepping past it.
            setLocationFlag(0);
        }
    } catch (const std::bad_alloc&) {
        // Both allocation failures in addTextEntry arrive here as bad_alloc; the line is dropped
        // and the exit trace is skipped.
        OrvUxDbgPrint(kDbgText, 3, "-- fcux_AddCommandToList: failed\n");
        return;
    }
    OrvUxDbgPrint(kDbgText, 3, "<- fcux_AddCommandToList\n");
}

const char* TextList::GetPrevCommand() {
    return getTextString(getPrev());
}

const char* TextList::GetNextCommand() {
    return getTextString(getNext());
}

// `line` must not be null, which AddCommand checks. If the text buffer cannot be had, the entry is
// freed and bad_alloc thrown, so nothing leaks and the caller sees one kind of failure.
void TextList::addTextEntry(const char* line, int32_t number) {
    OrvUxDbgPrint(kDbgText, 4, "-> addTextEntry\n");
    const size_t length = std::strlen(line);
    auto* entry = new TextEntry;
    entry->TextEntryName = new (std::nothrow) char[length + 1];
    if (entry->TextEntryName == nullptr) {
        delete entry;
        throw std::bad_alloc();
    }
    std::memcpy(entry->TextEntryName, line, length + 1);
    entry->EntryNumber = number;
    if (Top == nullptr) {
        OrvUxDbgPrint(kDbgText, 4, "-- This is the first entry in list.\n");
        Bottom = entry;
    } else {
        OrvUxDbgPrint(kDbgText, 4, "-- Entry number associated with this entry: %d\n", number);
        entry->Prev = Top;
        Top->Next = entry;
    }
    Top = entry;
    Current = entry;
}

void TextList::removeBottom() {
    TextEntry* gone = Bottom;
    Bottom = gone->Next;
    if (Bottom != nullptr) {
        Bottom->Prev = nullptr;
    } else {
        Top = nullptr;
    }
    // The cursor never points at a freed entry: an add that removes it puts
    // the cursor on its new entry right after.
    if (Current == gone) Current = Bottom;
    delete[] gone->TextEntryName;
    delete gone;
}

// Stops at the first entry at or above `bound`, relying on numbers rising from Bottom to Top.
void TextList::removeTextEntry(int32_t bound) {
    OrvUxDbgPrint(kDbgText, 4, "-> removeTextEntry\n");
    while (Bottom != nullptr && Bottom->EntryNumber < bound) {
        OrvUxDbgPrint(kDbgText, 4, "-- removeTextEntry - Bottom->EntryNumber: %d\n",
                      Bottom->EntryNumber);
        removeBottom();
    }
}

// Unlike removeTextEntry it also removes the first entry at or above `bound`: with 4..7 and bound
// 7, it removes 4, 5, 6 and then 7.
void TextList::clearTextList(int32_t bound) {
    OrvUxDbgPrint(kDbgText, 4, "-> clearTextList\n");
    while (Bottom != nullptr && Bottom->EntryNumber < bound) {
        OrvUxDbgPrint(kDbgText, 4, "-- clearTextList - Bottom->EntryNumber: %d\n",
                      Bottom->EntryNumber);
        removeBottom();
    }
    if (Bottom != nullptr) {
        OrvUxDbgPrint(kDbgText, 4, "<- clearTextList - Bottom->EntryNumber: %d\n",
                      Bottom->EntryNumber);
        removeBottom();
    }
}

// A NullFlag set by fcux_setLastCommand makes one UP return the cursor's entry unmoved. At Top
// with LocationFlag 0 the newest entry itself comes back and the flag is set, so the next UP steps
// to older ones.
TextEntry* TextList::getPrev() {
    OrvUxDbgPrint(kDbgText, 4, "-> getPrev\n");
    if (NullFlag == 1) {
        NullFlag = 0;
        OrvUxDbgPrint(kDbgText, 4, "<- getPrev - Null Flag set, returning current node\n");
        return Current;
    }
    if (Current == nullptr) return nullptr;
    if (Current == Top && LocationFlag == 0) {
        LocationFlag = 1;
        OrvUxDbgPrint(kDbgText, 4, "<- getPrev \n");
        return Current;
    }
    if (Current->Prev == nullptr) return nullptr;  // the cursor stays on the oldest
    Current = Current->Prev;
    OrvUxDbgPrint(kDbgText, 4, "-- getPrev - TextEntryNum: %d\n", Current->EntryNumber);
    return Current;
}

TextEntry* TextList::getNext() {
    OrvUxDbgPrint(kDbgText, 4, "-> getNext\n");
    if (Current == nullptr || Current->Next == nullptr) {
        OrvUxDbgPrint(kDbgText, 4, "<- getNext - No next, returning null!\n");
        return nullptr;
    }
    Current = Current->Next;
    OrvUxDbgPrint(kDbgText, 4, "<- getNext - Entry Number: %d\n", Current->EntryNumber);
    return Current;
}

uint32_t TextList::getListSize() const {
    OrvUxDbgPrint(kDbgText, 4, "<> getListSize - ListSize: %d\n", static_cast<int32_t>(ListSize));
    return ListSize;
}

void TextList::setListSize(uint32_t size) {
    OrvUxDbgPrint(kDbgText, 4, "-> setListSize\n");
    ListSize = size;
    OrvUxDbgPrint(kDbgText, 4, "<- setListSize - ListSize: %d\n", static_cast<int32_t>(ListSize));
}

void TextList::setLocationFlag(int32_t flag) {
    OrvUxDbgPrint(kDbgText, 4, "<> setLocationFlag\n");
    LocationFlag = flag;
}

int32_t TextList::getLocationFlag() const {
    return LocationFlag;
}

void TextList::setNullFlag(int32_t flag) {
    OrvUxDbgPrint(kDbgText, 4, "-> setNullFlag\n");
    NullFlag = flag;
    OrvUxDbgPrint(kDbgText, 4, "<- setNullFlag: %d\n", NullFlag);
}

int32_t TextList::getNullFlag() const {
    OrvUxDbgPrint(kDbgText, 4, "-> getNullFlag\n");
    return NullFlag;
}

// The text belongs to the entry and stays valid only until that entry is evicted by a later add or
// freed with the list.
const char* TextList::getTextString(const TextEntry* entry) const {
    OrvUxDbgPrint(kDbgText, 4, "-> getTextString\n");
    if (entry == nullptr) return nullptr;
    OrvUxDbgPrint(kDbgText, 4, "<> getTextString - TextEntryName: %s\n", entry->TextEntryName);
    return entry->TextEntryName;
}

// Valid only because numbers are consecutive: Top 10 and Bottom 8 give 3.
int32_t TextList::getNumberNodes() const {
    OrvUxDbgPrint(kDbgText, 4, "<> getNumberNodes\n");
    if (Top == nullptr || Bottom == nullptr) return 0;
    return Top->EntryNumber - Bottom->EntryNumber + 1;
}

int32_t TextList::getMostRecentEntryNum() const {
    OrvUxDbgPrint(kDbgText, 4, "-> getMostRecentEntryNum\n");
    if (Top == nullptr) return 0;
    OrvUxDbgPrint(kDbgText, 4, "<- getMostRecentEntryNum - Top->EntryNum: %d\n", Top->EntryNumber);
    return Top->EntryNumber;
}

void TextList::printTextList() const {
    if (Bottom == nullptr) {
        OrvUxDbgPrint(kDbgText, 4, "<- printTextList - No entries in List!\n");
        return;
    }
    for (const TextEntry* e = Bottom; e != nullptr; e = e->Next) {
        OrvUxDbgPrint(kDbgText, 4, "-> printTextList - Entry Number: %d\n", e->EntryNumber);
        e->Print();
    }
}

void TextList::printThisNode(const TextEntry* entry) const {
    OrvUxDbgPrint(kDbgText, 4, "-> printThisNode\n");
    if (entry == nullptr) {
        OrvUxDbgPrint(kDbgText, 4, "<- printThisNode - No entries for this node\n");
        return;
    }
    entry->Print();
}

// Built on first use; its destructor frees the remaining entries at program exit.
TextList& CommandHistory() {
    static TextList list;
    return list;
}

void fcux_AddCommandToList(uint32_t size, const char* line) {
    CommandHistory().AddCommand(size, line);
}

// Only traces; the cursor stays wherever the last add or arrow key left it.
void fcux_StartCommandRetrieval() {
    OrvUxDbgPrint(kDbgText, 2, "-> fcux_StartCommandRetrieval\n");
}

const char* fcux_getPrevCommand() {
    OrvUxDbgPrint(kDbgText, 2, "-> fcux_getPrevCommand\n");
    const char* text = CommandHistory().GetPrevCommand();
    OrvUxDbgPrint(kDbgText, 2, "<- fcux_getPrevCommand: [STR:%s]\n", text ? text : "");
    return text;
}

const char* fcux_getNextCommand() {
    OrvUxDbgPrint(kDbgText, 2, "-> fcux_getNextCommand\n");
    const char* text = CommandHistory().GetNextCommand();
    OrvUxDbgPrint(kDbgText, 2, "<- fcux_getNextCommand: [STR:%s]\n", text ? text : "");
    return text;
}

void fcux_setLastCommand() {
    OrvUxDbgPrint(kDbgText, 2, "-> fcux_setLastCommand\n");
    CommandHistory().setNullFlag(1);
}

}  // namespace ubo
