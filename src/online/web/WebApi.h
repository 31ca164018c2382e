#pragma once

#include "online/web/NetworkEngine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace kv::Online {

class Controller;

// Result codes reported to API listeners besides the server's own.
constexpr int32_t kApiOk = 0;
constexpr int32_t kApiUnreadable = 50000;
// A refusal ("Status" not 0) whose "Code" is missing or 0: a failure all the same.
constexpr int32_t kApiRefusedWithoutCode = 50001;
constexpr int32_t kApiTransportFailure = 50002;

// One client of the web API; requests it builds come back to it through the
// controller, and each outcome is reported once to its listener.
class Api {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onApiResult(int32_t apiType, int32_t requestType, int32_t code) = 0;
        virtual int32_t query() { return 0; }
    };

    enum Type { TypeAdmin = 0, TypeUser = 2, TypeReward = 4, TypeShop = 5, TypeSocial = 6, TypeClan = 7, TypeCheat = 8 };

    explicit Api(Controller* controller) : m_controller(controller) {}
    virtual ~Api() = default;
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    virtual int32_t getApiType() const = 0;
    virtual f::NetworkRequest* request(Listener* listener, int32_t requestType);
    virtual void onResponse(const f::NetworkResult& result) = 0;
    // True when the request type is one this client reports failures of.
    virtual bool onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) = 0;

    void setListener(Listener* listener) { m_listener = listener; }
    Listener* getListener() const { return m_listener; }

protected:
    void report(int32_t requestType, int32_t code);
    // Reads the body and header: false (after reporting) when the reply is
    // unreadable or the header's status is not 0.
    bool readCommonReply(const f::NetworkResult& result, int32_t unreadableType, Json::Value& reply);
    // Reports 50002 when reported, the return value of onError.
    bool reportFailure(const f::NetworkRequestInfo& info, bool reported);

    Controller* m_controller;
    Listener* m_listener = nullptr;
};

class ApiUser : public Api {
public:
    struct Collision {
        int32_t state = 0;
        std::string userId;
        std::string deviceId;
        std::string name;
    };
    using Api::Api;
    int32_t getApiType() const override { return TypeUser; }
    void onResponse(const f::NetworkResult& result) override;
    bool onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) override;

    // Asks whether the provider's id (its credentials' object) is bound to
    // another account; a conflict fills the record.
    f::NetworkRequest* checkCollision(int32_t provider, const std::string& credentials);
    // Asks the server to settle a collision in favour of provider.
    f::NetworkRequest* resolveCollision(int32_t provider);
    const Collision& getCollisionState() const { return m_collision; }
    void clearCollision() { m_collision = Collision(); }
    // The conflict screen's choice to go back to the login (6) keeps the texts.
    void setCollisionState(int32_t state) { m_collision.state = state; }
    // A failed resolve puts the conflict back for another try.
    void restoreCollision(const Collision& collision) { m_collision = collision; }
    const std::string& getName() const { return m_name; }
    // A check is on its way: its answer may still name a conflict.
    bool collisionCheckPending() const { return m_checksPending > 0; }

private:
    static std::string beginAuthenticated();
    // The checks' mark in their requests, to count their answers.
    static constexpr uint64_t kCollisionCheck = 1;
    void checkAnswered(const f::NetworkRequestInfo& info);

    std::string m_name;
    Collision m_collision;
    int32_t m_checksPending = 0;
};

class ApiReward : public Api {
public:
    using Api::Api;
    int32_t getApiType() const override { return TypeReward; }
    void onResponse(const f::NetworkResult& result) override;
    bool onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) override;
};

class ApiShop : public Api {
public:
    using Api::Api;
    int32_t getApiType() const override { return TypeShop; }
    void onResponse(const f::NetworkResult& result) override;
    bool onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) override;
    f::NetworkRequest* buy(int32_t id, int32_t userCost);
};

class ApiSocial : public Api {
public:
    using Api::Api;
    int32_t getApiType() const override { return TypeSocial; }
    void onResponse(const f::NetworkResult& result) override;
    bool onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) override;
    f::NetworkRequest* requestTimeline();
};

class ApiClan : public Api {
public:
    using Api::Api;
    int32_t getApiType() const override { return TypeClan; }
    void onResponse(const f::NetworkResult&) override {}
    bool onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) override;
};

class ApiCheat : public Api {
public:
    using Api::Api;
    int32_t getApiType() const override { return TypeCheat; }
    void onResponse(const f::NetworkResult& result) override;
    bool onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) override;
};

// The level tool's client, on its own host.
class ApiAdmin : public Api {
public:
    struct Level {
        int32_t id = 0;
        std::string name;
        std::string date;
    };
    using Api::Api;
    int32_t getApiType() const override { return TypeAdmin; }
    f::NetworkRequest* request(Listener* listener, int32_t requestType) override;
    void onResponse(const f::NetworkResult& result) override;
    bool onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) override;

    void setAdminBaseUrl(const std::string& url) { m_baseUrl = url; }
    void setCurrentLevel(int32_t id, const std::string& name) {
        m_currentLevelId = id;
        m_currentLevelName = name;
    }
    void setLevelData(std::vector<uint8_t> data) { m_levelData = std::move(data); }
    void setUploadBuffers(std::vector<uint8_t> first, std::vector<uint8_t> second) {
        m_upload[0] = std::move(first);
        m_upload[1] = std::move(second);
    }
    const std::vector<Level>& levels() const { return m_levels; }
    const std::vector<uint8_t>& levelData() const { return m_levelData; }
    int32_t loadedLevelId() const { return m_loadedLevelId; }
    int32_t savedLevelId() const { return m_savedLevelId; }

private:
    std::string m_baseUrl = "http://127.0.0.1/korvane/adm/";
    std::vector<Level> m_levels;
    std::vector<uint8_t> m_levelData;
    int32_t m_loadedLevelId = 0;
    int32_t m_savedLevelId = 0;
    int32_t m_currentLevelId = 0;
    std::string m_currentLevelName;
    std::vector<uint8_t> m_upload[2];
};

} // namespace kv::Online
