/*
 * Progress holds the state of one background task and renders it as a single self-closing XML
 * element. ProgressCollection renders its list by joining those elements inside a wrapper element.
 * Copying and comparing go field by field through copyFrom and operator==. The address constructor
 * marks the drive number as kUnset, and toXML tests for that value to decide how the task's owner
 * is written.
 */
#include "ubocli/drovan/model/progress.h"

#include "ubocli/drovan/model/writer.h"

namespace ubo::drovan {

Progress::Progress(int32_t type, int32_t logicalDrive, int32_t status, int32_t percent)
    : type_(type), logicalDrive_(logicalDrive), status_(status), percent_(percent) {}

Progress::Progress(int32_t type, const Addr& address, int32_t status, int32_t percent)
    : type_(type), logicalDrive_(kUnset), address_(address), status_(status), percent_(percent) {}

Progress::Progress(const Progress& other) {
    copyFrom(other);
}

Progress& Progress::operator=(const Progress& other) {
    copyFrom(other);
    return *this;
}

void Progress::copyFrom(const Progress& o) {
    type_ = o.type_;
    logicalDrive_ = o.logicalDrive_;
    address_ = o.address_;
    status_ = o.status_;
    percent_ = o.percent_;
    priority_ = o.priority_;
    taskID_ = o.taskID_;
}

bool Progress::operator==(const Progress& o) const {
    return type_ == o.type_ && logicalDrive_ == o.logicalDrive_ && status_ == o.status_ &&
           percent_ == o.percent_ && address_ == o.address_ && priority_ == o.priority_ &&
           taskID_ == o.taskID_;
}

std::string Progress::toXML() const {
    // The writer works on block through its address, and the inner scope ends the writer before
    // block is read and freed.
    char* block = new char[1];
    {
        XMLWriter w(&block);
        w.text("<Progress ");
        w.attrUInt("type", static_cast<unsigned>(type_));
        // For example, a task built from an Addr writes the address's own attributes where a drive
        // task writes logicalDrive="3".
        if (logicalDrive_ == kUnset)
            address_.writeAttributes(w);
        else
            w.attrUInt("logicalDrive", static_cast<unsigned>(logicalDrive_));
        w.attrUInt("status", static_cast<unsigned>(status_));
        w.attrUInt("percent", static_cast<unsigned>(percent_));
        w.attrUInt("furtherInformation", static_cast<unsigned>(furtherInformation_));
        w.attrLong("priority", priority_);
        w.attrLong("taskID", taskID_);
        w.text(" />");
    }
    std::string xml = block;
    delete[] block;
    return xml;
}

void ProgressCollection::writeXML(Writer& w) const {
    // Each entry is rendered to its own string and then fed in as plain text, so every entry is a
    // complete element.
    for (const Progress& p : list_) w.text(p.toXML().c_str());
}

std::string ProgressCollection::toXML() const {
    char* block = new char[1];
    {
        XMLWriter w(&block);
        writeXML(w);
    }
    // The entries' text is wrapped after writing, with a space on each side inside the tags.
    std::string xml = "<ProgressCollection> ";
    xml += block;
    xml += " </ProgressCollection>";
    delete[] block;
    return xml;
}

}  // namespace ubo::drovan
