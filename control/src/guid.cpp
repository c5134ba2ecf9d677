/*
 * Formats a GUID as braced, upper-case hex text with dashes.
 */
#include "comlayer.h"

#include <cstdio>

namespace com {

std::string GuidToString(const TGuid& guid)
{
    // Two braces, 32 digits, four dashes and the terminator take 39 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.mData1,
                  guid.mData2, guid.mData3, guid.mData4[0], guid.mData4[1], guid.mData4[2], guid.mData4[3],
                  guid.mData4[4], guid.mData4[5], guid.mData4[6], guid.mData4[7]);
    return text;
}

} // namespace com
