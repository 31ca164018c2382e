/*
 * Describes one friend as a movable record of ids, owned strings, numbers and an optional clan.
 * FriendListMessage creates an entry, lets decode fill it and keeps it in its list. Getters lend
 * pointers to the strings, setters take ownership and the take methods give it away, so one owner
 * holds a string at a time.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/LogicLong.h"

// Forward declarations suffice because these types appear here as references, pointers and
// unique_ptr members.
class ByteStream;
class ChecksumEncoder;
class String;

// One friend of the player's social logins who also plays, with the friend's optional clan.
class FriendListEntry {
public:
    FriendListEntry();
    ~FriendListEntry();
    // Declaring the moves removes the implicit copies, and the unique_ptr members could not be
    // copied anyway; entries are moved or held by pointer.
    FriendListEntry(FriendListEntry&&) noexcept;
    FriendListEntry& operator=(FriendListEntry&&) noexcept;

    // Takes the general ChecksumEncoder, while decode needs a ByteStream to read from.
    void encode(ChecksumEncoder& encoder) const;
    // Failures stay in the stream's read error.
    void decode(ByteStream& stream);
    // Frees what the record owns and restores the defaults.
    void destruct();

    const LogicLong& getAvatarId() const { return m_avatarId; }
    void setAvatarId(const LogicLong& value) { m_avatarId = value; }
    const LogicLong& getSecondId() const { return m_secondId; }
    void setSecondId(const LogicLong& value) { m_secondId = value; }
    // May be null. setName, decode or destruct frees the string, so do not keep the pointer across
    // them; the other string getters follow the same rule.
    const String* getName() const { return m_name.get(); }
    void setName(std::unique_ptr<String> value);
    std::unique_ptr<String> takeName();
    const String* getFacebookId() const { return m_facebookId.get(); }
    void setFacebookId(std::unique_ptr<String> value);
    std::unique_ptr<String> takeFacebookId();
    const String* getGamecenterId() const { return m_gamecenterId.get(); }
    void setGamecenterId(std::unique_ptr<String> value);
    std::unique_ptr<String> takeGamecenterId();
    int32_t getValueA() const { return m_valueA; }
    void setValueA(int32_t value) { m_valueA = value; }
    int32_t getValueB() const { return m_valueB; }
    void setValueB(int32_t value) { m_valueB = value; }
    int32_t getValueC() const { return m_valueC; }
    void setValueC(int32_t value) { m_valueC = value; }
    bool hasClan() const { return m_hasClan; }
    // Independent of the clan setters: none of them raises this flag, and encode skips the clan
    // fields while it is false.
    void setHasClan(bool value) { m_hasClan = value; }
    const LogicLong& getClanId() const { return m_clanId; }
    void setClanId(const LogicLong& value) { m_clanId = value; }
    const String* getClanName() const { return m_clanName.get(); }
    void setClanName(std::unique_ptr<String> value);
    std::unique_ptr<String> takeClanName();
    int32_t getClanValueA() const { return m_clanValueA; }
    void setClanValueA(int32_t value) { m_clanValueA = value; }
    int32_t getClanValueB() const { return m_clanValueB; }
    void setClanValueB(int32_t value) { m_clanValueB = value; }
    const String* getPictureUrl() const { return m_pictureUrl.get(); }
    void setPictureUrl(std::unique_ptr<String> value);
    std::unique_ptr<String> takePictureUrl();
    const String* getGoogleId() const { return m_googleId.get(); }
    void setGoogleId(std::unique_ptr<String> value);
    std::unique_ptr<String> takeGoogleId();
    int32_t getValueD() const { return m_valueD; }
    void setValueD(int32_t value) { m_valueD = value; }

private:
    void clearFields();

    LogicLong m_avatarId;
    LogicLong m_secondId;
    std::unique_ptr<String> m_name;
    std::unique_ptr<String> m_facebookId;
    std::unique_ptr<String> m_gamecenterId;
    int32_t m_valueA;
    int32_t m_valueB;
    int32_t m_valueC;
    bool m_hasClan;
    LogicLong m_clanId;
    std::unique_ptr<String> m_clanName;
    int32_t m_clanValueA;
    // Starts at -1, unlike the other numbers, and is replaced by decode when the clan flag is read
    // as true.
    int32_t m_clanValueB;
    std::unique_ptr<String> m_pictureUrl;
    std::unique_ptr<String> m_googleId;
    int32_t m_valueD;
};
