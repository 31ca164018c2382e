// The client's TCP receive path: Messaging reads frames from a socket that
// hands out the input in short pieces, under no cipher, RC4 or the
// authenticated cipher (byte 0 chooses, byte 1 the piece size). Every frame
// that comes out is whole and no longer than the ceiling; nothing crashes,
// whatever the server sends.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/text/String.h"
#include "protocol/transport/Messaging.h"
#include "protocol/transport/PepperEncrypter.h"
#include "protocol/transport/RC4Encrypter.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/transport/TcpSocket.h"
#include "protocol/transport/TransportSettings.h"

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Serves the bytes a piece at a time, then reports the end of the stream.
class PieceSocket : public TcpSocket {
public:
    PieceSocket(ISocketListener* listener, const uint8_t* data, size_t size, size_t piece)
        : TcpSocket(listener)
        , m_data(data)
        , m_size(size)
        , m_piece(std::max<size_t>(piece, 1))
    {
    }
    int32_t recv(uint8_t* buffer, int32_t size) override
    {
        const size_t n = std::min({static_cast<size_t>(size), m_piece, m_size - m_at});
        std::copy(m_data + m_at, m_data + m_at + n, buffer);
        m_at += n;
        return static_cast<int32_t>(n);
    }
    int32_t recvWithin(uint8_t* buffer, int32_t size, int32_t) override { return recv(buffer, size); }
    void wake() override {}
    String getInterfaceName() override { return String(); }
    void readLoop() override {}
    bool isFatalError() const override { return errno != EINTR; }
    bool atEnd() const { return m_at >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_piece;
    size_t m_at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 65536)
        return 0;
    // One transport for every input (its threads start once); the ciphers
    // are installed anew each time.
    static Messaging& messaging = *new Messaging(1024);
    TransportSettings settings;
    switch (data[0] % 3) {
    case 0:
        messaging.setEncrypters(nullptr, nullptr, nullptr);
        break;
    case 1:
        messaging.setEncrypters(new RC4Encrypter(settings.getNetworkKey(), settings.getConnectionNonce()), nullptr,
                                nullptr);
        break;
    default: {
        const uint8_t key[32] = {1, 2, 3};
        const uint8_t nonce[24] = {4, 5, 6};
        messaging.setEncrypters(new PepperEncrypter(key, nonce), nullptr, nullptr);
        break;
    }
    }
    auto socket = std::make_shared<PieceSocket>(&messaging, data + 2, size - 2, data[1] % 17);
    socket->setSharedPtr(socket);
    std::shared_ptr<TcpSocket> base = socket;
    // One frame per call, as the read thread does; a refused frame closes.
    for (int frames = 0; frames < 4096 && !socket->atEnd() && !socket->isClosed(); ++frames) {
        messaging.onReceive(base);
        while (RawMessage* message = messaging.nextMessage()) {
            check(message->getLength() >= 0 && message->getLength() <= Messaging::MAX_PAYLOAD_LENGTH);
            check((message->getLength() == 0) == (message->getPayload() == nullptr) || message->getLength() > 0);
            delete message;
        }
    }
    return 0;
}
