/*
 * Keeps one process-wide save service behind static functions: create builds and starts it, save
 * passes the request on, and destroy stops it before freeing it. The desktop implementation only
 * hands a small event record to a JSON-lines sink, so no save data passes through here. save and
 * destroy do nothing while no instance exists.
 */
#include "platform/cloud/CloudSave.h"

#include "platform/sink/JsonLinesSink.h"

#include <json/json.h>

#include <memory>

namespace kv {

namespace {

// Built on first use, so it does not depend on static initialisation order; null until create and
// again after destroy.
std::unique_ptr<ICloudSave>& cloudSaveInstance() {
    static std::unique_ptr<ICloudSave> instance;
    return instance;
}

void noteCloudEvent(const char* event) {
    static const f::JsonLinesSink sink("cloud.jsonl");
    Json::Value record;
    record["event"] = event;
    sink.write(record);
}

}  // namespace

void CloudSaveDesktop::start() {
    // The store class is missing here: nothing to observe; synchronising is a
    // no-op.
    m_observing = false;
    noteCloudEvent("start");
}

void CloudSaveDesktop::stop() {
    m_observing = false;
    noteCloudEvent("stop");
}

void CloudSaveDesktop::save() { noteCloudEvent("save"); }

void CloudSaveDesktop::onExternalChange() { noteCloudEvent("external-change"); }

void CloudSave::create() {
    cloudSaveInstance() = std::make_unique<CloudSaveDesktop>();
    cloudSaveInstance()->start();
}

void CloudSave::save() {
    if (ICloudSave* instance = cloudSaveInstance().get())
        instance->save();
}

void CloudSave::destroy() {
    if (ICloudSave* instance = cloudSaveInstance().get()) {
        instance->stop();
        cloudSaveInstance().reset();
    }
}

ICloudSave* CloudSave::instance() { return cloudSaveInstance().get(); }

}  // namespace kv
