// ORVCTL_SENDFIB: the driver stamps the block and hands it to the adapter,
// whose firmware answers by FIB command. The adapter-identity commands of
// the start-up are answered here from the adapter's "info" description.
#include <cerrno>
#include <cstring>

#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

// A block the driver passes on is a TFib of 512 bytes.
constexpr uint8_t kTFib = 1;
constexpr uint16_t kSenderSize = 512;

// This firmware's own version: 4.1 build 7420 unless described otherwise.
constexpr int64_t kFirmwareVersion = 0x04010400, kFirmwareBuild = 7420;

// RequestAdapterInfo reply offsets (data area).
namespace adapterInfo {
constexpr size_t kType = 0, kProcessor = 4, kProcessorVariant = 8, kCpuSpeed = 12, kMemory = 24,
                 kSoftwareMinor = 30, kSoftwareMajor = 31, kFirmware = 36, kHardware = 44,
                 kBios = 52, kClusterMode = 60, kClusterFlag2 = 64, kWord68 = 68, kWord72 = 72,
                 kWord76 = 76, kFeatures = 80, kBoardOem = 84;
constexpr size_t kBytes = 88;
}  // namespace adapterInfo
// RequestSupplementAdapterInfo reply offsets.
namespace supp {
constexpr size_t kModel = 0, kModelBytes = 28, kWord = 28, kRevision = 32, kFlags = 36, kByte = 40;
constexpr size_t kBytes = 156;
}  // namespace supp
constexpr uint32_t kFeatureSupplement = 1u << 16;

int64_t infoField(const FibRequest& f, const char* key, int64_t def) {
    return adapterField(f.adapter(), "info", key, def);
}

int checkRevision(FibRequest& f) {
    f.setWord(0, infoField(f, "accepts_library", 1) ? 1 : 0);
    f.setWord(1, static_cast<uint32_t>(infoField(f, "software_version", kFirmwareVersion)));
    f.setWord(2, static_cast<uint32_t>(infoField(f, "software_build", kFirmwareBuild)));
    return 0;
}

// A revision record of the firmware's identity: the version word (major,
// minor, release kind, dash from the high byte down) and the build.
void putRevision(FibRequest& f, size_t at, const char* key) {
    const Json& a = f.adapter();
    auto i = a.find("info");
    if (i == a.end() || !i->is_object() || !i->contains(key)) return;
    const Json& r = (*i)[key];
    const std::string w = std::string("ubo.adapters[].info.") + key;
    auto byte = [&](const char* k) {
        return static_cast<uint32_t>(emucommon::integer(r, k, w, 0, 0, 255));
    };
    f.setWord(at / 4, byte("major") << 24 | byte("minor") << 16 | byte("type") << 8 | byte("dash"));
    f.setWord(at / 4 + 1,
              static_cast<uint32_t>(emucommon::integer(r, "build", w, 0, 0, UINT32_MAX)));
}

int requestAdapterInfo(FibRequest& f) {
    std::memset(f.data, 0, adapterInfo::kBytes);
    uint32_t version = static_cast<uint32_t>(infoField(f, "software_version", kFirmwareVersion));
    f.setWord(adapterInfo::kType / 4, static_cast<uint32_t>(infoField(f, "type", 8)));
    f.setWord(adapterInfo::kProcessor / 4, static_cast<uint32_t>(infoField(f, "processor", 2)));
    f.setWord(adapterInfo::kProcessorVariant / 4,
              static_cast<uint32_t>(infoField(f, "processor_variant", 3)));
    f.setWord(adapterInfo::kCpuSpeed / 4, static_cast<uint32_t>(infoField(f, "cpu_speed", 0)));
    f.setWord(adapterInfo::kMemory / 4, static_cast<uint32_t>(infoField(f, "installed_memory", 0)));
    putRevision(f, adapterInfo::kFirmware, "firmware_revision");
    putRevision(f, adapterInfo::kHardware, "hardware_revision");
    putRevision(f, adapterInfo::kBios, "bios_revision");
    f.data[adapterInfo::kSoftwareMinor] = static_cast<uint8_t>(version >> 16);
    f.data[adapterInfo::kSoftwareMajor] = static_cast<uint8_t>(version >> 24);
    f.setWord(adapterInfo::kClusterMode / 4,
              static_cast<uint32_t>(infoField(f, "cluster_mode", 0)));
    f.setWord(adapterInfo::kClusterFlag2 / 4,
              static_cast<uint32_t>(infoField(f, "cluster_flag2", 0)));
    f.setWord(adapterInfo::kWord68 / 4, static_cast<uint32_t>(infoField(f, "word68", 0)));
    f.setWord(adapterInfo::kWord72 / 4, static_cast<uint32_t>(infoField(f, "word72", 0)));
    f.setWord(adapterInfo::kWord76 / 4, static_cast<uint32_t>(infoField(f, "word76", 0)));
    uint32_t features = static_cast<uint32_t>(infoField(f, "features", 0x105));
    const Json& a = f.adapter();
    if (a.contains("info") && a["info"].contains("model")) features |= kFeatureSupplement;
    f.setWord(adapterInfo::kFeatures / 4, features);
    f.setWord(adapterInfo::kBoardOem / 4, static_cast<uint32_t>(infoField(f, "board_oem", 2)));
    return 0;
}

