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

// The device id a page of a single drive or a spare names: the true id the
// adapter gives for its path, or else the page's own.
int32_t deviceIdOfPage(QuonAdapter* adapter, const JovDeviceConfigPage& page,
                       const DevicePath& path) {
    // A true id the adapter does not give for that path leaves the page's
    // own id.
    PresenceRead presence;
    JovGetTrueID trueID(adapter->getControllerID(), adapter->getDevicePath(), path);
    return trueID.succeeded() ? trueID.getResultByte() : page.getDeviceId();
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
    const int32_t channel = page.getChannel();
    const int32_t deviceID = deviceIdOfPage(adapter, page, path);
    RaidObject* node =
        adapter->getObject(adapter->getControllerID(), kUnset, kUnset, channel, deviceID);
    QuonHardDrive* drive =
        node && node->isA("QuonHardDrive") ? static_cast<QuonHardDrive*>(node) : nullptr;
    if (kind == JovDeviceConfigPage::kSpare) {
        // A spare without a hard drive at its address adds nothing.
        if (!drive) return;
        if (drive->getState() != QuonHardDrive::kFailed)
            drive->updateState(QuonHardDrive::kHotSpare);
        drive->setArrayUniqueID(static_cast<int32_t>(page.getArrayUniqueId()));
        drive->setConfigPath(path);
        return;
    }
    if (drive) {
        drive->setConfigPath(path);
        // The drive itself says whether it is a configured single: one that
        // says not has no volume of its own.
        if (drive->isConfiguredSingle())
            addToConfig(adapter, config,
                        QuonBasicLogicalDrive::buildSingleDrive(adapter, drive, page));
        return;
    }
    // The configuration lists a single drive's volume, but no hard drive
    // takes it: the drive is gone (it answered that it is not there, or
    // nothing stands at its address), or another kind of device stands
    // there. The volume keeps its place and its number among the logical
    // drives all the same, without its drive, as an array whose members
    // are all absent does.
    addToConfig(adapter, config,
                QuonBasicLogicalDrive::buildSingleWithoutDrive(adapter, path, page));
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
