// The local server's frame reader over whatever a client may send: headers
// announcing any length or type, cut frames, frames of server-to-client
// types, logins that do not decode. It never allocates past its ceiling and
// ends every connection with a reason.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "local_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    local_server_fuzz::serveConnection(std::vector<uint8_t>(data, data + size));
    return 0;
}
