#pragma once

#include "foundation/text/String.h"
#include "logic/commands/LogicCommand.h"

class LogicClientAvatar;
class LogicHome;

// 1000: the development tool of the rules. One action id with up to three
// values changes the home or the avatar directly (gold, diamonds, score,
// chests, the tutorial, the shop day). Refused on the production
// environment; decoders take it only when debug commands are allowed, and
// builds without KV_DEBUG_COMMANDS leave it out of the session's factory.
class LogicDebugCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 1000;
    // Action ids from here on are refused.
    static constexpr int32_t ACTION_LIMIT = 80;
    static constexpr int32_t MAX_TEXT_LENGTH = 900000;

    static constexpr int32_t ACTION_ADD_GOLD = 1;
    static constexpr int32_t ACTION_ADD_CHEST = 3;
    static constexpr int32_t ACTION_ADD_ALL_SPELLS = 4;
    static constexpr int32_t ACTION_LEVEL_UP = 14;
    static constexpr int32_t ACTION_FINISH_TUTORIAL = 15;
    static constexpr int32_t ACTION_ADD_DIAMONDS = 25;
    static constexpr int32_t ACTION_ADD_TROPHIES = 33;
    static constexpr int32_t ACTION_REMOVE_DIAMONDS = 35;
    static constexpr int32_t ACTION_REMOVE_GOLD = 36;
    static constexpr int32_t ACTION_CLEAR_CHESTS = 45;
    static constexpr int32_t ACTION_ALMOST_LEVEL_UP = 52;
    static constexpr int32_t ACTION_ADD_ALL_SKINS = 68;
    static constexpr int32_t ACTION_ADD_STAR_CHEST_COUNTER = 70;
    static constexpr int32_t ACTION_ADD_CHEST_TYPE_3 = 71;
    static constexpr int32_t ACTION_ADD_CHEST_TYPE_8 = 76;
    static constexpr int32_t ACTION_CHANGE_SHOP_SEED = 77;
    static constexpr int32_t ACTION_ADD_CLAN_CHEST_COUNTER = 78;
    static constexpr int32_t ACTION_SHOP_CYCLE_REPORT = 79;

    // Whether the session runs against the production servers. The session
    // installs its answer; without one the environment counts as not
    // configured, which is not production.
    using ProductionQuery = bool (*)();
    static void setProductionQuery(ProductionQuery query);
    static bool isProductionEnvironment();
    // The answer an application installs: a build without debug commands
    // (a release build) runs against production.
    static bool isProductionBuild();
    // Days of simulated play action 26 accepts: none up to three years.
    static constexpr int32_t MAX_PROGRESS_DAYS = 1095;

    LogicDebugCommand();
    explicit LogicDebugCommand(int32_t action);
    ~LogicDebugCommand() override;

    void destruct() override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    LogicJSONObject* saveToJSON() const override;
    void loadFromJSON(const LogicJSONObject* object) override;

    int32_t getAction() const { return m_action; }
    void setValue1(int32_t value) { m_value1 = value; }
    void setValue2(int32_t value) { m_value2 = value; }
    void setValue3(int32_t value) { m_value3 = value; }
    int32_t getValue1() const { return m_value1; }
    void setText(const String& text) { m_text = text; }

    // The HUD name of an action, or null for an id without one.
    static const char* getActionName(int32_t action);

private:
    void runAction(LogicRealtimeListener* level);
    void grantBattleChest(LogicRealtimeListener* level, int32_t type);
    void changeScore(LogicRealtimeListener* level, int32_t change);
    void nextShopDay(LogicHome* home);
    void shopCycleReport(LogicHome* home);

    int32_t m_action;
    int32_t m_value1;
    int32_t m_value2;
    int32_t m_value3;
    String m_text;
};
