// The state of a background task (initialisation, verify, rebuild) of a
// logical drive or an adapter, and a list of them, with their XML text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ubocli/drovan/model/addr.h"

namespace ubo::drovan {

class Writer;

class Progress {
  public:
    Progress() = default;
    Progress(int32_t type, int32_t logicalDrive, int32_t status, int32_t percent);
    Progress(int32_t type, const Addr& address, int32_t status, int32_t percent);
    // Copies carry every field except furtherInformation, which keeps its
    // own value.
    Progress(const Progress& other);
    Progress& operator=(const Progress& other);
    // furtherInformation takes no part in the comparison.
    bool operator==(const Progress& other) const;

    int32_t getType() const { return type_; }
    void setType(int32_t v) { type_ = v; }
    int32_t getLogicalDrive() const { return logicalDrive_; }
    void setLogicalDrive(int32_t v) { logicalDrive_ = v; }
    Addr getAddr() const { return address_; }
    void setAddr(const Addr& a) { address_ = a; }
    int32_t getStatus() const { return status_; }
    void setStatus(int32_t v) { status_ = v; }
    int32_t getPercent() const { return percent_; }
    void setPercent(int32_t v) { percent_ = v; }
    int32_t getFurtherInformation() const { return furtherInformation_; }
    void setFurtherInformation(int32_t v) { furtherInformation_ = v; }
    int32_t getPriority() const { return priority_; }
    void setPriority(int32_t v) { priority_ = v; }
    int32_t getTaskID() const { return taskID_; }
    void setTaskID(int32_t v) { taskID_ = v; }

    std::string toXML() const;

  private:
    void copyFrom(const Progress& other);

    int32_t type_ = 0;
    int32_t logicalDrive_ = 0;
    Addr address_;
    int32_t status_ = 0;
    int32_t percent_ = 0;
    // Nothing sets it, yet it is written to XML: it starts at 0.
    int32_t furtherInformation_ = 0;
    int32_t priority_ = 2;
    int32_t taskID_ = kUnset;
};

class ProgressCollection {
  public:
    void add(const Progress& p) { list_.push_back(p); }
    int size() const { return static_cast<int>(list_.size()); }
    std::vector<Progress> getProgressList() const { return list_; }
    bool operator==(const ProgressCollection&) const = default;
    void writeXML(Writer& w) const;
    std::string toXML() const;

  private:
    std::vector<Progress> list_;
};

}  // namespace ubo::drovan
