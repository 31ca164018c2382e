#pragma once

#include <memory>

namespace Zenthar {
class ServiceHandlers;
}

class BillingManager;

namespace kv {

// The online services behind the client's session: feature messages routed
// to their services (clan, avatar, matchmaking, binding, replay lists,
// billing), the receivers that turn their records into the game's stores,
// the store's billing manager with the content pack's products, and the
// binding requests of the login providers.
class AppOnline {
public:
    AppOnline();
    ~AppOnline();
    AppOnline(const AppOnline&) = delete;
    AppOnline& operator=(const AppOnline&) = delete;

    // Goes into the session's services before the session starts.
    Zenthar::ServiceHandlers& serviceHandlers();
    BillingManager& billing();

    // Before the session starts: the receivers of every service and the
    // billing manager the session's handlers reach.
    void registerReceivers();
    // The session exists: the products of the content pack's table, and the
    // login providers' bind requests go out as binding messages.
    void sessionStarted();
    // Undoes both (also when the client goes); receivers that another owner
    // installed since are left alone.
    void unregister();

    // Before the login providers are made: the Game Center stand-in reads
    // its player from "gamecenter.json" in the documents folder and signs
    // with a key made for this run (the social network's stand-in is the
    // providers' default).
    static void installLoginProviders();

    // The clan stream, inbox, received donations, friendly challenges and
    // social data of the session (part of every unregister).
    static void clearSessionStores();

    bool registered() const { return m_registered; }
    bool started() const { return m_started; }

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    bool m_registered = false;
    bool m_started = false;
};

}  // namespace kv
