// The test client that the local server's tests read with: a wait that
// runs out while a frame is arriving must not leave the stream cut mid-frame.

#include "support/SoakDriver.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// One frame as the server writes it: header, then the ciphered payload.
std::vector<uint8_t> soakFrame(RC4Encrypter& cipher, int32_t type, std::vector<uint8_t> payload)
{
    std::vector<uint8_t> frame(Messaging::HEADER_SIZE + payload.size());
    Messaging::writeHeader(type, 0, frame.data(), static_cast<int32_t>(payload.size()));
    cipher.encrypt(payload.data(), frame.data() + Messaging::HEADER_SIZE, static_cast<int32_t>(payload.size()));
    return frame;
}

TEST(SoakClient, AWaitEndingMidFrameLeavesTheStreamInStep)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    TransportSettings settings;
    soak_test::SoakClient client(settings);
    ASSERT_TRUE(client.connect(soak_test::soakLocalPort(listener)));
    const int server = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(server, 0);

    RC4Encrypter cipher(settings.getNetworkKey(), settings.getConnectionNonce());
    const std::vector<uint8_t> first = soakFrame(cipher, 24111, std::vector<uint8_t>(40, 7));
    const std::vector<uint8_t> second = soakFrame(cipher, 24222, {1, 2, 3, 4, 5});

    // The first frame's head arrives inside the client's wait, the rest
    // (and the next frame) only after it.
    ASSERT_EQ(::send(server, first.data(), 3, 0), 3);
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ::send(server, first.data() + 3, first.size() - 3, 0);
        ::send(server, second.data(), second.size(), 0);
    });
    std::vector<uint8_t> payload;
    EXPECT_FALSE(client.readFrameOfType(24222, &payload, std::chrono::milliseconds(30)));
    late.join();

    ASSERT_TRUE(client.readFrameOfType(24222, &payload, std::chrono::seconds(5)));
    EXPECT_EQ(payload, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    ::close(server);
    ::close(listener);
}

}  // namespace
