// Typed parameters: one class per value type of a command line. Each parses
// its text forms from a position of the line and writes its value back as
// canonical text, which the interpreter echoes and logs. Parsing prints
// nothing: a failed parse leaves the position where it was.
#pragma once

#include <cstdint>
#include <memory>

#include "ubocli/cli/cli_string.h"
#include "ubocli/cli/param_types.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

class CParamBase {
  public:
    virtual ~CParamBase() = default;

    // Parses at `pos`; the result becomes the set flag, and `pos` moves only
    // on success. Every caller parses through here.
    bool ParseAt(const CCliString& line, int& pos);
    bool IsSet() const { return set_ != 0; }
    // The canonical text; "*** NO VALUE SPECIFIED ***" when unset.
    const char* GetValueText();

    virtual ParamType Type() const = 0;
    virtual std::unique_ptr<CParamBase> Clone() const = 0;

  protected:
    CParamBase() = default;
    CParamBase(const CParamBase&) = default;
    CParamBase& operator=(const CParamBase&) = default;

    virtual bool Parse(const CCliString& line, int& pos) = 0;
    virtual void FormatValue() = 0;

    uint32_t set_ = 0;
    CCliString valueText_;
};

// A boolean keyword: true, yes, on, 1 / false, no, off, 0, each by prefix.
class CParamBool : public CParamBase {
  public:
    uint32_t GetValue() const { return value_; }
    void SetValue(uint32_t b) {
        value_ = b ? 1 : 0;
        set_ = 1;
    }
    ParamType Type() const override { return kParamBool; }
    std::unique_ptr<CParamBase> Clone() const override;

  protected:
    bool Parse(const CCliString& line, int& pos) override;
    void FormatValue() override;

  private:
    uint32_t value_ = 0;
};

// The numbers a word holds, as the one it is given to reads it. A number
// outside is no value of the word: its low bits would be some other one.
struct WordRange {
    int64_t low;
    uint64_t high;
};
// A 32-bit word read as unsigned (a count, a size, a time, an id): a
// negative number is none of its values, where -1 would come in as
// 4,294,967,295.
constexpr WordRange kUnsigned32{0, UINT32_MAX};
// A 32-bit word that holds negative values too, read as signed or as
// unsigned: -1 and 4,294,967,295 are the same word. Only for the numbers to
// which a negative value means something.
constexpr WordRange kWord32{INT32_MIN, UINT32_MAX};
// A signed 32-bit word that holds no negative value (an address or a length
// the library takes as signed): 2,147,483,648 and up would come in negative.
constexpr WordRange kPositive32{0, INT32_MAX};
// A signed 32-bit word to which a negative value means something: every
// number it holds reads back as the one typed.
constexpr WordRange kSigned32{INT32_MIN, INT32_MAX};
// A 64-bit word read as unsigned (a size in bytes, an offset, an id).
constexpr WordRange kUnsigned64{0, UINT64_MAX};
// A signed 64-bit word that holds no negative value.
constexpr WordRange kPositive64{0, INT64_MAX};

// A 64-bit integer expression (no operator precedence) of numbers with
// radix suffixes and multipliers, computed without wrapping.
class CParamInt : public CParamBase {
  public:
    CParamInt() = default;
    explicit CParamInt(int64_t v) { SetValue(v); }
    int64_t GetValue() const { return value_; }
    void SetValue(int64_t v) {
        value_ = v;
        pattern_ = false;
        set_ = 1;
    }
    // The value is the 64-bit pattern of a positive number above the signed
    // range, written alone (an identifier in hex): no count or size.
    bool IsPattern() const { return pattern_; }
    // The number is one the word holds.
    bool Fits(const WordRange& word) const {
        if (pattern_) return static_cast<uint64_t>(value_) <= word.high;
        return value_ >= word.low && (value_ < 0 || static_cast<uint64_t>(value_) <= word.high);
    }
    // The value fits in a 32-bit word, read as signed or as unsigned.
    bool FitsIn32() const { return Fits(kWord32); }
    ParamType Type() const override { return kParamInt; }
    std::unique_ptr<CParamBase> Clone() const override;

