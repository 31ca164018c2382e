/*
 * Carries a new shop day to the home: its time values, its cycle items and an optional offer.
 * decode rebuilds the items and the offer from their type numbers, and execute hands them to the
 * home after setting the day. The command owns the items and the offer throughout and frees them
 * in clearItems.
 */
#include "logic/commands/server/LogicShopSeedChangedCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/home/LogicHome.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopItemInfo.h"
#include "codec/ByteStream.h"

LogicShopSeedChangedCommand::LogicShopSeedChangedCommand()
    : m_seconds(0), m_weekday(0), m_dayOfYear(0), m_offer(nullptr)
{
}

LogicShopSeedChangedCommand::~LogicShopSeedChangedCommand()
{
    clearItems();
}

void LogicShopSeedChangedCommand::clearItems()
{
    // Leaves an empty list and a null offer, so it can run repeatedly: from destruct, the
    // destructor and the start of decode.
    m_items.deleteAll();
    delete m_offer;
    m_offer = nullptr;
}

void LogicShopSeedChangedCommand::destruct()
{
    m_seconds = 0;
    m_weekday = 0;
    m_dayOfYear = 0;
    clearItems();
    LogicServerCommand::destruct();
}

void LogicShopSeedChangedCommand::setOffer(LogicShopItemInfo* offer)
{
    if (offer != m_offer) {
        delete m_offer;
        m_offer = offer;
    }
}

int32_t LogicShopSeedChangedCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    // A new or destructed command has weekday 0 and is refused until setDay or decode gives it a
    // day from 1 to 7.
    if (m_weekday < 1 || m_weekday > 7) {
        return 1;
    }
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 2;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    home->setShopDay(m_seconds, m_weekday, m_dayOfYear);
    home->setShopItems(m_items, m_offer);
    return 0;
}

void LogicShopSeedChangedCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_seconds);
    encoder.writeVInt(m_weekday);
    encoder.writeVInt(m_dayOfYear);
    encoder.writeVInt(m_items.size());
    for (int32_t i = 0; i < m_items.size(); ++i) {
        const LogicShopCycleItem* item = m_items.get(i);
        // The type goes before the body because decode must create the right object before that
        // object can read its own fields.
        encoder.writeVInt(item->getShopItemType());
        item->encode(encoder);
    }
    encoder.writeBoolean(m_offer != nullptr);
    if (m_offer != nullptr) {
        encoder.writeVInt(m_offer->getType());
        m_offer->encode(encoder);
    }
    LogicServerCommand::encode(encoder);
}

void LogicShopSeedChangedCommand::decode(ByteStream& stream)
{
    clearItems();
    m_seconds = stream.readVInt();
    m_weekday = stream.readVInt();
    m_dayOfYear = stream.readVInt();
    const int32_t count = stream.readVInt();
    // Checked before the loop so that a bad count cannot make it create objects without bound.
    if (count < 0 || count > MAX_ITEMS) {
        stream.setReadError();
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        LogicShopCycleItem* item = LogicShopCycleItem::createByType(stream.readVInt());
        if (item == nullptr) {
            stream.setReadError();
            return;
        }
        // Added before it is decoded, so that the list already owns the item if its decode fails
        // and clearItems frees it.
        m_items.add(item);
        if (!item->decode(stream)) {
            stream.setReadError();
            return;
        }
    }
    if (stream.readBoolean()) {
        m_offer = LogicShopItemInfo::create(stream.readVInt());
        // A failed offer stays in m_offer and is freed by clearItems. As with the items, the base
        // class data is then left unread.
        if (m_offer == nullptr || !m_offer->decode(stream)) {
            stream.setReadError();
            return;
        }
    }
    LogicServerCommand::decode(stream);
}
