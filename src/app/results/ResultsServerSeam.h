#pragma once

#include "app/server/AppServerDispatcher.h"

class LogicChest;
class LogicCommand;

namespace kv {

// The server's battle result into the results state (a message of another
// type, or no results state yet, is ignored). Hand it to the dispatcher with
// AppServerDispatcher::setResultsSeam.
AppServerDispatcher::ResultsSeam& resultsServerSeam();

// The avatar listener's "battle rewards added" into the results state: the
// reward record (a battle reward command; anything else is ignored) and the
// chest it granted (null: none).
void resultsBattleRewardsAdded(const LogicCommand* command, const LogicChest* chest);

}  // namespace kv
