// The high-score client's files in its folder, hiscore.xml and hiscoreserver.txt, both given the
// input: the address in force is the default or one the address check takes (https, or http to
// this machine), and a failure shows a bounded message.
#include "debug.h"
#include "fuzzinput.h"
#include "hiscoreclient.h"
#include "sys/http.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool logged = (StartLog((FuzzFolder() + "log").c_str()), true);
    (void)logged;
    WriteFuzzFile(kHiscoreSettingsFile, data, size);
    WriteFuzzFile(kHiscoreServerFile, data, size);
    THiscoreClient client("quorvel", "QUFBQUFBQUFBQUFBQUFBQQ==", "1.0", FuzzFolder().c_str());

    const std::string address = client.GetServiceAddress();
    if (address != kHiscoreDefaultAddress) {
        std::string scheme;
        std::string host;
        if (address.size() > static_cast<size_t>(kMaxServerAddressLength) ||
            address.find_first_of("\r\n") != std::string::npos || !sys::HttpAddressParts(address, scheme, host) ||
            !(scheme == "https" || (scheme == "http" && sys::IsLoopbackHost(host))))
            __builtin_trap();
    }
    char message[32];
    client.SetProperty(kHiscorePropertyLanguage, "fr");
    if (client.Poll(message, sizeof message, nullptr) == kHiscorePollFailed && std::strlen(message) >= sizeof message)
        __builtin_trap();
    return 0;
}
