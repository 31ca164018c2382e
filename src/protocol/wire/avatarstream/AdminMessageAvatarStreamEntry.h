/*
 * Declares the stream entry of type 12, which adds two flags and three owned texts to the common
 * entry fields. It also overrides updateFrom, so an existing entry can take over the contents of a
 * newer one.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/avatarstream/AvatarStreamEntry.h"

// String is only declared here. Deleting one through unique_ptr needs the full type, so the
// destructor and the methods that pass a unique_ptr are defined in the source file.
class ByteStream;
class ChecksumEncoder;
class String;

// A message from the game's administrators.
class AdminMessageAvatarStreamEntry : public AvatarStreamEntry {
public:
    static constexpr int32_t ENTRY_TYPE = 12;

    AdminMessageAvatarStreamEntry();
    ~AdminMessageAvatarStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getAvatarStreamEntryType() const override { return ENTRY_TYPE; }
    void updateFrom(const AvatarStreamEntry& other) override;
    void destruct() override;

    bool getFlagA() const { return m_flagA; }
    void setFlagA(bool value) { m_flagA = value; }
    // A borrowed pointer: null when there is no title, and dangling once the title is replaced or
    // cleared.
    const String* getTitle() const { return m_title.get(); }
    void setTitle(std::unique_ptr<String> value);
    std::unique_ptr<String> takeTitle();
    const String* getMessage() const { return m_message.get(); }
    void setMessage(std::unique_ptr<String> value);
    std::unique_ptr<String> takeMessage();
    const String* getThirdText() const { return m_thirdText.get(); }
    void setThirdText(std::unique_ptr<String> value);
    std::unique_ptr<String> takeThirdText();
    bool getFlagB() const { return m_flagB; }
    void setFlagB(bool value) { m_flagB = value; }

private:
    void clearFields();

    bool m_flagA;
    std::unique_ptr<String> m_title;
    std::unique_ptr<String> m_message;
    std::unique_ptr<String> m_thirdText;
    bool m_flagB;
};