    // One number at `text + i` up to a value delimiter; i moves past it.
    // The value is the number's 64-bit pattern (a positive number above the
    // signed range reads as negative); `overflow`, when given, is set when
    // the number does not fit in 64 bits, signed or as such a pattern.
    static bool ScanNumber(const char* text, int& i, int64_t& value, bool* overflow = nullptr);
    // An expression at `pos` (the extent rules); `pos` moves past it. Every
    // step is computed exactly; a result outside the signed 64-bit range
    // fails (wrapped, it would name some other container, drive or count
    // than the one typed), except, when `pattern` is given, a positive
    // number up to 2^64 - 1 standing alone: its 64-bit pattern is the
    // value and `*pattern` is set.
    static bool ParseExpression(const char* text, int& pos, int64_t& value,
                                bool* pattern = nullptr);
    // "1,234,567 ": digits in groups of three, sign in front, one blank.
    static void FormatInteger(int64_t value, CCliString& out);

  protected:
    bool Parse(const CCliString& line, int& pos) override;
    void FormatValue() override;

  private:
    int64_t value_ = 0;
    bool pattern_ = false;
};

// A word or a quoted text, never empty.
class CParamString : public CParamBase {
  public:
    const char* GetValue() const { return value_.CStr(); }
    const char* GetCStr() const { return value_.CStr(); }
    int GetLength() const { return value_.Length(); }
    void SetValue(const char* text) {
        value_.Assign(text);
        set_ = 1;
    }
    ParamType Type() const override { return kParamString; }
    std::unique_ptr<CParamBase> Clone() const override;

  protected:
    bool Parse(const CCliString& line, int& pos) override;
    void FormatValue() override;

  private:
    CCliString value_;
};

// A drive: ID, (ID), (BUS,ID) or (BUS,ID,LUN), each 0 to 255.
class CParamScsiDevice : public CParamBase {
  public:
    CParamScsiDevice() = default;
    CParamScsiDevice(uint8_t bus, uint8_t target, uint8_t lun);
    explicit CParamScsiDevice(const ORV_DEVICE_ID& id);
    CParamScsiDevice(uint32_t address, uint32_t adapter);

    const ORV_DEVICE_ID& GetValue() const { return value_; }
    // The bus/target/LUN word (bus in the low byte, then target and LUN) and the
    // adapter word of the id.
    void GetAddress(uint32_t& address, uint32_t& adapter) const;
    void SetValue(uint32_t kind, uint32_t address, uint32_t adapter);
    void SetAddress(uint32_t address, uint32_t adapter) { SetValue(0, address, adapter); }
    bool IsAddress(uint8_t bus, uint8_t target, uint8_t lun) const;
    bool IsSameDevice(const ORV_DEVICE_ID& id) const;
    // Completes a partial address from a default device.
    void FixUp(const CParamScsiDevice& def);
    bool BusGiven() const { return busGiven_ != 0; }
    bool LunGiven() const { return lunGiven_ != 0; }

    ParamType Type() const override { return kParamScsiDevice; }
    std::unique_ptr<CParamBase> Clone() const override;

  protected:
    bool Parse(const CCliString& line, int& pos) override;
    void FormatValue() override;

  private:
    ORV_DEVICE_ID value_{};
    uint32_t busGiven_ = 0;
    uint32_t lunGiven_ = 0;
};

// A drive with an optional size of free space: DEVICE, (DEVICE) or
// (DEVICE,SIZE); the offset is set by the handlers.
class CParamFreeSpace : public CParamBase {
  public:
    const ORV_FREE_SPACE& GetValue();
    const ORV_DEVICE_ID& GetDevice() const { return device_.GetValue(); }
    const CParamScsiDevice& GetDeviceParam() const { return device_; }
    void SetDevice(const ORV_DEVICE_ID& id);
    void SetValue(const ORV_FREE_SPACE& element);
    bool GetOffset(uint64_t& out) const {
        out = element_.start;
        return offsetGiven_ != 0;
    }
    bool GetSize(uint64_t& out) const {
        out = element_.size;
        return sizeGiven_ != 0;
    }
    void SetOffset(uint64_t v) {
        element_.start = v;
        offsetGiven_ = 1;
    }
    void SetSize(uint64_t v) {
        element_.size = v;
        sizeGiven_ = 1;
    }
    bool IsOnDevice(const ORV_DEVICE_ID& id) const { return device_.IsSameDevice(id); }
    void FixUpDevice(const CParamScsiDevice& def) { device_.FixUp(def); }

