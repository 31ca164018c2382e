#pragma once

namespace kv {

// The cloud save service: one process-wide instance the application core
// creates at start-up, asks to save at every write of the local save file and
// destroys at shutdown. It keeps the store in step but writes and reads no key.
class ICloudSave {
public:
    virtual ~ICloudSave() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void save() = 0;
    virtual void onExternalChange() = 0;
};

// The desktop has no ubiquitous key-value store: the service starts without
// observing and every call only notes itself in the "cloud.jsonl" sink.
class CloudSaveDesktop : public ICloudSave {
public:
    void start() override;
    void stop() override;
    void save() override;
    void onExternalChange() override;
    bool isObserving() const { return m_observing; }

private:
    bool m_observing = false;
};

class CloudSave {
public:
    static void create();
    static void save();
    static void destroy();
    static ICloudSave* instance();
};

}  // namespace kv
