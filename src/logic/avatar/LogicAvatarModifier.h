#pragma once

#include <cstdint>

class LogicAvatar;
class LogicLong;
class String;

// Applies the avatar changes the server orders. Holds the avatar it changes
// (not owned); the home and the session's realtime callback each have one.
class LogicAvatarModifier {
public:
    explicit LogicAvatarModifier(LogicAvatar* avatar = nullptr);
    virtual ~LogicAvatarModifier();
    LogicAvatarModifier(const LogicAvatarModifier&) = delete;
    LogicAvatarModifier& operator=(const LogicAvatarModifier&) = delete;

    // Forgets the avatar.
    virtual void destruct();
    virtual void spendGold(int32_t source, int32_t gold, int32_t count);
    virtual void addGold(int32_t source, int32_t gold);
    virtual void useDiamonds(int32_t source, int32_t diamonds);
    virtual void addDiamonds(int32_t source, int32_t diamonds);
    virtual void removeDiamonds(int32_t source, int32_t diamonds);
    // Bought diamonds: not free, counted as purchased.
    virtual void purchaseDiamonds(int32_t category, int32_t kind, int32_t diamonds);
    // Takes ownership of allianceId.
    virtual void setAlliance(LogicLong* allianceId, const String& name, int32_t badge, int32_t role);
    // Only when the avatar is in that clan.
    virtual void leaveAlliance(const LogicLong* allianceId);
    virtual void setName(const String& name, int32_t setByUser, int32_t state);
    virtual void setScore(int32_t score);
    virtual void notify(int32_t value);

    LogicAvatar* getAvatar() const { return m_avatar; }
    void setAvatar(LogicAvatar* avatar) { m_avatar = avatar; }

private:
    LogicAvatar* m_avatar;
};
