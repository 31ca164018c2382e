#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/PeerFrame.h"

class StreamEncrypter;
class GamePeer;

// One accepted client connection of the game peer: a reader thread that
// assembles and deciphers frames, and scripted writes from any thread.
class PeerConnection {
public:
    PeerConnection(GamePeer* peer, int descriptor, int32_t index);
    ~PeerConnection();

    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    void start();
    // What start's thread does, on the calling thread: reads until the
    // connection ends. For a caller that has already written all the client
    // sends and shut its side (a fuzz input): no thread per connection.
    void serve();
    // Enciphers with this direction's cipher and writes header and payload in
    // one call. During the key exchange the first frame after the sealed
    // login is sealed as the reply and switches both directions to the
    // authenticated cipher.
    bool sendFrame(int32_t type, int32_t version, const std::vector<uint8_t>& payload);
    // The same frame written piece by piece (pieceSize bytes per write).
    bool sendFrameInPieces(int32_t type, int32_t version, const std::vector<uint8_t>& payload, size_t pieceSize);
    // Enciphered as usual but never sealed, even where the exchange expects
    // its sealed reply (a broken server).
    bool sendUnsealedFrame(int32_t type, int32_t version, const std::vector<uint8_t>& payload);
    // Bytes exactly as given, no cipher.
    bool sendRaw(const std::vector<uint8_t>& bytes);
    // Ends the connection (both directions).
    void close();
    // Ends it and records why (the first reason given is the one kept).
    void closeWithReason(const std::string& reason);
    const std::string& getAddress() const { return m_address; }
    // Joins the reader and closes the descriptor of an ended connection; the
    // object stays for what tests read of it.
    void release();
    // Stops or resumes reading from the client (a peer that never reads).
    void setReading(bool reading);
    bool isClosed() const { return m_closed.load(); }
    bool isReaderDone() const { return m_readerDone.load(); }
    bool isReleased() const { return m_released.load(); }
    int32_t getIndex() const { return m_index; }
    // Joins the reader; the owner calls it after close().
    void join();

private:
    enum class Exchange { Off, AwaitHello, AwaitLogin, ReplyDue, Done };

    void readLoop();
    // Waits at most until deadline (steady milliseconds) for the bytes; the
    // reason is set on false.
    bool readFully(uint8_t* buffer, size_t length, int64_t deadline, std::string* reason);
    // One frame into frame; false with the reason when the connection must end.
    bool readFrame(PeerFrame& frame, std::string* reason);
    bool writeAll(const uint8_t* bytes, size_t length);
    std::vector<uint8_t> frameBytes(int32_t type, int32_t version, const std::vector<uint8_t>& payload, bool seal);
    bool openLogin(std::vector<uint8_t>& payload);
    std::vector<uint8_t> sealReply(const std::vector<uint8_t>& payload);

    GamePeer* m_peer;
    // -1 once released; the reader and writers read it without a lock.
    std::atomic<int> m_descriptor;
    // Held by a shutdown and by the release's close, so that a shutdown
    // never reaches a number the system has since given to another socket.
    std::mutex m_descriptorMutex;
    std::string m_address;
    std::mutex m_reasonMutex;
    bool m_reasonRecorded = false;
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_readerDone{false};
    int32_t m_index;
    std::atomic<bool> m_closed;
    std::thread m_reader;

    std::mutex m_readGateMutex;
    bool m_reading;
    std::condition_variable m_readGate;

    // Guards both ciphers, the exchange state and writes.
    std::mutex m_mutex;
    std::unique_ptr<StreamEncrypter> m_receiveCipher;
    std::unique_ptr<StreamEncrypter> m_sendCipher;
    // The authenticated ciphers, installed once the sealed reply is written.
    std::unique_ptr<StreamEncrypter> m_pendingReceive;
    std::unique_ptr<StreamEncrypter> m_pendingSend;
    Exchange m_exchange;
    std::vector<uint8_t> m_token;
    uint8_t m_clientPublicKey[32];
    uint8_t m_clientNonce[24];
};
