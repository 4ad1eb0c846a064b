// The build of one adapter's subtree from its configuration pages.
#include <memory>

#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_channels.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/model/filter_collection.h"
#include "ubocli/drovan/transport/jov_config_commands.h"
#include "ubocli/drovan/transport/jov_device_commands.h"

namespace ubo::drovan {

namespace {

constexpr int32_t kControllerType = 512;
constexpr int32_t kMaxID = 15;
constexpr int32_t kMaxControllers = 4;
constexpr int kAdapterInquiryLength = 36;
// RAID-level bits of the controller function page.
constexpr uint32_t kLevelRaid0 = 1u << 0, kLevelRaid1 = 1u << 1, kLevelRaid10 = 1u << 5;

QuonAdapterFeatures* makeFeatures(const ControllerFuncPageView& f) {
    trace(kTraceBuild, "new QuonAdapterFeatures\n");
    auto* features = new QuonAdapterFeatures;
    const uint32_t levels = f.getRaidLevels();
    features->setFeature(QuonAdapterFeatures::kRaid0, (levels & kLevelRaid0) ? 1 : 0);
    features->setFeature(QuonAdapterFeatures::kRaid1, (levels & kLevelRaid1) ? 1 : 0);
    features->setFeature(QuonAdapterFeatures::kRaid10, (levels & kLevelRaid10) ? 1 : 0);
    features->setFeature(QuonAdapterFeatures::kQuickInit, f.getQuickInit());
    features->setFeature(QuonAdapterFeatures::kSimpleVolume, f.getSimpleVolumes());
    features->setFeature(QuonAdapterFeatures::kEnableHDDCache, f.getDriveWriteCache());
    features->setFeature(QuonAdapterFeatures::kDDFCoercion, f.getDdfCoercion());
    return features;
}

// A device page of a single drive or a spare: the node at the address it
// names, null when there is none (the drive answered that it is not there).
RaidObject* deviceOfPage(QuonAdapter* adapter, const JovDeviceConfigPage& page,
                         const DevicePath& path) {
    const int key = adapter->getControllerID();
    int32_t deviceID = page.getDeviceId();
    {
        // A true id the adapter does not give for that path leaves the
        // page's own id.
        PresenceRead presence;
        JovGetTrueID trueID(key, adapter->getDevicePath(), path);
        if (trueID.succeeded()) deviceID = trueID.getResultByte();
    }
    return adapter->getObject(key, kUnset, kUnset, page.getChannel(), deviceID);
}

void addToConfig(QuonAdapter* adapter, QuonConfig* config, QuonBasicLogicalDrive* ld) {
    if (!ld) return;
    config->addChild(ld);
    adapter->addLogicalDrive();
}

void takeDevicePage(QuonAdapter* adapter, QuonConfig* config, const uint8_t* entry) {
    const JovDeviceConfigPage page(entry);
    const uint8_t kind = page.getKind();
    if (kind == JovDeviceConfigPage::kRaid0 || kind == JovDeviceConfigPage::kRaid1 ||
        kind == JovDeviceConfigPage::kRaid10) {
        addToConfig(adapter, config, QuonBasicLogicalDrive::buildArray(adapter, page));
        return;
    }
    if (kind != JovDeviceConfigPage::kSingle && kind != JovDeviceConfigPage::kSpare) return;
    const DevicePath path = appendPath(adapter->getDevicePath(), page.getPath());
    RaidObject* node = deviceOfPage(adapter, page, path);
    if (!node) {
        // The drive is absent. A single's volume, which the configuration
        // lists, still keeps its place and its number among the logical
        // drives, without its drive, as an array whose members are all
        // absent does; a spare adds nothing.
        if (kind == JovDeviceConfigPage::kSingle)
            addToConfig(adapter, config,
                        QuonBasicLogicalDrive::buildSingleWithoutDrive(adapter, path, page));
        return;
    }
    // Another kind of device at that address has no configuration to take.
    if (!node->isA("QuonHardDrive")) return;
    auto* drive = static_cast<QuonHardDrive*>(node);
    if (kind == JovDeviceConfigPage::kSpare) {
        if (drive->getState() != QuonHardDrive::kFailed)
            drive->updateState(QuonHardDrive::kHotSpare);
        drive->setArrayUniqueID(static_cast<int32_t>(page.getArrayUniqueId()));
        drive->setConfigPath(path);
        return;
    }
    drive->setConfigPath(path);
    if (!drive->isConfiguredSingle()) return;
    addToConfig(adapter, config, QuonBasicLogicalDrive::buildSingleDrive(adapter, drive, page));
}

}  // namespace

bool QuonAdapter::answers(int adapterID) {
    JovControllerConfig start(adapterID, DevicePath{0});
    return start.succeeded();
}

QuonAdapter* QuonAdapter::buildAdapter(int adapterID) {
    JovControllerConfig start(adapterID, DevicePath{0});
    if (!start.succeeded()) return nullptr;
    std::unique_ptr<JovConfigPage> first(start.getPage(1));
    if (!first) return nullptr;
    const DevicePath p = first->getPath();

    JovControllerFuncPage function(adapterID, p);
    JovControllerConfig config(adapterID, p);
    JovInquiry inquiry(adapterID, p, kAdapterInquiryLength, 0);
    if (!function.succeeded() || !config.succeeded() || !inquiry.succeeded() ||
        config.getCount() < 2)
        return nullptr;

    std::unique_ptr<JovConfigPage> entry0(config.getPage(0));
    const JovControllerConfigPage controller(entry0->getEntry());
    const ControllerFuncPageView f = function.page();
    const int32_t maxLogicalDrives = f.getMaxLogicalDrives();
    const int32_t maxGlobalSpares = f.getMaxGlobalSpares();
    const int32_t maxDevicesPerArray = f.getMaxDevicesPerArray();

    QuonAdapterFeatures* features = makeFeatures(f);
    trace(kTraceBuild, "new QuonAdapter\n");
    auto* adapter = new QuonAdapter(
        kControllerType, adapterID, 0, "", "", "", kUnset, true, maxLogicalDrives, maxLogicalDrives,
        f.getMaxSpannedArrays(), f.getMaxChannels(), kMaxID, maxDevicesPerArray, kMaxControllers,
        maxGlobalSpares + maxDevicesPerArray, maxGlobalSpares, f.getMaxSparesPerArray(),
        static_cast<uint16_t>(getHostNumberOf(adapterID)), controller.getUniqueId(), p, features,
        controller.getReservedStart(), controller.getReservedEnd());
    adapter->addChild(features);
    trace(kTraceBuild, "new QuonConfig\n");
    auto* quonConfig = new QuonConfig(0);
    adapter->addChild(quonConfig);

    const int count = config.getCount();
    for (int i = 1; i < count; ++i) {
        std::unique_ptr<JovConfigPage> entry(config.getPage(i));
        if (entry->getType() != kEntryAdapterPage) continue;
        adapter->takeAdapterPage(entry->getEntry());
        const JovAdapterConfigPage page(entry->getEntry());
        Channel* channel = nullptr;
        if (page.isSata())
            channel = QuonSATAChannel::buildSATAChannel(adapter, page);
        else
            channel = QuonSCSIChannel::buildSCSIChannel(adapter, page);
        if (channel) adapter->insertChild(channel, 0);
    }
    for (int i = 1; i < count; ++i) {
        std::unique_ptr<JovConfigPage> entry(config.getPage(i));
        if (entry->getType() == kEntryDevicePage)
            takeDevicePage(adapter, quonConfig, entry->getEntry());
    }
    if (adapter->getFeature(QuonAdapterFeatures::kDDFCoercion)) {
        FilterCollection* drives = (new FilterCollection(adapter))->apply("QuonHardDrive", false);
        for (int i = 0; i < drives->size(); ++i)
            static_cast<QuonHardDrive*>(drives->elementAt(i))->coerceSize();
        delete drives;
    }
    return adapter;
}

}  // namespace ubo::drovan
