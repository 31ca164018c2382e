/*
 * Writes and reads a clan record: header, two nullable texts, a counted member list and a chest
 * behind a presence flag. A count of -1 stands for a null list, 0 for an empty one. decode checks
 * the count against the bytes left before making room, and its errors stay in the stream, while
 * encode reports a member it cannot write by returning false.
 */
#include "foundation/text/String.h"
#include "logic/chests/LogicClanChest.h"
#include "codec/ByteStream.h"
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/clan/AllianceFullEntry.h"

namespace {

// Id, two null texts, fourteen one-byte VInts, the flags byte and the presence byte of the second id.
constexpr int32_t kFullEntryMemberMinBytes = 32;

} // namespace

AllianceFullEntry::AllianceFullEntry()
{
    clearFields();
}

// This and the moves are defaulted here because the header only declares String and
// LogicClanChest, and unique_ptr needs the full types to delete them.
AllianceFullEntry::~AllianceFullEntry() = default;
AllianceFullEntry::AllianceFullEntry(AllianceFullEntry&&) noexcept = default;
AllianceFullEntry& AllianceFullEntry::operator=(AllianceFullEntry&&) noexcept = default;

bool AllianceFullEntry::encode(ChecksumEncoder& encoder) const
{
    m_header.encode(encoder);
    encoder.writeString(m_textA.get());
    encoder.writeString(m_description.get());
    encoder.writeVInt(m_members.isNull() ? -1 : m_members.size());
    for (int32_t i = 0; i < m_members.size(); ++i) {
        const AllianceMemberEntry* member = m_members.get(i);
        // The count is already out, so a member cannot just be skipped: a reader would take the
        // bytes that follow for the missing one.
        if (member == nullptr || !member->encode(encoder)) {
            return false;
        }
    }
    encoder.writeBoolean(m_clanChest != nullptr);
    if (m_clanChest != nullptr) {
        m_clanChest->encode(encoder);
    }
    return true;
}

void AllianceFullEntry::decode(ByteStream& stream)
{
    m_header.decode(stream);
    m_textA.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_description.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    // Cleared before the count is read, so the early return below leaves a null list and no chest,
    // not those of an earlier decode.
    m_members.reset();
    m_clanChest.reset();
    const int32_t count = stream.readVInt();
    // Any negative count, not just -1, leaves the list null, and reading goes on with the chest
    // flag.
    if (count >= 0) {
        // With 320 bytes left, 10 members pass (10 * 32 = 320) and 11 fail, as they need 352.
        if (!wireCountFits(stream, count, kFullEntryMemberMinBytes)) {
            return;
        }
        m_members.makeEmpty(count);
        // The error is checked before each member, so the one during which reading broke off is
        // still added, and the list may end with a partly filled entry.
        for (int32_t i = 0; i < count && !stream.hasReadError(); ++i) {
            auto member = std::make_unique<AllianceMemberEntry>();
            member->decode(stream);
            m_members.add(std::move(member));
        }
    }
    if (stream.readBoolean()) {
        m_clanChest = std::make_unique<LogicClanChest>();
        m_clanChest->decode(stream);
    }
}

void AllianceFullEntry::destruct()
{
    clearFields();
}

void AllianceFullEntry::clearFields()
{
    m_header.destruct();
    m_textA.reset();
    m_description.reset();
    m_members.reset();
    m_clanChest.reset();
}

void AllianceFullEntry::setTextA(std::unique_ptr<String> value)
{
    m_textA = std::move(value);
}

std::unique_ptr<String> AllianceFullEntry::takeTextA()
{
    return std::move(m_textA);
}

void AllianceFullEntry::setDescription(std::unique_ptr<String> value)
{
    m_description = std::move(value);
}

std::unique_ptr<String> AllianceFullEntry::takeDescription()
{
    return std::move(m_description);
}

void AllianceFullEntry::setClanChest(std::unique_ptr<LogicClanChest> chest)
{
    m_clanChest = std::move(chest);
}

std::unique_ptr<LogicClanChest> AllianceFullEntry::takeClanChest()
{
    return std::move(m_clanChest);
}
