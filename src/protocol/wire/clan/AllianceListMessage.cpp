/*
 * Encodes and decodes a search text followed by a counted list of clan summaries. Each summary
 * writes and reads itself through AllianceHeaderEntry, while this code handles the count.
 */
#include "foundation/text/String.h"
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/clan/AllianceListMessage.h"

AllianceListMessage::AllianceListMessage() : QuillonMessage(0)
{
    clearFields();
}

AllianceListMessage::~AllianceListMessage() = default;

bool AllianceListMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeString(m_searchText.get());
    // Keeps a null list apart from an empty one: null is sent as -1, empty as 0.
    s.writeVInt(m_entries.isNull() ? -1 : m_entries.size());
    for (int32_t i = 0; i < m_entries.size(); ++i) {
        encodeWireRecord(s, m_entries.get(i));
    }
    return true;
}

MessageDecodeResult AllianceListMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_searchText.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    // Dropped before the count is read, so the early returns below leave no entries from a
    // previous decode.
    m_entries.reset();
    {
        const int32_t count = s.readVInt();
        // The cast folds two tests into one: -1 becomes 4294967295 and is rejected along with
        // 10001, while 0 and 10000 pass.
        if (static_cast<uint32_t>(count) > 10000u) {
            return finishDecode();
        }
        if (!wireCountFits(s, count, 25)) {
            return finishDecode();
        }
        m_entries.makeEmpty(count);
        // A read error stops the loop, but the entry being read is still added. If the second of
        // three entries fails, the list holds two.
        for (int32_t i = 0; i < count && !s.hasReadError(); ++i) {
            auto entry = std::make_unique<AllianceHeaderEntry>();
            entry->decode(s);
            m_entries.add(std::move(entry));
        }
    }
    return finishDecode();
}

void AllianceListMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AllianceListMessage::clearFields()
{
    m_searchText.reset();
    m_entries.reset();
}

void AllianceListMessage::setSearchText(std::unique_ptr<String> value)
{
    m_searchText = std::move(value);
}

std::unique_ptr<String> AllianceListMessage::takeSearchText()
{
    return std::move(m_searchText);
}
