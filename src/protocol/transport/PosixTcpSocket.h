#pragma once

#include "protocol/transport/TcpSocket.h"

// TcpSocket over BSD sockets. A local socket pair lets other threads wake the
// read loop (and a connect in progress) when the socket closes.
class PosixTcpSocket : public TcpSocket {
public:
    explicit PosixTcpSocket(ISocketListener* listener);
    ~PosixTcpSocket() override;

    void shutdown() override;
    void wake() override;
    String getInterfaceName() override;
    void readLoop() override;
    int32_t recvWithin(uint8_t* buffer, int32_t size, int32_t timeoutMilliseconds) override;
    bool isFatalError() const override;
    void closeDescriptor(int descriptor) override;
    bool configure() override;

protected:
    int connectDescriptor(int descriptor, const sockaddr* address, uint32_t length) override;

private:
    int m_wakeWrite;
    int m_wakeRead;
};
