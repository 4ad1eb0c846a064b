// Shared pieces of the Drovan emulator: field readers, byte access, the path
// scheme and the views of the adapter description the pages derive from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emu/ubo/drovan.h"

namespace drovanemu {

using Bytes = std::vector<uint8_t>;

// Request header offsets.
namespace hdr {
constexpr size_t kPath = 4, kDirection = 56, kConstant = 57, kCdb = 60, kCdbLength = 72,
                 kTimeout = 74, kSenseLength = 76, kStatus = 78, kSegments = 80, kDataLength = 92,
                 kSense = 608;
}  // namespace hdr

inline uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void putBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A number written as a JSON number or a text ("0x1F", "31").
int64_t num(const Json& obj, const char* key, int64_t def);
std::string str(const Json& obj, const char* key, const std::string& def = {});
bool flag(const Json& obj, const char* key, bool def);
// What obj.value(key, def) gives, without copying it: the member when there
// is one, else `def`; on what is no object it throws as value() does. The
// pages are built on every request, and a copy of the channel or array list
// costs more than the page.
const Json& valueOf(const Json& obj, const char* key, const Json& def);
// A byte value the load checked (a number or a text of one).
uint8_t byteOf(const Json& v);
const Json& noList();    // []
const Json& noObject();  // {}
Bytes fromHex(const std::string& hex);
std::string toHex(const uint8_t* p, size_t n);

// The adapter's own path; the root path names the controller list.
extern const Bytes kAdapterPath;  // {0x00, 0x01}
constexpr uint8_t kChannelBase = 0x10, kLogicalBase = 0x20;

// What a request's target path names.
struct Target {
    enum Kind { Root, Adapter, Events, Channel, Device, Logical, Member, Unknown } kind = Unknown;
    int channel = -1, id = -1;   // Channel, Device
    int slot = -1, member = -1;  // Logical, Member
};
Target decodePath(const uint8_t* record52);
// The same, where a single drive or spare the scenario gives a "path" of its
// own (below the adapter's) is found by that path.
Target decodePath(const Json& adapter, const uint8_t* record52);
// The path of a single drive or spare below the adapter's: its "path", or
// its member's device path.
Bytes standalonePath(const Json& array, int channel, int id);
Bytes channelPath(int channel);         // relative to the adapter
Bytes devicePath(int channel, int id);  // relative to the adapter
Bytes logicalPath(int slot);            // relative to the adapter
void writePath(uint8_t* record52, const Bytes& bytes);

// Views of the description.
enum class Raid { Raid0, Raid1, Raid10, Single, Spare, Other };
Raid raidOf(const Json& array);
// The function code of an array's task, as its device function page
// carries it: 1 verify, 2 rebuild, 3 init, 4 another; one given as a
// number is taken as it stands.
constexpr int kTaskVerify = 1, kTaskRebuild = 2, kTaskInit = 3, kTaskOther = 4;
int taskKind(const Json& task);
// SCSI peripheral type: 0 disk, 1 tape, 3 enclosure, 5 CD-ROM.
int peripheralType(const Json& device);
// False for an enclosure described with "safte": false.
bool speaksSafte(const Json& device);
uint8_t deviceKind(Raid r);  // 2, 3, 4, 1, 7
bool isArrayKind(Raid r);    // raid0, raid1 or raid10
// The id of an array entry: its "unique_id", or the one the adapter gives an
// array described without it, from its place in the list (kFirstArrayId
// for the first entry). Entries that leave the list pin the ids of the
// others first (see pinSlots).
constexpr int64_t kFirstArrayId = 0x100;
int64_t arrayUniqueId(const Json& adapter, const Json& array);
Json* findDevice(Json& adapter, int channel, int id);
const Json* findDevice(const Json& adapter, int channel, int id);
int slotOf(const Json& adapter, size_t index);
Json* arrayAtSlot(Json& adapter, int slot);
// The array (not a spare or single) the device is a member of; its index.
std::optional<size_t> arrayOfDevice(const Json& adapter, int channel, int id, int* member);
uint32_t arrayBlocksOf(const Json& adapter, const Json& array);

// An array's metadata image lives on its members: the library writes it to
// each member's drive, and the controller answers the array's own page with
// it. An image written to a member of an array (a whole image of that array:
// its id, at least one member) becomes the array's image, so that every
// later read of the array, in this process or the next, sees what was
// written. False when the image is not the array's.
bool keepArrayImage(Json& adapter, int channel, int id, const uint8_t* image);
// The controller records a member's state in the image the array holds and
// in the images on its members' drives.
constexpr uint16_t kRecordGood = 0, kRecordFailed = 1, kRecordMissing = 2;
void recordMemberState(Json& adapter, Json& array, size_t index, uint16_t state);

// Refuses a drive that two entries of the adapter's "arrays" (or one entry
// twice) would use at once.
void checkDriveUse(const Json& adapter);

// Queues a management-update event (status 0x80, qualifier 7, key 1) of
// `code` for the object at `path` (relative to the adapter).
void postManagementEvent(Json& adapter, const Bytes& path, int code);

// Derived replies.
Bytes controllerList(const Json& adapter, bool atRoot);
Bytes controllerFunctionPage(const Json& adapter);
Bytes physicalDeviceList(const Json& adapter, int channel);
Bytes deviceFunctionPage(const Json& array);
Bytes arrayMetadata(const Json& adapter, const Json& array, int memberIndex);
Bytes deviceMetadata(const Json& adapter, int channel, int id);
Bytes inquiryData(const Json& device, size_t allocation);
Bytes adapterInquiry(size_t allocation);
Bytes sectorZero(const Json& device);

}  // namespace drovanemu
