// Opening and closing adapters, the process-wide switches that change the
// open, and the enumeration of the host's adapters.
#pragma once

#include <cstdint>

#include "ubocli/api/core/adapter_record.h"
#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_APP_TOO_OLD = 82;
constexpr ORV_STATUS ORV_STS_ADAPTER_SW_TOO_OLD = 85;
constexpr ORV_STATUS ORV_STS_ADAPTER_SW_TOO_NEW = 88;
constexpr ORV_STATUS ORV_STS_NO_HANDLE = 73;
constexpr ORV_STATUS ORV_STS_DOMAIN_GIVEN_TWICE = 234;
constexpr ORV_STATUS ORV_STS_OPEN_PAUSED = 301;
constexpr ORV_STATUS ORV_STS_PARTNER_NOT_THERE = 417;
constexpr ORV_STATUS ORV_STS_CLUSTER_NOT_SUPPORTED = 575;

// Access types the open maps onto their plain forms.
constexpr uint32_t kAccessReadOnlyAlias = 10, kAccessReadWriteAlias = 11;

// A caller's credentials for a remote open: user and password (256
// characters each), its data; nonzero to go on.
using OrvCredentialsCallbackW = uint32_t (*)(wchar_t* user, wchar_t* password, void* data);
using OrvCredentialsCallbackA = uint32_t (*)(char* user, char* password, void* data);

ORV_STATUS OrvOpenAdapter2W(const wchar_t* name, const wchar_t* domain, uint32_t build,
                            uint32_t access, uint32_t remoteOption,
                            OrvCredentialsCallbackW callback, void* callbackData,
                            ORV_HANDLE* handle, ORV_HANDLE* partnerHandle);
ORV_STATUS OrvOpenAdapterW(const wchar_t* name, const wchar_t* domain, uint32_t build,
                           uint32_t access, ORV_HANDLE* handle, ORV_HANDLE* partnerHandle);
ORV_STATUS OrvOpenAdapter2A(const char* name, const char* domain, uint32_t build, uint32_t access,
                            uint32_t remoteOption, OrvCredentialsCallbackA callback,
                            void* callbackData, ORV_HANDLE* handle, ORV_HANDLE* partnerHandle);
ORV_STATUS OrvOpenAdapterA(const char* name, const char* domain, uint32_t build, uint32_t access,
                           ORV_HANDLE* handle, ORV_HANDLE* partnerHandle);
ORV_STATUS OrvCloseAdapter(ORV_HANDLE handle);

void OrvSetClusterForAll();
uint32_t OrvDisableEventThreads();
void OrvDisableServiceRegistration();
uint32_t OrvIsServiceRegistrationDisabled();
// Whether OrvDisableEventThreads was called.
bool EventThreadsDisabled();
// Forgets the three switches (a test starts as a fresh process would).
void ResetOpenSwitchesForTest();

uint32_t GetAdapterOemId(ORVAPI_CONTEXT& context, uint32_t* oemId);

// The enumeration's notices.
enum EnumNotice : uint32_t { kEnumAdapter = 1, kEnumComplete = 4 };
// Answers 1 to go on.
using OrvEnumCallback = uint32_t (*)(uint32_t notice, ORV_ADAPTER_RECORD* record, void* data);

ORV_STATUS OrvEnumAdaptersW(const wchar_t* machine, const wchar_t* domain, void* data,
                            OrvEnumCallback callback);
// Visits the family-B adapters, then the Drovan ones. With `drovanFailure`
// given, a failure of the Drovan pass is stored there rather than answered,
// so that a caller that deals with family-B adapters alone keeps their answer.
ORV_STATUS OrvApiInternalEnumAdapters(uint32_t noPartner, void* data, OrvEnumCallback callback,
                                      ORV_STATUS* drovanFailure = nullptr);
ORV_STATUS OrvEnumAdaptersNoPartner(void* data, OrvEnumCallback callback);
ORV_STATUS OrvApiInternalGetAdapterRecord(int32_t slot, ORV_ADAPTER_RECORD* record);
uint32_t MapTransferTypeCode(uint32_t code);
uint32_t MapDeviceInfoCode(uint32_t code);

}  // namespace ubo
