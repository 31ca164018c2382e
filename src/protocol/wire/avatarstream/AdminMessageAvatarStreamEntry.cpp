/*
 * Stores, transfers and updates a stream entry with two flags and three optional texts. The base
 * entry's fields come first on the wire, then flag, three strings, flag, in the same order both
 * ways. Each text is owned through a unique_ptr, so decode, the setters and the take methods pass
 * ownership around, while updateFrom makes real copies.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "protocol/wire/avatarstream/AdminMessageAvatarStreamEntry.h"

AdminMessageAvatarStreamEntry::AdminMessageAvatarStreamEntry()
{
    clearFields();
}

AdminMessageAvatarStreamEntry::~AdminMessageAvatarStreamEntry() = default;

void AdminMessageAvatarStreamEntry::encode(ChecksumEncoder& encoder) const
{
    AvatarStreamEntry::encode(encoder);
    encoder.writeBoolean(m_flagA);
    encoder.writeString(m_title.get());
    encoder.writeString(m_message.get());
    encoder.writeString(m_thirdText.get());
    encoder.writeBoolean(m_flagB);
}

void AdminMessageAvatarStreamEntry::decode(ByteStream& stream)
{
    AvatarStreamEntry::decode(stream);
    m_flagA = stream.readBoolean();
    // readString returns a string this entry then owns; reset frees any text left from an earlier
    // decode.
    m_title.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_message.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_thirdText.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_flagB = stream.readBoolean();
}

void AdminMessageAvatarStreamEntry::updateFrom(const AvatarStreamEntry& other)
{
    // An entry of another kind is ignored and leaves this one unchanged.
    if (other.getAvatarStreamEntryType() != ENTRY_TYPE) {
        return;
    }
    // The type number alone does not prove the class, so the cast is checked too before any
    // private field is read.
    const auto* admin = dynamic_cast<const AdminMessageAvatarStreamEntry*>(&other);
    if (admin == nullptr) {
        return;
    }
    // The source keeps its texts, so each one is duplicated; a null text stays null and replaces
    // whatever was here.
    const auto copy = [](const std::unique_ptr<String>& text) {
        return text != nullptr ? std::make_unique<String>(*text) : nullptr;
    };
    m_flagA = admin->m_flagA;
    m_title = copy(admin->m_title);
    m_message = copy(admin->m_message);
    m_thirdText = copy(admin->m_thirdText);
    m_flagB = admin->m_flagB;
}

void AdminMessageAvatarStreamEntry::destruct()
{
    // Own texts are released before the base class clears its part.
    clearFields();
    AvatarStreamEntry::destruct();
}

void AdminMessageAvatarStreamEntry::clearFields()
{
    m_flagA = false;
    m_title.reset();
    m_message.reset();
    m_thirdText.reset();
    m_flagB = false;
}

void AdminMessageAvatarStreamEntry::setTitle(std::unique_ptr<String> value)
{
    m_title = std::move(value);
}

std::unique_ptr<String> AdminMessageAvatarStreamEntry::takeTitle()
{
    // Moving from a unique_ptr leaves it null, so getTitle returns null after this until a new
    // title is set or decoded.
    return std::move(m_title);
}

void AdminMessageAvatarStreamEntry::setMessage(std::unique_ptr<String> value)
{
    m_message = std::move(value);
}

std::unique_ptr<String> AdminMessageAvatarStreamEntry::takeMessage()
{
    return std::move(m_message);
}

void AdminMessageAvatarStreamEntry::setThirdText(std::unique_ptr<String> value)
{
    m_thirdText = std::move(value);
}

std::unique_ptr<String> AdminMessageAvatarStreamEntry::takeThirdText()
{
    return std::move(m_thirdText);
}
