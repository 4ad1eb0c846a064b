// A drive slot of an enclosure, /cN/eM/slotK or /eK/slotM.
#pragma once

#include "vk_cli/objects/enclosure_element.h"

class Slot : public EnclosureElement {
  public:
    using EnclosureElement::EnclosureElement;
    ~Slot() override {}

    void showTableRow(bool withHeader) override;
    // "NO-DEVICE", "OK", "EMPTY", "OCCUPIED", "Unknown", or "-" when the
    // slot cannot be read.
    std::string getStatusText();
    // The drive port wired to the slot, /cN/pM; "-" when unknown.
    std::string getPortText();
    std::string getIdentifyText();
    void setIdentify(const std::string& value);

  protected:
    int syntaxCode() const override { return 120; }   // "Invalid slot command syntax."
    int commandCode() const override { return 121; }  // "Invalid slot command."
    void showHelpPage(const std::string& topic) override;
    void show(std::istream& args) override;
    void set(std::istream& args) override;
};
