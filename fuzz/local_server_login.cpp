// The local server's login decode: the input is a login payload as it
// arrives deciphered (byte 0 the frame version, the rest the payload), framed
// and enciphered here the way a client sends it. Whatever does not decode
// gets a refusal and a close; nothing crashes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "local_server.h"
#include "protocol/transport/Messaging.h"
#include "protocol/transport/RC4Encrypter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const int32_t length = static_cast<int32_t>(size - 1);
    std::vector<uint8_t> frame(static_cast<size_t>(Messaging::HEADER_SIZE + length));
    TransportSettings settings;
    RC4Encrypter cipher(settings.getNetworkKey(), settings.getConnectionNonce());
    if (length > 0)
        cipher.encrypt(data + 1, frame.data() + Messaging::HEADER_SIZE, length);
    Messaging::writeHeader(10101, data[0], frame.data(), length);
    local_server_fuzz::serveConnection(frame);
    return 0;
}
