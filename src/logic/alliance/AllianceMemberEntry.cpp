/*
 * Holds one clan member's data and moves it to and from the wire. The two number tables drive both
 * encode and decode, so the integers keep the same order in both directions, while ids, texts and
 * flags are matched by hand. The entry owns its ids and texts: setters store copies, decode keeps
 * the objects the stream returns, and clear frees them before init sets the starting values.
 */
#include "logic/alliance/AllianceMemberEntry.h"

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "codec/ByteStream.h"

namespace {

// Wire order of value1..value14 (by number) around the flags.
constexpr int32_t kMemberValuesBeforeFlags[] = {9, 1, 2, 3, 4, 5, 6, 7};
// Together with the table above and kMemberLastValue this covers each number from 1 to 14 exactly
// once; changing the order changes the wire form.
constexpr int32_t kMemberValuesAfterFlags[] = {8, 10, 11, 12, 13};
constexpr int32_t kMemberLastValue = 14;

bool allianceMemberSameId(const LogicLong* a, const LogicLong* b)
{
    // Two missing ids match, a missing and a present one do not; both halves are compared, not the
    // addresses.
    return a == nullptr ? b == nullptr : b != nullptr && a->higherInt == b->higherInt && a->lowerInt == b->lowerInt;
}

bool allianceMemberSameText(const String* a, const String* b)
{
    return a == nullptr ? b == nullptr : b != nullptr && a->equals(*b);
}

} // namespace

AllianceMemberEntry::AllianceMemberEntry() : m_accountId(nullptr), m_extraId(nullptr), m_text1(nullptr), m_text2(nullptr)
{
    init();
}

AllianceMemberEntry::~AllianceMemberEntry()
{
    clear();
}

// Only sets values and frees nothing, so held objects must be released first, as clear does;
// otherwise they would leak.
void AllianceMemberEntry::init()
{
    m_accountId = nullptr;
    m_extraId = nullptr;
    m_text1 = nullptr;
    m_text2 = nullptr;
    for (int32_t& value : m_values) {
        value = 0;
    }
    m_values[9 - 1] = -1;
    m_values[12 - 1] = -1;
    m_values[13 - 1] = -1;
    m_flag1 = false;
    m_flag2 = false;
}

void AllianceMemberEntry::clear()
{
    delete m_accountId;
    delete m_extraId;
    delete m_text1;
    delete m_text2;
    // Nulls the pointers just freed, so the destructor or a second clear does not free them twice.
    init();
}

int32_t AllianceMemberEntry::getValue(int32_t number) const
{
    return number >= 1 && number <= VALUE_COUNT ? m_values[number - 1] : 0;
}

void AllianceMemberEntry::setValue(int32_t number, int32_t value)
{
    if (number >= 1 && number <= VALUE_COUNT) {
        m_values[number - 1] = value;
    }
}

void AllianceMemberEntry::setAccountId(const LogicLong* id)
{
    delete m_accountId;
    m_accountId = id != nullptr ? id->clone() : nullptr;
}

void AllianceMemberEntry::setExtraId(const LogicLong* id)
{
    delete m_extraId;
    m_extraId = id != nullptr ? id->clone() : nullptr;
}

void AllianceMemberEntry::setText1(const String* text)
{
    delete m_text1;
    m_text1 = text != nullptr ? new String(*text) : nullptr;
}

void AllianceMemberEntry::setText2(const String* text)
{
    delete m_text2;
    m_text2 = text != nullptr ? new String(*text) : nullptr;
}

bool AllianceMemberEntry::encode(ChecksumEncoder& encoder) const
{
    if (m_accountId == nullptr) {
        return false;
    }
    encoder.writeLogicLong(m_accountId);
    encoder.writeString(m_text1);
    encoder.writeString(m_text2);
    for (int32_t number : kMemberValuesBeforeFlags) {
        encoder.writeVInt(m_values[number - 1]);
    }
    encoder.writeBoolean(m_flag1);
    encoder.writeBoolean(m_flag2);
    for (int32_t number : kMemberValuesAfterFlags) {
        encoder.writeVInt(m_values[number - 1]);
    }
    // The flag tells decode whether an id follows, which keeps value14 readable either way.
    encoder.writeBoolean(m_extraId != nullptr);
    if (m_extraId != nullptr) {
        encoder.writeLogicLong(m_extraId);
    }
    encoder.writeVInt(m_values[kMemberLastValue - 1]);
    return true;
}

// Reads in the order encode writes. After an error the entry may hold partly read values, so the
// result has to be checked.
bool AllianceMemberEntry::decode(ByteStream& stream)
{
    clear();
    m_accountId = stream.readLogicLong();
    m_text1 = stream.readString(MAX_TEXT_BYTES);
    m_text2 = stream.readString(MAX_TEXT_BYTES);
    for (int32_t number : kMemberValuesBeforeFlags) {
        m_values[number - 1] = stream.readVInt();
    }
    m_flag1 = stream.readBoolean();
    m_flag2 = stream.readBoolean();
    for (int32_t number : kMemberValuesAfterFlags) {
        m_values[number - 1] = stream.readVInt();
    }
    if (stream.readBoolean()) {
        m_extraId = stream.readLogicLong();
    }
    m_values[kMemberLastValue - 1] = stream.readVInt();
    return !stream.hasReadError();
}

bool AllianceMemberEntry::equals(const AllianceMemberEntry& other) const
{
    if (!allianceMemberSameId(m_accountId, other.m_accountId) || !allianceMemberSameId(m_extraId, other.m_extraId) ||
        !allianceMemberSameText(m_text1, other.m_text1) || !allianceMemberSameText(m_text2, other.m_text2) ||
        m_flag1 != other.m_flag1 || m_flag2 != other.m_flag2) {
        return false;
    }
    for (int32_t i = 0; i < VALUE_COUNT; ++i) {
        if (m_values[i] != other.m_values[i]) {
            return false;
        }
    }
    return true;
}
