// The standard descriptors at start-up: whoever started the program may
// have left 0, 1 or 2 closed (cron and some service managers close standard
// output).
#pragma once

namespace ubo {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so the
// first file the program opens (a lock file, a device node, the log) cannot
// take the free number and receive what the program prints, or give it its
// commands. Open descriptors are left as they are. Without /dev/null the
// process ends at once with status 1. Meant to run before anything else of
// the program opens a file, from its first static initialiser.
void faux_OpenClosedStandardDescriptors();

}  // namespace ubo
