/*
 * Checks a challenge request and hands it to the avatar's listener as a LogicChallengeInfo. The
 * fields choose one of three forms: a non-empty text makes it a text, otherwise a target id makes
 * it a challenge to a friend, otherwise it is posted openly. execute validates and later
 * dispatches by that same precedence, so the two if chains must stay in step. The command owns its
 * target id, and setTargetId is the one place that frees it.
 */
#include "logic/commands/home/LogicChallengeCommand.h"

#include "foundation/util/LogicLong.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/commands/home/LogicChallengeInfo.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/records/LogicGameModeSettings.h"
#include "codec/ByteStream.h"

LogicChallengeCommand::LogicChallengeCommand() : m_firstFlag(false), m_secondFlag(false), m_twoVsTwo(false), m_targetId(nullptr), m_targetKind(0), m_targetFlag(false), m_tagValue(-1), m_trailingValue(-1) {}

LogicChallengeCommand::~LogicChallengeCommand()
{
    setTargetId(nullptr);
}

// Clearing the id through the setter also nulls the pointer, so the destructor's own call
// afterwards frees nothing twice.
void LogicChallengeCommand::destruct()
{
    setTargetId(nullptr);
    m_message = String();
    m_externalId = String();
    m_text = String();
    m_firstFlag = false;
    m_secondFlag = false;
    m_twoVsTwo = false;
    m_targetKind = 0;
    m_targetFlag = false;
    m_tagValue = -1;
    m_trailingValue = -1;
    LogicCommand::destruct();
}

int32_t LogicChallengeCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    if (!isHomeLevel(level)) {
        return 1;
    }
    LogicClientAvatar* avatar = getAvatar(level);
    if (avatar == nullptr) {
        return 2;
    }
    // Text and target exclude each other. The target's kind, external id and account are checked
    // only for the friend form; the open form needs none of them.
    if (!m_text.isEmpty()) {
        if (m_targetId != nullptr) {
            return 100;
        }
    } else if (m_targetId != nullptr) {
        if (m_targetKind < 0 || m_targetKind > MAX_TARGET_KIND) {
            return 6;
        }
        // Kind 0 is the only one that may come without an external id.
        if (m_targetKind != 0 && m_externalId.isEmpty()) {
            return 7;
        }
        if (m_targetId->equals(avatar->getAccountId())) {
            return 8;
        }
    }
    // The listener carries the challenge out; without one nothing would happen.
    LogicAvatarChangeListener* listener = avatar->getChangeListener();
    if (listener == nullptr) {
        return 3;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    // info lives only until execute returns and then frees its id and settings, so the pointer
    // passed to the listener is good only during the call.
    LogicChallengeInfo info;
    info.message = m_message;
    info.tagValue = m_tagValue;
    LogicGameModeSettings settings;
    if (!m_text.isEmpty()) {
        info.text = m_text;
        listener->challengeTextSent(&info);
    } else if (m_targetId != nullptr) {
        // A copy, because both info and this command delete the id they hold; sharing one pointer
        // would free it twice.
        info.setTargetId(new LogicLong(*m_targetId));
        info.externalId = m_externalId;
        info.targetKind = m_targetKind;
        info.targetFlag = m_targetFlag ? 1 : 0;
        if (m_twoVsTwo) {
            settings.setTeamBattle(true);
        } else {
            settings.setDirectChallenge();
        }
        // settings is a local object while info deletes what it is given, hence the heap clone.
        info.setModeSettings(settings.clone());
        listener->friendChallengeSent(&info);
    } else {
        info.firstFlag = m_firstFlag;
        info.secondFlag = m_secondFlag;
        if (m_twoVsTwo) {
            settings.setTeamBattle(true);
        } else {
            settings.setFriendlyBattle();
        }
        info.setModeSettings(settings.clone());
        listener->challengePosted(&info, 0);
    }
    return 0;
}

// The base part goes last here, and the target id is preceded by a flag and written only when
// there is one. decode must mirror both.
void LogicChallengeCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeStringReference(m_message);
    encoder.writeBoolean(m_firstFlag);
    encoder.writeBoolean(m_secondFlag);
    encoder.writeBoolean(m_twoVsTwo);
    encoder.writeBoolean(m_targetId != nullptr);
    if (m_targetId != nullptr) {
        encoder.writeLogicLong(m_targetId);
    }
    encoder.writeStringReference(m_externalId);
    encoder.writeVInt(m_targetKind);
    encoder.writeBoolean(m_targetFlag);
    encoder.writeVInt(m_tagValue);
    encoder.writeStringReference(m_text);
    encoder.writeVInt(m_trailingValue);
    LogicCommand::encode(encoder);
}

void LogicChallengeCommand::decode(ByteStream& stream)
{
    // Drops the old id first: a stream without a target would otherwise leave the previous one in
    // a reused command.
    setTargetId(nullptr);
    m_message = stream.readStringReference(MAX_TEXT_LENGTH);
    m_firstFlag = stream.readBoolean();
    m_secondFlag = stream.readBoolean();
    m_twoVsTwo = stream.readBoolean();
    if (stream.readBoolean()) {
        setTargetId(stream.readLogicLong());
    }
    m_externalId = stream.readStringReference(MAX_TEXT_LENGTH);
    m_targetKind = stream.readVInt();
    m_targetFlag = stream.readBoolean();
    m_tagValue = stream.readVInt();
    m_text = stream.readStringReference(MAX_TEXT_LENGTH);
    m_trailingValue = stream.readVInt();
    LogicCommand::decode(stream);
}

void LogicChallengeCommand::setTargetId(LogicLong* id)
{
    // Setting the pointer already held must do nothing, or it would be deleted and then kept.
    if (id != m_targetId) {
        delete m_targetId;
        m_targetId = id;
    }
}

void LogicChallengeCommand::setTarget(LogicLong* id, const String& externalId, int32_t kind, bool flag)
{
    setTargetId(id);
    m_externalId = externalId;
    m_targetKind = kind;
    m_targetFlag = flag;
}
