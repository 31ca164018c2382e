#pragma once

#include <cstdint>
#include <string>

#include "menus/frame/MenuState.h"

namespace kv {

// The two gem popups' shape: the layout built on every opening and removed
// on leaving, dimming with the transition, closed with sound by the back
// key or a tap outside (even during a transition), deaf while closing.
class GemPopup : public MenuState {
public:
    GemPopup(int32_t id, const char* layout);

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void touchDown(int32_t id, int32_t x, int32_t y, float pressure) override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;
    void touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure) override;
    void onBack() override { closePopup(); }

    static constexpr int32_t OpenSound = 167;

protected:
    virtual std::string infoText() const = 0;
    virtual void onOk(f::UINode* sender, int32_t event, void* extra);
    virtual void closePopup() { close(); }

private:
    const char* m_popupLayout;
};

// Missing gems (53): how many gems a purchase lacks; OK reports the
// planned purchase, closes the purchase popups beneath and shows the
// shop's gems.
class StateMenuPopupMissingGems : public GemPopup {
public:
    static constexpr int32_t Id = 53;
    static constexpr int32_t InfoText = 538;

    StateMenuPopupMissingGems();
    ~StateMenuPopupMissingGems() override;
    static void prepare(int32_t missingGems, int32_t kind, int32_t value1, int32_t value2);
    static void prepare(int32_t missingGems, int32_t kind) { prepare(missingGems, kind, -1, -1); }
    static StateMenuPopupMissingGems* instance();

    int32_t missingGems() const { return m_missing; }
    int32_t kind() const { return m_kind; }
    // Text 538 with the grouped number, or with nothing for 0.
    static std::string text(int32_t missingGems);

protected:
    std::string infoText() const override { return text(m_missing); }
    void onOk(f::UINode* sender, int32_t event, void* extra) override;
    void closePopup() override;

private:
    void reportPlanned() const;

    int32_t m_missing = 0;
    int32_t m_kind = 0;
    int32_t m_value1 = -1;
    int32_t m_value2 = -1;
};

// Free gems received (54): the amount the server granted (or took).
class StateMenuPopupReceivedFreeGems : public GemPopup {
public:
    static constexpr int32_t Id = 54;
    static constexpr int32_t GainText = 1817;
    static constexpr int32_t LossText = 1818;

    StateMenuPopupReceivedFreeGems();
    ~StateMenuPopupReceivedFreeGems() override;
    static void prepare(int32_t amount);
    static std::string text(int32_t amount);
    int32_t amount() const { return m_amount; }

protected:
    std::string infoText() const override { return text(m_amount); }

private:
    int32_t m_amount = 0;
};

// The avatar's mask choice (19): its layout and nothing else; reached only
// by a push of its id.
class StateMenuAvatarSelectMask : public MenuState {
public:
    static constexpr int32_t Id = 19;
    StateMenuAvatarSelectMask();
};

}  // namespace kv
