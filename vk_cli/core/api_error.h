// The error of a failed access-library call, as the command objects raise
// it: the message text of the library's last-error record.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "vk_cli/core/vk_exception.h"

VK_Exception lastApiError();
[[noreturn]] void throwLastApiError();
// The API error code of the library's last-error record.
int32_t lastApiCode();

// A read a listing shows: a failure ends the listing with the library's error,
// never shows as a default value.
inline void requireRead(int32_t rc) {
    if (rc != 0) throwLastApiError();
}

// The same for a read whose failure with one of the API errors `absent`
// means the value is not there: false then, true when it was read.
bool readUnless(int32_t rc, std::initializer_list<int32_t> absent);
// The same for a read that a controller may answer with "Feature not
// supported".
bool readIfSupported(int32_t rc);

// A listing that shows a failed read's error where the value would have been
// and goes on notes it here, so that the command still ends as failed. The
// failure concerns the object being built when one is (failure_ledger.h),
// else the command's own work.
void noteFailedRead();
// The same for a command that works on several objects and goes on past one
// whose step failed (its error shown).
void noteFailedStep();
// An object that could not be built, whose error a lookup or a summary
// answers later: the failure is noted about the object, and the error is
// marked as that failure, so that a line that ends in it is not failed by
// it a second time (LineStatus).
void noteFailedObject(VK_Exception& error, const std::string& object);
// Whether a failure of the command's own work was noted.
bool failedReadNoted();

// One row of a table or list whose read failed: the row has ended (the cells
// read before it were printed), its error follows it on standard error, and
// the listing goes on with its other rows; the command ends as failed.
void reportFailedRow(VK_Exception error);
