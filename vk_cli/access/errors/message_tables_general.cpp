// Built-in message table data; see message_tables.h.
// Generated data: keep the texts byte-exact.
#include "vk_cli/access/errors/message_tables.h"

namespace vk {

// Class 1: message sources.
const MessageRow kMessageSources[] = {
    {0, "None"},        {1, "Source"},   {2, "Severity"},    {3, "Controller"},
    {4, "Controller"},  {5, "vka"},      {6, "vn-kxxx"},     {7, "VarnokDrv"},
    {8, "FreeBSD"},     {9, "Linux"},    {10, "Windows"},    {11, "API"},
    {12, "Hallexplus"}, {13, "CLI"},     {14, "Controller"}, {15, "Controller"},
    {16, "vke"},        {17, "vn-xxxx"}, {18, "vnDrv100"},   {21, "Darwin"},
    {22, "vn-kxxx"},    {23, "vn-xxxx"}, {24, "SunOS"},      {25, "No SunOS Tarsis driver"},
    {26, "vk"},         {-1, ""},
};

// Class 2: severities (only indexes 1..4 are looked up).
const MessageRow kSeverities[] = {
    {0, "None"}, {1, "ERROR"}, {2, "WARNING"}, {3, "INFO"}, {4, "DEBUG"}, {-1, ""},
};

// Class 12: texts of the sibling web manager; not part of this library.
const MessageRow kHlxMessages12[] = {
    {-1, ""},
};

// Class 19: texts of the sibling web manager; not part of this library.
const MessageRow kHlxMessages19[] = {
    {-1, ""},
};

}  // namespace vk
