#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct sockaddr;
struct sockaddr_storage;
class BoundThread;
class String;

// A blocking TCP connection with two threads of its own: a connect thread
// that resolves the host, tries each address and reports the outcome, and a
// read thread that tells the listener whenever the socket is readable. The
// socket connects once and is never reused. Closing takes two steps on
// different threads: close() (any thread; no callback starts afterwards),
// then joinAndClose() on a thread that is not one of the socket's own.
class TcpSocket {
public:
    class ISocketListener {
    public:
        virtual ~ISocketListener();
        virtual void onConnected(const std::shared_ptr<TcpSocket>& socket) = 0;
        virtual void onConnectFailed(const std::shared_ptr<TcpSocket>& socket) = 0;
        virtual void onDisconnected(const std::shared_ptr<TcpSocket>& socket) = 0;
        // The socket is readable (or the peer ended): read what is there.
        virtual void onReceive(const std::shared_ptr<TcpSocket>& socket) = 0;
    };

    explicit TcpSocket(ISocketListener* listener);
    virtual ~TcpSocket();

    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Called by the creator right after putting the socket under a shared
    // reference, so that callbacks can hand that reference on.
    void setSharedPtr(const std::shared_ptr<TcpSocket>& self);
    std::shared_ptr<TcpSocket> getSharedPtr() const;

    // Starts the connect thread with its own copies of host and port. False
    // when already started or already closed.
    virtual bool connect(const char* host, const char* port);
    virtual void shutdown();
    virtual void joinAndClose();
    virtual void wake() = 0;
    // One receive waiting for all bytes; returns what the system returns.
    virtual int32_t recv(uint8_t* buffer, int32_t size);
    // Up to size bytes, waiting at most timeoutMilliseconds for the first of
    // them: -1 with errno ETIMEDOUT when none came in time. The base has no
    // clock of its own and receives as recv does.
    virtual int32_t recvWithin(uint8_t* buffer, int32_t size, int32_t timeoutMilliseconds);
    // Writes every byte; false on a fatal error. 0 bytes is true at once.
    virtual bool send(const uint8_t* data, int32_t length);
    virtual bool isOpen() const;
    virtual int getDescriptor() const;
    virtual bool getLocalAddress(sockaddr_storage* address) const;
    virtual bool getPeerAddress(sockaddr_storage* address) const;
    virtual String getInterfaceName() = 0;
    virtual void close();
    virtual bool isClosed();
    virtual bool isStopping();
    virtual void readLoop() = 0;
    // Whether the last error number (errno) means the connection is unusable.
    virtual bool isFatalError() const = 0;
    virtual void closeDescriptor(int descriptor);
    // Socket options of a new connection; false when the descriptor is unusable.
    virtual bool configure();

protected:
    // Connects a new descriptor; 0 on success, else -1 with errno set. The
    // base blocks; an implementation may make the wait interruptible by close().
    virtual int connectDescriptor(int descriptor, const sockaddr* address, uint32_t length);
    // The listener while the socket is open to callbacks, else null.
    ISocketListener* activeListener();
    // The stop flag, read without the mutex.
    bool stopRequested() const { return m_stop.load(std::memory_order_acquire); }

private:
    void connectThread(const std::string& host, const std::string& port);
    void startReadThread();
    void joinThreads();
    void report(const char* eventName, int errorNumber, const char* errorText, const std::string& host,
                const std::string& port);

    std::weak_ptr<TcpSocket> m_self;
    std::mutex m_mutex;
    std::unique_ptr<BoundThread> m_readThread;
    std::unique_ptr<BoundThread> m_connectThread;
    std::atomic<bool> m_stop;
    ISocketListener* m_listener;
    bool m_closed;
    std::atomic<int> m_descriptor;
    // Held by send() and by the descriptor close, so a sender on another
    // thread never writes to a descriptor number that was closed and reused.
    std::mutex m_sendMutex;
};
