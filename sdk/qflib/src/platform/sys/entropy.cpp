/*
 * Fills a buffer from /dev/urandom; a short read counts as failure, and a zero length succeeds
 * without opening the device.
 */
#include "sys/entropy.h"

#include <cstdio>
#include <memory>

namespace sys {

bool SystemRandomBytes(uint8_t* out, size_t length)
{
    if (length == 0)
        return true;
    std::unique_ptr<FILE, int (*)(FILE*)> source(std::fopen("/dev/urandom", "rb"), std::fclose);
    if (!source)
        return false;
    return std::fread(out, 1, length, source.get()) == length;
}

} // namespace sys
