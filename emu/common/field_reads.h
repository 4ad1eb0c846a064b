// How a load reads its fields, beyond the readers of json_fields.h: null as
// no value, and the record of every field read that the suite walks.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "emu/common/json_fields.h"

namespace emucommon {

// While one of these lives on a thread, a field read there by its key
// (integer, text, flag, mode, errnoField, objectOrEmpty, arrayOrEmpty with a
// key) that is given as null is refused, as no value of its kind, rather
// than taken as left out: the load of each family (family A's readers ask
// nullIsNoValue), where null would be left out at the load and an error (or
// another default) at the request.
class NullIsNoValue {
  public:
    NullIsNoValue();
    ~NullIsNoValue();
    NullIsNoValue(const NullIsNoValue&) = delete;
    NullIsNoValue& operator=(const NullIsNoValue&) = delete;

  private:
    bool was_;
};
// Whether a NullIsNoValue lives on this thread.
bool nullIsNoValue();

// Test seam: every field read through those readers, by its full path and
// the kind it is read as (a number within lo..hi, a 64-bit word, a text, a
// switch, an object, an array, a file mode, an errno), whether it is given
// or not; none when `record` is empty. The suite walks every field a load
// reads with values of every kind.
enum class FieldKind { Number, Word, Text, Flag, Object, Array, Mode, Errno };
struct FieldRead {
    std::string path;
    FieldKind kind;
    int64_t lo = 0, hi = 0;
};
void setFieldReadsForTest(std::function<void(const FieldRead&)> record);

void noteReadOnThisThread(const std::string& path);

// While one of these lives on a thread, every field read there through
// those readers is noted by its path, given or not.
class FieldReadLog {
  public:
    FieldReadLog();
    ~FieldReadLog();
    FieldReadLog(const FieldReadLog&) = delete;
    FieldReadLog& operator=(const FieldReadLog&) = delete;
    const std::set<std::string>& paths() const { return paths_; }

  private:
    FieldReadLog* was_;
    std::set<std::string> paths_;
    friend void noteReadOnThisThread(const std::string& path);
};

// Whether reads are noted on this thread (by a FieldReadLog or the test
// seam): a load that would take what it derived from the same document
// before reads it again instead.
bool fieldReadsNoted();

// The fields `doc` gives (each key of each object within it, by its path as
// the load names it: "scenario.ubo", "ubo.adapters[0].disks") that no read
// of `read` reached.
std::vector<std::string> fieldsNotRead(const Json& doc, const std::set<std::string>& read);
// Whether a field of `path` (or the field itself) is named `key`.
bool underKey(const std::string& path, const std::string& key);

// The value of the field at `key` of `obj` (nullptr when left out), read as
// `kind` by a check of its own: noted as those readers note theirs, and a
// null refused with `expected` as they refuse it.
const Json* fieldValue(const Json& obj, const char* key, const std::string& where, FieldKind kind,
                       const char* expected);

}  // namespace emucommon
