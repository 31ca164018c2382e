#pragma once

namespace kv {

// Sends the push token the shell holds (when it holds one and a home runs)
// to the server, and lets the shell forget it once it went. A token the
// connection refuses stays for the next home (the next login) and is
// reported once, not once a try. True when a token went out.
bool sendPendingDeviceToken(bool homeRunning);
// Refusals reported so far (for tests and the run's report).
int deviceTokenRefusals();

}  // namespace kv