    ParamType Type() const override { return kParamFreeSpace; }
    std::unique_ptr<CParamBase> Clone() const override;

  protected:
    bool Parse(const CCliString& line, int& pos) override;
    void FormatValue() override;

  private:
    CParamScsiDevice device_;
    ORV_FREE_SPACE element_{};
    uint32_t offsetGiven_ = 0;
    uint32_t sizeGiven_ = 0;
};

// An integer expression from a lower to an upper limit; the number keeps
// its low 32 bits (so a lower limit of -1 reads as 0xFFFFFFFF).
class CParamLimited : public CParamBase {
  public:
    uint32_t GetValue() const { return number_; }
    const uint32_t* GetValuePtr() const { return &number_; }
    void SetValue(uint32_t n) {
        number_ = n;
        set_ = 1;
    }

  protected:
    CParamLimited(int64_t low, int64_t limit) : low_(low), limit_(limit) {}
    bool Parse(const CCliString& line, int& pos) override;
    void FormatValue() override;

    uint32_t number_ = 0;
    int64_t low_;
    int64_t limit_;
};

class CParamEnclosure : public CParamLimited {
  public:
    static constexpr int64_t kLimit = 13;
    CParamEnclosure() : CParamLimited(0, kLimit) {}
    ParamType Type() const override { return kParamEnclosure; }
    std::unique_ptr<CParamBase> Clone() const override;
};

// A component of an enclosure; -1 names all components of its kind.
class CParamComponent : public CParamLimited {
  public:
    static constexpr int64_t kLimit = 15;
    static constexpr int64_t kAllComponents = -1;
    CParamComponent() : CParamLimited(kAllComponents, kLimit) {}
    ParamType Type() const override { return kParamComponent; }
    std::unique_ptr<CParamBase> Clone() const override;
};

// A container number from 0 to 63; the handlers' resolvers fill the unique
// id and the owner adapter.
class CParamContainer : public CParamBase {
  public:
    static constexpr int64_t kLimit = 63;
    ORV_CONTAINER_ID GetValue() const { return value_; }
    const ORV_CONTAINER_ID* GetValuePtr() const { return &value_; }
    void SetValue(uint32_t number, uint32_t uniqueId, uint32_t adapterId) {
        value_ = {number, uniqueId, adapterId};
        set_ = 1;
    }
    void SetAdapterId(uint32_t id) { value_.ownerAdapterId = id; }
    uint32_t GetAdapterId() const { return value_.ownerAdapterId; }
    void SetUniqueId(uint32_t id) { value_.uid = id; }
    bool IsAdapterGiven() const { return adapterGiven_ != 0; }
    // Marks the container as one of cluster partner `partner`.
    void SetPartner(uint32_t partner) {
        adapterGiven_ = 1;
        partnerNumber_ = partner;
    }
    uint32_t GetPartnerNumber() const { return partnerNumber_; }

    ParamType Type() const override { return kParamContainer; }
    std::unique_ptr<CParamBase> Clone() const override;

  protected:
    bool Parse(const CCliString& line, int& pos) override;
    void FormatValue() override;

  private:
    ORV_CONTAINER_ID value_{};
    int64_t limit_ = kLimit;
    uint32_t adapterGiven_ = 0;
    uint32_t partnerNumber_ = 0;
};

// A new unset parameter of the type's class; null for kParamNone.
std::unique_ptr<CParamBase> MakeParam(ParamType type);

}  // namespace ubo
