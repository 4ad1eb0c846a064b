// The family-B driver's requests and their argument records. Request codes
// are plain numbers: they encode no size.
#pragma once

#include "orv_base.h"

const orv_u32 ORVCTL_SENDFIB = 0x42008;                // ORV_FIB, answered in place
const orv_u32 ORVCTL_SEND_RAW_SRB = 0x4204C;           // raw SCSI request and reply
const orv_u32 ORVCTL_OPEN_GET_ADAPTER_FIB = 0x420D0;   // writes an event channel id
const orv_u32 ORVCTL_GET_NEXT_ADAPTER_FIB = 0x420D4;   // ORV_GET_NEXT_ADAPTER_FIB
const orv_u32 ORVCTL_CLOSE_GET_ADAPTER_FIB = 0x420D8;  // the channel id as the value
const orv_u32 ORVCTL_MINIPORT_REV_CHECK = 0x420EC;     // ORV_REVISION_CHECK
const orv_u32 ORVCTL_GET_PCI_INFO = 0x4211C;           // ORV_PCI_INFO
const orv_u32 ORVCTL_DELETE_DISK = 0x163;              // ORV_DELETE_DISK
const orv_u32 ORVCTL_QUERY_DISK = 0x173;               // ORV_QUERY_DISK

// Driver revision check: the library's component id, version word and build
// out; acceptance, the driver's version word and build back.
struct ORV_REVISION_CHECK {
    orv_u32 component;  // reply: nonzero when the driver accepts the library
    orv_u32 version;
    orv_u32 build;
};

// A version word and build as the debug log prints them.
struct ORV_VERSION {
    orv_u8 dash;
    orv_u8 type;
    orv_u8 minor;
    orv_u8 major;
    orv_u32 buildNumber;
};

struct ORV_PCI_INFO {
    orv_u32 busNumber;
    orv_u32 slotNumber;
};

// Where the host sees a container, and whether it uses it.
struct ORV_QUERY_DISK {
    orv_i32 container;
    orv_i32 bus;
    orv_i32 target;
    orv_i32 lun;
    orv_u32 valid;
    orv_u32 locked;  // mounted or open on the host
    orv_u32 deleted;
    orv_i32 instance;  // SCSI host number, -1 unknown
    char name[10];     // disk device, NUL-terminated
    orv_u8 pad[2];
    orv_u32 unmapped;
};

// The three records below carry an address, which only a 32-bit host can
// pass: the OS seam takes them as typed calls and builds them itself.

struct ORV_DELETE_DISK {
    orv_u32 disk;  // always 0
    orv_u32 container;
    orv_u32 token;  // address of the removal token
};

struct ORV_GET_NEXT_ADAPTER_FIB {
    orv_u32 channel;
    orv_u32 wait;    // 0: the driver must not block
    orv_u32 buffer;  // address of a 512-byte buffer
};

// Raw SCSI request: 56 bytes without a data phase, 64 with one; the reply
// follows at `count`.
struct ORV_RAW_SRB {
    orv_u32 function;
    orv_u32 channel;
    orv_u32 id;
    orv_u32 lun;
    orv_u32 timeout;
    orv_u32 flags;  // 0x40 data in, 0x80 data out
    orv_u32 count;  // the request's own size: 56 or 64
    orv_u32 retryLimit;
    orv_u32 cdbLength;
    orv_u8 cdb[16];
    orv_u32 sgCount;
    orv_u32 sgAddress;  // address of the data buffer
    orv_u32 sgLength;
};

const orv_u32 ORV_RAW_SRB_NO_DATA_SIZE = 56;
const orv_u32 ORV_RAW_SRB_DATA_IN = 0x40;
const orv_u32 ORV_RAW_SRB_DATA_OUT = 0x80;

struct ORV_RAW_SRB_REPLY {
    orv_u32 status;
    orv_u32 srbStatus;  // 0x80: sense data valid
    orv_u32 scsiStatus;
    orv_u32 dataTransferLength;
    orv_u32 senseLength;
    orv_u8 sense[30];
    orv_u8 pad[2];
};

static_assert(sizeof(ORV_REVISION_CHECK) == 12, "revision check");
static_assert(sizeof(ORV_VERSION) == 8, "version");
static_assert(ORV_OFFSET(ORV_VERSION, buildNumber) == 4, "build number");
static_assert(sizeof(ORV_PCI_INFO) == 8, "PCI info");
static_assert(sizeof(ORV_QUERY_DISK) == 48, "query disk");
static_assert(ORV_OFFSET(ORV_QUERY_DISK, instance) == 28, "instance");
static_assert(ORV_OFFSET(ORV_QUERY_DISK, name) == 32, "disk name");
static_assert(ORV_OFFSET(ORV_QUERY_DISK, unmapped) == 44, "unmapped");
static_assert(sizeof(ORV_DELETE_DISK) == 12, "delete disk");
static_assert(sizeof(ORV_GET_NEXT_ADAPTER_FIB) == 12, "get next adapter FIB");
static_assert(ORV_OFFSET(ORV_GET_NEXT_ADAPTER_FIB, buffer) == 8, "event buffer");
static_assert(sizeof(ORV_RAW_SRB) == 64, "raw SRB");
static_assert(ORV_OFFSET(ORV_RAW_SRB, count) == 24, "SRB count");
static_assert(ORV_OFFSET(ORV_RAW_SRB, cdb) == 36, "SRB CDB");
static_assert(ORV_OFFSET(ORV_RAW_SRB, sgCount) == 52, "SRB SG count");
static_assert(ORV_OFFSET(ORV_RAW_SRB, sgAddress) == ORV_RAW_SRB_NO_DATA_SIZE, "SRB SG entry");
static_assert(sizeof(ORV_RAW_SRB_REPLY) == 52, "raw SRB reply");
static_assert(ORV_OFFSET(ORV_RAW_SRB_REPLY, sense) == 20, "SRB sense");
