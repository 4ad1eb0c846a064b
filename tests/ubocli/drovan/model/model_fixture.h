// A small object tree shared by the object-model tests:
//   System
//     Controller 2
//       SCSI channel 0: hard drives 3 and 1, enclosure 6
//       SATA channel 1: hard drive 0
//       logical drive 0 (no array): chunks on 1:0 and 0:3
//       logical drive 1 (array 7)
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/model/nodes.h"
#include "ubocli/drovan/model/writer.h"

namespace drovantest {

using namespace ubo::drovan;

// An implementation class of the library: its own class name, the base's
// element name.
class QuonHardDrive : public HardDrive {
  public:
    using HardDrive::HardDrive;
    DROVAN_NODE_NAMES("QuonHardDrive", "HardDrive", HardDrive)
};

struct Tree {
    System* root = new System;
    Adapter* adapter = new Adapter(512, 2, 0, "bios", "fw", "drv", 0, false, 8, 8, 0, 2, 15, 4, 4);
    SCSIChannel* scsi = new SCSIChannel(adapter, 0, 7, 5);
    SATAChannel* sata = new SATAChannel(adapter, 1, kUnset, 4);
    QuonHardDrive* d03 = drive(scsi, 3);
    QuonHardDrive* d01 = drive(scsi, 1);
    QuonHardDrive* d10 = drive(sata, 0);
    Enclosure* enclosure =
        new Enclosure(adapter, scsi, 6, "ENC", "SAFTE", "none", "1.0", 3, "none");
    Array* array = new Array(adapter, 7, 100, 0, 0);
    BasicLogicalDrive* ld0 =
        new BasicLogicalDrive(adapter, nullptr, 0, 2, 1, 1000, 0, false, 2, false, false);
    BasicLogicalDrive* ld1 =
        new BasicLogicalDrive(adapter, array, 1, 2, 0, 2000, 0, false, 2, false, false);

    Tree() {
        root->addChild(adapter);
        adapter->addChild(scsi);
        adapter->addChild(sata);
        scsi->addChild(d03);
        scsi->addChild(d01);
        scsi->addChild(enclosure);
        sata->addChild(d10);
        adapter->addChild(ld0);
        adapter->addChild(ld1);
        ld0->addChild(new Chunk(1, 0, 0, 500, 0, 0));
        ld0->addChild(new Chunk(0, 3, 0, 500, 0, 0));
    }
    ~Tree() {
        universalDebugFlag = 0;
        root->deleteChildren();
        delete root;
        delete array;
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    QuonHardDrive* drive(Channel* channel, int id) {
        return new QuonHardDrive(adapter, channel, id, 1000, 1, "VEND", "MODEL", "SER", "FW", false,
                                 4, true, false, false, "FRU", true);
    }
};

// The XML text a writer produces for one element or tree.
template <typename Fn>
std::string writeXml(Fn fn) {
    char* block = new char[1];
    std::string out;
    {
        XMLWriter w(&block);
        fn(w);
    }
    out = block;
    delete[] block;
    return out;
}

// What a dump function writes to a FILE.
template <typename Fn>
std::string dumpText(Fn fn) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    fn(f);
    std::fclose(f);
    std::string out(buf, len);
    std::free(buf);
    return out;
}

}  // namespace drovantest
