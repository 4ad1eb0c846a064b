// Process-level set-up of the program's standard descriptors.
#pragma once

namespace vk::sys {

// Opens /dev/null on each of descriptors 0, 1 and 2 that whoever started the
// program left closed (cron and some service managers close standard
// output), so that no file the program opens later (a lock file, a device
// node, /proc/devices, the log) takes the free number and what the program
// prints is written into that file, or its commands read from it. Ends the
// process (status 1) when /dev/null cannot be had. The programs run it as a
// constructor before every other static initialiser; calling it again
// changes nothing.
void openClosedStandardDescriptors();

}  // namespace vk::sys
