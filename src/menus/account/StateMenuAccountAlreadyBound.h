#pragma once

#include <cstdint>
#include <string>

#include "menus/frame/MenuState.h"

namespace kv {

// A platform login (Facebook, Game Center, Google) that belongs to another
// game account (60). Situation 1 offers to load that account (the client
// stores it and reconnects); declining it reopens the popup in situation 2,
// which like situation 3 binds the login to the current account instead.
class StateMenuAccountAlreadyBound : public MenuState {
public:
    static constexpr int32_t Id = 60;
    enum Situation : int32_t { LoadOther = 1, BindAfterDecline = 2, Bind = 3 };
    enum Platform : int32_t { Facebook = 1, GameCenter = 2, Google = 3 };

    StateMenuAccountAlreadyBound();
    ~StateMenuAccountAlreadyBound() override;

    void enter(bool resumed) override;

    // Login kinds 5, 6, 7 are Facebook, Game Center, Google (others none).
    // Fills the popup (process-wide: it opens with the last data).
    static void setAccountData(int32_t idHigh, int32_t idLow, const std::string& passToken, const std::string& name,
                               int32_t count, const std::string& secondText, int32_t loginKind, int32_t situation);
    static const char* platformName(int32_t platform);

    void onAccept(f::UINode* sender, int32_t event, void* extra);
    void onDecline(f::UINode* sender, int32_t event, void* extra);

    static int32_t situation();
    static int32_t platform();
    static bool holdsAccount();
    // The held account as "<high>-<low>" (empty when none is held whole).
    static std::string heldAccountId();
    // The held account, when it is accountId, becomes the one the next login
    // uses (the switch is told to the server); false otherwise.
    static bool storeHeldAccount(const std::string& accountId);

private:
    void bindNodes() override;
    void refresh();
    // Sends the switch, stores the other account and reconnects as it; only
    // with a whole account and a connection.
    void loadOldAccount();

    f::UINode* m_header = nullptr;
    f::UINode* m_message = nullptr;
    f::UINode* m_acceptText = nullptr;
};

}  // namespace kv
