/*
 * Gives the player one donated card and tells the home's listener who sent it. execute either
 * raises the count of a card the home already has or adds a new entry stamped by the command's
 * clock. The donor name is a heap string owned by the command, so the setter, decode, destruct and
 * the destructor each free it. On the wire the name and card id come before the base class's part.
 */
#include "logic/commands/server/LogicAllianceUnitReceivedCommand.h"

#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/time/LogicMinuteClock.h"
#include "codec/ByteStream.h"

LogicAllianceUnitReceivedCommand::LogicAllianceUnitReceivedCommand()
    : m_donorName(nullptr), m_spellDataId(-1), m_clock(&LogicMinuteClock::system())
{
}

LogicAllianceUnitReceivedCommand::~LogicAllianceUnitReceivedCommand()
{
    delete m_donorName;
}

void LogicAllianceUnitReceivedCommand::destruct()
{
    delete m_donorName;
    m_donorName = nullptr;
    m_spellDataId = -1;
    LogicServerCommand::destruct();
}

// Not a plain getter: each call also sends a message to the debug display.
int32_t LogicAllianceUnitReceivedCommand::getCommandValue() const
{
    Debugger::hudPrint("ERROR/TODO IN LogicAllianceUnitReceivedCommand", -1);
    return 1;
}

void LogicAllianceUnitReceivedCommand::setDonorName(String* name)
{
    // Setting the pointer already held must do nothing, otherwise the name would be freed and then
    // kept.
    if (name != m_donorName) {
        delete m_donorName;
        m_donorName = name;
    }
}

int32_t LogicAllianceUnitReceivedCommand::execute(LogicRealtimeListener* level, int32_t)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    if (level->getAvatar() == nullptr) {
        return 2;
    }
    LogicHomeChangeListener* listener = home->getChangeListener();
    if (LogicSpell* spell = home->getSpellByData(m_spellDataId)) {
        spell->addCards(1);
    } else if (LogicSpell::isValidDataId(m_spellDataId) && m_spellDataId >= 0 &&
               home->getSpellCollection() != nullptr) {
        auto* added = new LogicSpell();
        added->setDataId(m_spellDataId);
        added->setLevel(0);
        // The first copy goes into creating the entry, which starts with a count of 0; a card the
        // home already has gets its count raised by 1 instead.
        added->setCount(0);
        added->setTime(m_clock->getCurrentMinute());
        // A false result means the collection did not take the entry, so it is freed here and not
        // announced as new.
        if (!home->getSpellCollection()->addSpell(added)) {
            delete added;
        } else if (listener != nullptr) {
            listener->newSpellReceived(m_spellDataId);
        }
    }
    // Sent for new and known cards alike, and also when no entry could be added; a missing donor
    // name is sent as an empty string.
    if (listener != nullptr) {
        listener->spellsReceived(m_donorName != nullptr ? *m_donorName : String(), m_spellDataId, 1);
    }
    home->addReceivedCardsProgress(1);
    return 0;
}

void LogicAllianceUnitReceivedCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeString(m_donorName);
    encoder.writeVInt(m_spellDataId);
    LogicServerCommand::encode(encoder);
}

void LogicAllianceUnitReceivedCommand::decode(ByteStream& stream)
{
    delete m_donorName;
    m_donorName = stream.readString(MAX_NAME_BYTES);
    m_spellDataId = stream.readVInt();
    LogicServerCommand::decode(stream);
}