// A pause with a limit ends by itself when its time has run out.
int isAdapterPaused(FibRequest& f) {
    std::memset(f.data, 0, 4);
    int64_t until = infoField(f, "paused_until_ms", -1);
    f.data[0] = infoField(f, "paused", 0) && (until < 0 || f.req.nowMs < until) ? 1 : 0;
    return 0;
}

int supplementAdapterInfo(FibRequest& f) {
    const Json& a = f.adapter();
    if (!a.contains("info") || !a["info"].contains("model")) return (errno = EINVAL, -1);
    std::memset(f.data, 0, supp::kBytes);
    std::string model = a["info"]["model"].is_string() ? a["info"]["model"].get<std::string>() : "";
    std::memcpy(f.data + supp::kModel, model.data(), std::min(model.size(), supp::kModelBytes));
    f.setWord(supp::kWord / 4, static_cast<uint32_t>(infoField(f, "supplement_word", 0)));
    f.setWord(supp::kRevision / 4, static_cast<uint32_t>(infoField(f, "supplement_revision", 3)));
    f.setWord(supp::kFlags / 4, static_cast<uint32_t>(infoField(f, "supplement_flags", 0)));
    f.data[supp::kByte] = static_cast<uint8_t>(infoField(f, "supplement_byte", 0));
    return 0;
}

constexpr FibHandler kFibs[] = {
    {kFibContainerCommand, "ContainerCommand", containerCommand},
    {kFibClusterCommand, "ClusterCommand", clusterCommand},
    {kFibAifRequest, "AifRequest", aifRequest},
    {kFibCheckRevision, "CheckRevision", checkRevision},
    {kFibRequestAdapterInfo, "RequestAdapterInfo", requestAdapterInfo},
    {kFibIsAdapterPaused, "IsAdapterPaused", isAdapterPaused},
    {kFibSupplementAdapterInfo, "RequestSupplementAdapterInfo", supplementAdapterInfo},
    {kFibTakeABreakPt, "TakeABreakPt", takeABreakPoint},
    {300, "FileSystem", fileSystemRequest},
    {800, "OnlineControllerDiagnostic", onlineDiagnostic},
    {121, "StartProfile", startProfile},
    {122, "TermProfile", termProfile},
    {126, "SetInterruptDefTimer", setInterruptTimer},
    {127, "SetInterruptDefCount", setInterruptCount},
    {128, "GetInterruptDefStatus", getInterruptStatus},
};

}  // namespace

std::span<const FibHandler> fibTable() {
    return kFibs;
}

const Json& FibRequest::adapter() const {
    return req.sc.adapterDoc(req.adapter);
}

int64_t adapterField(const Json& adapter, const char* section, const char* key, int64_t def) {
    auto s = adapter.find(section);
    if (s == adapter.end() || !s->is_object()) return def;
    auto v = s->find(key);
    if (v == s->end()) return def;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    return static_cast<int64_t>(
        emucommon::word64(*v, std::string("ubo.adapters[].") + section + "." + key));
}

// The driver's request: a block that is not a 512-byte TFib is refused as
// the driver would; otherwise the firmware's handler for the FIB command. A
// command the firmware does not know is refused too.
int sendFib(Request& r) {
    uint8_t* b = r.record;
    if (b[fib::kStructType] != kTFib || rd16(b + fib::kSenderSize) != kSenderSize)
        return (errno = EINVAL, -1);
    FibRequest f{r, rd16(b + fib::kCommand), rd16(b + fib::kSize), b + fib::kData};
    for (const FibHandler& h : fibTable())
        if (h.command == f.command) return h.fn(f);
    errno = EINVAL;
    return -1;
}

}  // namespace uboemu
