#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UIKeyboard.h"
#include "menus/frame/MenuState.h"
#include "online/services/Avatar.h"

namespace kv {

// Moves an account to this device (22): the player types the link code made
// on the other device, the server answers, the confirmation goes back, and
// the account arrives in the response popup (23), which stores it. Two
// hidden entries share the field: the wipe code (debug builds only) and a
// replay entry ("KR" and an account id in two numbers).
class StateMenuDevice : public MenuState, public f::UIKeyboardListener, public th::DeviceLink::Listener {
public:
    static constexpr int32_t Id = 22;
    enum Request : int32_t { Idle = 0, CodeSent = 1, Confirmed = 2 };
    static constexpr int32_t CodeField = 1;
    static constexpr int32_t ButtonSound = 168;
    static const char* const WipeCode;
    static const char* const ReplayPrefix;

    StateMenuDevice();
    ~StateMenuDevice() override;

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void update(float dt) override;

    void onTextEntered(const std::string& text, int32_t fieldId) override;
    void onTextEdited(const std::string& text, int32_t fieldId) override;

    void onDeviceLinkResponseMessageReceived(int32_t result, int32_t idHigh, int32_t idLow, const char* linkCode,
                                             const char* passToken) override;
    void onDeviceLinkErrorMessageReceived(int32_t errorCode) override;
    void onDeviceLinkDoneMessageReceived(int32_t idHigh, int32_t idLow, const char* passToken) override;

    // The field's limit: the code's length with a blank after each letter.
    static int32_t maxTypedLength();
    // Lower case, no white space: what goes to the server.
    static std::string normaliseCode(const std::string& code);
    // A replay entry's account id; false when the code is not one (it then
    // goes out as a link code).
    static bool parseReplayEntry(const std::string& code, int32_t& high, int32_t& low);

    // The two buttons' actions (also for tests).
    void onCodeField(f::UINode* sender, int32_t event, void* extra);
    void onOk(f::UINode* sender, int32_t event, void* extra);

    int32_t requestState() const { return m_request; }
    const std::string& typedCode() const { return m_typed; }
    const std::string& sentCode() const { return m_sent; }
    f::UILayerKeyboard* keyboard() const { return m_keyboard; }
    f::UINode* loading() const { return m_loading; }
    // The text the code field shows.
    std::string fieldText() const;

private:
    void bindNodes() override;
    // An outside tap closes unless a request is pending.
    bool outsideTapAllowed() const override;
    void closeKeyboard();
    void setFieldText(const std::string& text);
    // Back to idle with the response popup over the menu.
    void finishRequest();

    f::UINode* m_linkCode = nullptr;
    f::UINode* m_text = nullptr;
    f::UINode* m_loading = nullptr;
    f::UILayerKeyboard* m_keyboard = nullptr;
    int32_t m_request = Idle;
    std::string m_typed;
    // The normalised code that went to the server: the answer must name it.
    std::string m_sent;
};

// The device link's outcome (23): a message, or the linked account whose OK
// stores it for the current environment and reconnects as it.
class StateMenuDeviceResponse : public MenuState {
public:
    static constexpr int32_t Id = 23;
    enum Mode : int32_t { Idle = 0, Message = 1, Confirmation = 2 };

    StateMenuDeviceResponse();

    void enter(bool resumed) override;

    // Filled before the push (the popup reads them when it opens).
    static void showError(int32_t error);
    static void showAccount(int32_t idHigh, int32_t idLow, const std::string& passToken);

    void onOk(f::UINode* sender, int32_t event, void* extra);

    int32_t mode() const { return m_mode; }
    int32_t titleText() const { return m_title; }
    int32_t messageText() const { return m_message; }
    bool holdsAccount() const { return m_idHigh >= 0 && !m_token.empty(); }

private:
    void bindNodes() override;
    void switchAccount();

    f::UINode* m_titleNode = nullptr;
    f::UINode* m_textNode = nullptr;
    int32_t m_mode = Idle;
    int32_t m_title = 0;
    int32_t m_message = 0;
    int32_t m_idHigh = -1;
    int32_t m_idLow = -1;
    std::string m_token;
};

}  // namespace kv
