// The events a Drovan controller hands out: the event list of the get-events
// reply, the 104-byte entry in which the library keeps one event, and the
// XML text that describes it.
#pragma once

#include <cstdint>
#include <string>

namespace ubo::drovan {

// Event list: u16 count, 2 reserved, 88-byte records from 4.
constexpr int kEventListSize = 1412;
constexpr int kEventRecordSize = 88;
constexpr int kEventListFirst = 4;
constexpr int kEventListMax = 16;
constexpr int kEventEntrySize = 104;

// Offsets in the event record.
constexpr int kEvPath = 0;
constexpr int kEvStatus = 52;
constexpr int kEvQualifier = 53;
constexpr int kEvSense = 56;  // fixed-format sense data, 32 bytes
// Offsets in the event entry.
constexpr int kEntPresent = 0;
constexpr int kEntSequence = 8;
constexpr int kEntSize = 12;
constexpr int kEntRecord = 16;

// Event status bytes.
constexpr uint8_t kEventCheckCondition = 2;
constexpr uint8_t kEventGenerated = 0x80;

// The count of a reply, as far as the data area bears it.
int eventListCount(const uint8_t* list);
// Fills the 104-byte entry with record index of the list (present only when
// index is below the count).
void eventEntryFromList(const uint8_t* list, int index, uint8_t* entry);
// Path length within the record and status byte at most 0x80.
bool eventRecordValid(const uint8_t* record);

// The description text of one entry ("SetInformationEvent,ScsiStatGenerated,...").
std::string eventDescription(const uint8_t* entry);
// Appends the <Event .../> element of one entry.
void appendEventXml(std::string& out, const uint8_t* entry);

}  // namespace ubo::drovan
