#pragma once

#include "app/server/AppServerDispatcher.h"

namespace kv {

// The server's battle result into the results state (a message of another
// type, or no results state yet, is ignored). Hand it to the dispatcher with
// AppServerDispatcher::setResultsSeam.
AppServerDispatcher::ResultsSeam& resultsServerSeam();

}  // namespace kv
