/*
 * Turns each rating call into one JSON record, tagged by its "event" field and written to a shared
 * sink. No state is kept between calls, so nothing here counts uses or days.
 */
#include "platform/services/RatingPrompt.h"

#include "platform/sink/JsonLinesSink.h"

#include <json/json.h>

namespace f {

namespace {

void noteRatingEvent(Json::Value record) {
    // Being a function-local static, the sink is built at the first event and then reused by all
    // four methods; a run without rating events never constructs it.
    static const JsonLinesSink sink("rating.jsonl");
    sink.write(record);
}

}  // namespace

void RatingPrompt::configure(int daysUntilPrompt, int usesUntilPrompt, int significantEvents, int daysBeforeReminding) {
    Json::Value record;
    record["event"] = "configure";
    record["daysUntilPrompt"] = daysUntilPrompt;
    record["usesUntilPrompt"] = usesUntilPrompt;
    record["significantEventsUntilPrompt"] = significantEvents;
    record["daysBeforeReminding"] = daysBeforeReminding;
    noteRatingEvent(record);
}

void RatingPrompt::appLaunched(bool canPrompt) {
    Json::Value record;
    record["event"] = "launched";
    record["canPrompt"] = canPrompt;
    noteRatingEvent(record);
}

void RatingPrompt::appEnteredForeground(bool canPrompt) {
    Json::Value record;
    record["event"] = "entered-foreground";
    record["canPrompt"] = canPrompt;
    noteRatingEvent(record);
}

void RatingPrompt::userDidSignificantEvent(bool canPrompt) {
    Json::Value record;
    record["event"] = "significant-event";
    record["canPrompt"] = canPrompt;
    noteRatingEvent(record);
}

}  // namespace f
