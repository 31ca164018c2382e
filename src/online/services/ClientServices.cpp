/*
 * Carries requests from the service functions to the session, or to replacement senders when these
 * are set. Both senders and the logged-in avatar id live in one shared set of globals, so a
 * replaced sender affects every service at once.
 */
#include "online/services/ClientServices.h"

#include "foundation/text/String.h"
#include "protocol/session/CommandSubmission.h"
#include "protocol/session/MessageManager.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionServices.h"
#include "protocol/wire/base/QuillonMessage.h"

namespace th {
namespace {

struct ThServiceGlobals {
    MessageSender messageSender;
    CommandSender commandSender;
    // Stays -1 until the first setOwnAvatarId; as two words that is -1 and -1.
    int64_t ownAvatarId = -1;
};

ThServiceGlobals& thGlobals()
{
    // Built on first use, so a call made during another file's static initialisation still finds
    // it ready.
    static ThServiceGlobals globals;
    return globals;
}

} // namespace

void setMessageSender(MessageSender sender) { thGlobals().messageSender = std::move(sender); }
void setCommandSender(CommandSender sender) { thGlobals().commandSender = std::move(sender); }

bool isRunning(const char* refusalText) { return Zenthar::checkRunning(refusalText); }

// Takes ownership on every path. A null message is ignored, and a set sender wins over the
// session's message manager.
void sendMessage(std::unique_ptr<QuillonMessage> message)
{
    if (!message)
        return;
    if (thGlobals().messageSender) {
        thGlobals().messageSender(std::move(message));
        return;
    }
    Zenthar::MessageManager* manager = Zenthar::getMessageManager();
    if (manager == nullptr) {
        log("No session to send a request; dropped");
        // Nobody takes the message here, so it is destructed by hand before the unique_ptr deletes
        // it on return.
        message->destruct();
        return;
    }
    // release() hands the raw pointer over; with get() the unique_ptr would still delete the
    // message on return.
    manager->sendMessage(message.release());
}

int32_t sendCommand(LogicCommand& command, const char* logPrefix)
{
    if (thGlobals().commandSender) {
        const int32_t result = thGlobals().commandSender(command, logPrefix);
        // Only a replacement sender's refusal is logged here; the session path below returns its
        // result without a log line from this function.
        if (result != 0)
            log(String::format("%s CommandSend: Realtime Rejected (%d)", logPrefix, result).c_str());
        return result;
    }
    return Zenthar::sendCommandRequest(command, logPrefix);
}

void setOwnAvatarId(int64_t id) { thGlobals().ownAvatarId = id; }
int64_t getOwnAvatarId() { return thGlobals().ownAvatarId; }

void log(const char* text) { Zenthar::logText(Zenthar::SessionLogLevel::Print, String(text)); }

} // namespace th
