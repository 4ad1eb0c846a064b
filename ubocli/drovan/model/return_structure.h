// The one value in which every operation of the object library reports its
// outcome: the library's code, the driver call's detail, retries, two result
// values and the sense data of the failing command.
#pragma once

#include <cstdint>
#include <cstdio>

namespace ubo::drovan {

// Return codes.
constexpr int32_t kRcSuccess = 0;
constexpr int32_t kRcNotProvided = -1;
constexpr int32_t kRcCheckFailed = -2;
constexpr int32_t kRcNoNode = -3;
constexpr int32_t kRcIoctlFailed = -4;
constexpr int32_t kRcBadStatus = -5;
constexpr int32_t kRcTooManySpares = -8;
constexpr int32_t kRcNotWritten = -9;
// The library's lock could not be taken: the API return code says whether
// its file could not be opened (kLockNotOpened) or not locked
// (kLockNotTaken), the signed return value holds the errno.
constexpr int32_t kRcNotLocked = -10;
constexpr int32_t kLockNotOpened = 1, kLockNotTaken = 2;

class ReturnStructure {
  public:
    ReturnStructure() = default;
    explicit ReturnStructure(int32_t returnCode) : returnCode_(returnCode) {}

    bool operator==(const ReturnStructure&) const = default;
    void clear() { *this = ReturnStructure(); }

    int32_t GetReturnCode() const { return returnCode_; }
    int32_t GetAPIReturnCode() const { return apiReturnCode_; }
    int32_t GetIOCTLReturnCode() const { return ioctlReturnCode_; }
    int32_t GetRetryNumber() const { return retryNumber_; }
    uint32_t GetUnsignedReturnValue() const { return unsignedReturnValue_; }
    int32_t GetSignedReturnValue() const { return signedReturnValue_; }
    int32_t getReserved(int i) const { return reserved_[i]; }
    int32_t getSenseDataError() const { return senseDataError_; }
    int32_t getSenseKey() const { return senseKey_; }
    int32_t getSenseCode() const { return senseCode_; }
    int32_t getSenseCodeQualifier() const { return senseCodeQualifier_; }

    void SetReturnCode(const int32_t& v) { returnCode_ = v; }
    void SetAPIReturnCode(const int32_t& v) { apiReturnCode_ = v; }
    void SetIOCTLReturnCode(const int32_t& v) { ioctlReturnCode_ = v; }
    void SetRetryNumber(const int32_t& v) { retryNumber_ = v; }
    void SetUnsignedReturnValue(const int32_t& v) {
        unsignedReturnValue_ = static_cast<uint32_t>(v);
    }
    void SetSignedReturnValue(const int32_t& v) { signedReturnValue_ = v; }
    void setReserved(int i, const int32_t& v) { reserved_[i] = v; }
    void setSenseDataError(const int32_t& v) { senseDataError_ = v; }
    void setSenseKey(const int32_t& v) { senseKey_ = v; }
    void setSenseCode(const int32_t& v) { senseCode_ = v; }
    void setSenseCodeQualifier(const int32_t& v) { senseCodeQualifier_ = v; }

    void dump(FILE* out) const;

  private:
    int32_t returnCode_ = 0;
    int32_t apiReturnCode_ = 0;
    int32_t ioctlReturnCode_ = 0;
    int32_t retryNumber_ = 0;
    uint32_t unsignedReturnValue_ = 0;
    int32_t signedReturnValue_ = 0;
    int32_t reserved_[4] = {0, 0, 0, 0};
    int32_t senseDataError_ = 0;
    int32_t senseKey_ = 0;
    int32_t senseCode_ = 0;
    int32_t senseCodeQualifier_ = 0;
};

static_assert(sizeof(ReturnStructure) == 56);

}  // namespace ubo::drovan
