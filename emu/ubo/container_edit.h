// What the firmware's container commands share when they change the
// configuration: the model of the adapter as it stands, the description
// they edit, the free places on a disk, hidden container numbers for
// members, new UIDs and the adapter's jobs.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "emu/ubo/config_model.h"
#include "emu/ubo/ct_command.h"

namespace uboemu {

// The model of the adapter as it stands, shared: a change the command makes
// later derives a new one and leaves this one as it was.
std::shared_ptr<const ConfigModel> currentModel(CtCommand& c);
// The adapter's description, marked changed: call it only to change it.
// Before the first change of a request, every member described without a
// start takes the place it holds (members without one follow each other on
// their disk in the order of the description), so that removing, adding
// or reordering containers never moves another container's partitions.
Json& editDoc(CtCommand& c);
void pinMemberStarts(Json& adapterDoc, const ConfigModel& m);
Json& containersDoc(Json& adapterDoc);
// Every configuration change moves the configuration age.
void bumpConfigAge(CtCommand& c, const ConfigModel& m);

// A piece of a disk a new partition is to take.
struct Place {
    uint32_t slice = 0, start = 0, size = 0;
};
// True when the places lie on usable, initialized disks, inside their data
// area and clear of every partition there and of each other.
bool placesFit(const ConfigModel& m, const std::vector<Place>& places);
// The first free start on the slice that holds `size` sectors; 0 when none.
uint32_t freeStart(const ConfigModel& m, uint32_t slice, uint32_t size);
Json memberJson(const Place& p);

uint32_t containerLimit(const Json& adapter);  // the adapter's container numbers
uint32_t hostVisible(const Json& adapter);
// A free number the host cannot see, from the top; `taken` holds numbers
// already promised. UINT32_MAX when none is left.
uint32_t hiddenNumber(const ConfigModel& m, const Json& adapter, std::set<uint32_t>& taken);
uint32_t newUid(const ConfigModel& m, uint32_t number, const std::set<uint32_t>& promised = {});

// The containers of the description whose "parent" is `number`.
std::vector<size_t> childIndices(const Json& containers, uint32_t number);
// Starts a job of `job` on the container; its progress moves by `step` a second.
void startJob(CtCommand& c, Json& adapterDoc, const char* job, uint32_t container);
bool jobRunsOn(const Json& adapter, uint32_t container, const char* job);
// Renumbers the jobs of a container; drops them with UINT32_MAX.
void moveJobs(Json& adapterDoc, uint32_t from, uint32_t to);

uint32_t numberOf(const Json& container);
// The host's disk of the container at `index` stays behind at its number
// (an entry without a type, `left_behind`, until the driver deletes it)
// when the adapter takes the container away from that number.
void leaveHostDisk(Json& containers, size_t index);

// The container-lifecycle commands: creation and the operations.
std::span<const CtHandler> createCommands();
std::span<const CtHandler> containerOpCommands();
std::span<const CtHandler> morphCommands();

}  // namespace uboemu
