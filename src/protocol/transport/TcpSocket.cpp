/*
 * Resolves a host, tries its addresses in turn on a connect thread, and starts a read thread,
 * whose loop the subclass supplies, on the first connection that succeeds. m_mutex guards the
 * thread pointers, the listener and m_closed, while the descriptor and the stop flag are atomic.
 * setSharedPtr must come before connect, since callbacks pass on that reference. joinAndClose
 * raises the flag, wakes the threads, joins the connect thread and then the read thread, and gives
 * up the descriptor last.
 */
#include "protocol/transport/TcpSocket.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/system/Tracker.h"
#include "foundation/text/String.h"
#include "protocol/transport/BoundThread.h"

TcpSocket::ISocketListener::~ISocketListener() = default;

TcpSocket::TcpSocket(ISocketListener* listener)
    : m_stop(false)
    , m_listener(listener)
    , m_closed(false)
    , m_descriptor(-1)
{
}

TcpSocket::~TcpSocket()
{
    // The implementation's destructor has joined already (its wake is gone
    // by now); never leave a thread running on a freed object.
    m_stop.store(true);
    joinThreads();
    // The exchange leaves -1 behind, so a descriptor that joinAndClose already took is not closed
    // twice.
    int descriptor = m_descriptor.exchange(-1);
    if (descriptor != -1)
        ::close(descriptor);
}

void TcpSocket::setSharedPtr(const std::shared_ptr<TcpSocket>& self)
{
    // Kept weak, since a shared reference here would make the socket own itself and never be
    // destroyed.
    m_self = self;
}

std::shared_ptr<TcpSocket> TcpSocket::getSharedPtr() const
{
    return m_self.lock();
}

bool TcpSocket::connect(const char* host, const char* port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // After joinThreads the thread pointer is null again, but m_stop is set by then, so a late
    // connect is still refused.
    if (m_connectThread || m_closed || m_stop.load())
        return false;
    // Copies: the caller's texts may change or go away while we resolve.
    std::string hostText(host != nullptr ? host : "");
    std::string portText(port != nullptr ? port : "");
    m_connectThread = std::make_unique<BoundThread>([this, hostText, portText] { connectThread(hostText, portText); });
    if (!m_connectThread->start()) {
        // With the pointer cleared, a failed start does not block a later connect.
        m_connectThread.reset();
        return false;
    }
    return true;
}

void TcpSocket::report(const char* eventName, int errorNumber, const char* errorText, const std::string& host,
                       const std::string& port)
{
    if (!Tracker::isEnabled())
        return;
    const String keys[4] = {String("errno"), String("errstr"), String("host"), String("serv")};
    const String values[4] = {String::valueOf(errorNumber), String(errorText), String(host.c_str()),
                              String(port.c_str())};
    Tracker::track(String(eventName), keys, values, 4);
}

void TcpSocket::connectThread(const std::string& host, const std::string& port)
{
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    // The list may mix IPv4 and IPv6, so each socket below is made with its own entry's family.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    int resolved = getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
    if (resolved != 0) {
        // This is a getaddrinfo code, not an errno value, so its text comes from gai_strerror.
        report("Debugger.connection.addrfail", resolved, gai_strerror(resolved), host, port);
        // A null list skips the loop and ends in onConnectFailed, as when every address fails.
        list = nullptr;
    }
    // Resolving can take long; a stop requested meanwhile ends the thread here without a callback.
    if (stopRequested()) {
        if (list != nullptr)
            freeaddrinfo(list);
        return;
    }
    for (addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        // SOCK_CLOEXEC keeps the descriptor from being inherited by a program started with exec.
        int descriptor = ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
        if (descriptor < 0) {
            int error = errno;
            report("Debugger.connection.sockfail", error, std::strerror(error), host, port);
            continue;
        }
        int result = connectDescriptor(descriptor, entry->ai_addr, static_cast<uint32_t>(entry->ai_addrlen));
        // Saved at once, because later calls may overwrite errno before it is reported.
        int error = errno;
        if (stopRequested()) {
            ::close(descriptor);
            freeaddrinfo(list);
            return;
        }
        if (result == 0) {
            freeaddrinfo(list);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Checked under the mutex: a close() from now on sees the
                // descriptor and shuts it down.
                if (m_stop.load()) {
                    ::close(descriptor);
                    return;
                }
                m_descriptor.store(descriptor);
            }
            configure();
            // The lock above must be released by now: startReadThread and activeListener take
            // m_mutex, which is not recursive. The read thread may already be running when
            // onConnected is called.
            startReadThread();
            if (ISocketListener* listener = activeListener())
                listener->onConnected(getSharedPtr());
            return;
        }
        report("Debugger.connection.connfail", error, std::strerror(error), host, port);
        ::close(descriptor);
    }
    if (list != nullptr)
        freeaddrinfo(list);
    if (ISocketListener* listener = activeListener())
        listener->onConnectFailed(getSharedPtr());
}

