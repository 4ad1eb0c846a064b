/*
 * Prints a framed debug listing of the return structure to out, showing each field in hexadecimal
 * under its getter's name; the reserved words are not printed.
 */
#include "ubocli/drovan/model/return_structure.h"

namespace ubo::drovan {

void ReturnStructure::dump(FILE* out) const {
    std::fprintf(out, " -------------------------------------------------------------\n");
    std::fprintf(out, "(DEBUG) Return structure details:\n");
    // Signed fields are cast to unsigned for %x, so a negative code prints in two's complement,
    // e.g. kRcNotProvided (-1) as 0xffffffff.
    std::fprintf(out, "   GetReturnCode()=0x%x\n", static_cast<unsigned>(returnCode_));
    std::fprintf(out, "   GetAPIReturnCode()=0x%x\n", static_cast<unsigned>(apiReturnCode_));
    std::fprintf(out, "   GetIOCTLReturnCode()=0x%x\n", static_cast<unsigned>(ioctlReturnCode_));
    // "Ox" (letter O) is how this line has always read.
    std::fprintf(out, "   GetRetryNumber()=Ox%x\n", static_cast<unsigned>(retryNumber_));
    // This field is already unsigned and needs no cast.
    std::fprintf(out, "   GetUnsignedReturnValue()=0x%x\n", unsignedReturnValue_);
    std::fprintf(out, "   GetSignedReturnValue()=0x%x\n",
                 static_cast<unsigned>(signedReturnValue_));
    std::fprintf(out, "   getSenseDataError()=0x%x\n", static_cast<unsigned>(senseDataError_));
    std::fprintf(out, "   getSenseKey()=0x%x\n", static_cast<unsigned>(senseKey_));
    std::fprintf(out, "   getSenseCode()=0x%x\n", static_cast<unsigned>(senseCode_));
    std::fprintf(out, "   getSenseCodeQualifier()=0x%x\n",
                 static_cast<unsigned>(senseCodeQualifier_));
    std::fprintf(out, " --------------------------------------------------------------\n");
}

}  // namespace ubo::drovan
