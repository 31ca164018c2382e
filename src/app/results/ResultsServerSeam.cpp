#include "app/results/ResultsServerSeam.h"

#include "app/results/StateGameResults.h"
#include "protocol/wire/home/BattleResultMessage.h"

namespace kv {

namespace {

class ResultsFromServer final : public AppServerDispatcher::ResultsSeam {
public:
    void onBattleResult(QuillonMessage& message) override
    {
        auto* result = dynamic_cast<BattleResultMessage*>(&message);
        if (result != nullptr && resultsState() != nullptr) {
            resultsState()->setBattleResult(*result);
        }
    }
};

}  // namespace

AppServerDispatcher::ResultsSeam& resultsServerSeam()
{
    static ResultsFromServer seam;
    return seam;
}

}  // namespace kv
