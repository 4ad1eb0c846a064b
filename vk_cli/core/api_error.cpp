/*
 * Turns the access library's last-error record into VK_Exception values and passes failed reads
 * and steps to the failure ledger. lastApiError and lastApiCode each read a fresh copy of the
 * record, so they describe whichever call last set it.
 */
#include "vk_cli/core/api_error.h"

#include <iostream>

#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/core/failure_ledger.h"

VK_Exception lastApiError() {
    vk::ApiErrorRecord record;
    vk::api_get_last_error(&record);
    return VK_Exception(record.text);
}

void throwLastApiError() {
    throw lastApiError();
}

// A zero rc returns true without reading the record. Example: for readIfSupported, a failure whose
// code is kApiNotSupported gives false, and any other code throws the library's text.
bool readUnless(int32_t rc, std::initializer_list<int32_t> absent) {
    if (rc == 0) return true;
    const int32_t code = lastApiCode();
    for (int32_t a : absent)
        if (code == a) return false;
    throwLastApiError();
}

bool readIfSupported(int32_t rc) {
    return readUnless(rc, {vk::kApiNotSupported});
}

void noteFailedRead() {
    failures::note();
}

void noteFailedStep() {
    failures::note();
}

void noteFailedObject(VK_Exception& error, const std::string& object) {
    error.setFailedObject(object);
    failures::note(object);
}

bool failedReadNoted() {
    return failures::ownWorkFailed();
}

void reportFailedRow(VK_Exception error) {
    std::cout.flush();
    std::cerr << error.getMessage() << std::endl;
    noteFailedRead();
}

int32_t lastApiCode() {
    vk::ApiErrorRecord record;
    vk::api_get_last_error(&record);
    return record.api_code;
}