void TcpSocket::startReadThread()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A close() since the descriptor was stored means no read thread is created.
    if (m_stop.load())
        return;
    m_readThread = std::make_unique<BoundThread>([this] { readLoop(); });
    if (!m_readThread->start())
        m_readThread.reset();
}

int TcpSocket::connectDescriptor(int descriptor, const sockaddr* address, uint32_t length)
{
    int result;
    do {
        result = ::connect(descriptor, address, length);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : -1;
}

void TcpSocket::shutdown()
{
}

void TcpSocket::joinAndClose()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so the connect thread either sees the flag before storing its
        // descriptor or has stored it already.
        m_stop.store(true, std::memory_order_release);
        wake();
    }
    joinThreads();
    // Both threads are gone by now; a send() still in progress finishes before this lock is
    // granted.
    std::lock_guard<std::mutex> sendLock(m_sendMutex);
    int descriptor = m_descriptor.exchange(-1);
    if (descriptor != -1)
        closeDescriptor(descriptor);
}

void TcpSocket::joinThreads()
{
    // The connect thread is the only one that starts the read thread, so
    // after joining it the read thread pointer no longer changes.
    std::unique_ptr<BoundThread> connectThreadObject;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Moved out under the lock but destroyed outside it: the thread being joined may need
        // m_mutex itself, for instance in activeListener, before it can end.
        connectThreadObject = std::move(m_connectThread);
    }
    connectThreadObject.reset();
    std::unique_ptr<BoundThread> readThreadObject;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        readThreadObject = std::move(m_readThread);
    }
    readThreadObject.reset();
}

int32_t TcpSocket::recv(uint8_t* buffer, int32_t size)
{
    int descriptor = m_descriptor.load();
    if (descriptor == -1) {
        // No system call ran, so errno is set by hand for callers that inspect it after -1.
        errno = ENOTCONN;
        return -1;
    }
    // Even with MSG_WAITALL the result can be shorter than size, when the peer ends, an error
    // occurs or a signal interrupts; 0 means the peer ended.
    return static_cast<int32_t>(::recv(descriptor, buffer, static_cast<size_t>(size), MSG_WAITALL));
}

int32_t TcpSocket::recvWithin(uint8_t* buffer, int32_t size, int32_t timeoutMilliseconds)
{
    (void)timeoutMilliseconds;
    return recv(buffer, size);
}

bool TcpSocket::send(const uint8_t* data, int32_t length)
{
    if (length <= 0)
        return true;
    std::lock_guard<std::mutex> lock(m_sendMutex);
    int descriptor = m_descriptor.load();
    if (descriptor == -1)
        return false;
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a connection the peer closed into an error instead of a
        // SIGPIPE, which by default ends the process.
        ssize_t sent = ::send(descriptor, data, static_cast<size_t>(length), MSG_NOSIGNAL);
        if (sent < 0) {
            if (isFatalError())
                return false;
            // Nothing was sent, so data and length still stand and the same bytes are tried again.
            continue;
        }
        // A send may accept only part: of 1000 bytes with 600 taken, the next pass sends the last
        // 400.
        data += sent;
        length -= static_cast<int32_t>(sent);
    }
    return true;
}

bool TcpSocket::isOpen() const
{
    return m_descriptor.load() != -1;
}

int TcpSocket::getDescriptor() const
{
    return m_descriptor.load();
}

bool TcpSocket::getLocalAddress(sockaddr_storage* address) const
{
    int descriptor = m_descriptor.load();
    if (descriptor == -1 || address == nullptr)
        return false;
    socklen_t length = sizeof(sockaddr_storage);
    return getsockname(descriptor, reinterpret_cast<sockaddr*>(address), &length) == 0;
}

bool TcpSocket::getPeerAddress(sockaddr_storage* address) const
{
    int descriptor = m_descriptor.load();
    if (descriptor == -1 || address == nullptr)
        return false;
    socklen_t length = sizeof(sockaddr_storage);
    return getpeername(descriptor, reinterpret_cast<sockaddr*>(address), &length) == 0;
}

void TcpSocket::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    m_listener = nullptr;
    m_stop.store(true, std::memory_order_release);
    // Both calls run with m_mutex held, so an override must not call activeListener, isClosed or
    // isStopping, which lock it again.
    shutdown();
    wake();
}

bool TcpSocket::isClosed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

bool TcpSocket::isStopping()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // joinAndClose sets this flag without m_closed, so a socket can be stopping while isClosed is
    // still false.
    return m_stop.load();
}

TcpSocket::ISocketListener* TcpSocket::activeListener()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The lock ends on return, before the caller uses the pointer, so a callback can itself call
    // close().
    return m_closed ? nullptr : m_listener;
}

// The base closes nothing: joinAndClose has already removed the number from m_descriptor, so the
// override has to release it.
void TcpSocket::closeDescriptor(int descriptor)
{
    (void)descriptor;
}

bool TcpSocket::configure()
{
    return true;
}
