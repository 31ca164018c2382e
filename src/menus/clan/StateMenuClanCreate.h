#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UIKeyboard.h"
#include "engine/ui/UIWidgets.h"
#include "menus/frame/MenuState.h"
#include "online/services/Alliance.h"
#include "online/social/SocialReceivers.h"

namespace kv {

// The clan form (15): founds a clan (mode 0, paid in gold) or changes the
// own clan's settings (mode 1, the name stays). The caller sets the mode,
// then pushes 15; the form waits on the server's answer as the current clan
// listener. Its values stay from one use to the next in the process.
class StateMenuClanCreate : public MenuState,
                            public f::UIKeyboardListener,
                            public th::Alliance::Listener,
                            public f::UINodeItemList::Provider {
public:
    static constexpr int32_t Id = 15;
    static constexpr int32_t CreateMode = 0;
    static constexpr int32_t EditMode = 1;
    static constexpr int32_t NameField = 1;
    static constexpr int32_t DescriptionField = 2;
    static constexpr int32_t NameMaxLength = 15;
    static constexpr int32_t DescriptionMaxLength = 100;
    static constexpr int32_t NameMinBytes = 3;
    static constexpr int32_t MaxRequiredTrophies = 4000;
    static constexpr int32_t TrophyStep = 100;
    static constexpr int32_t StepSound = 168;
    static constexpr int32_t LimitSound = 166;
    static constexpr int32_t RegionSound = 167;
    static constexpr int32_t BadgePickerId = 58;
    static constexpr int32_t MissingGoldId = 52;
    static constexpr int32_t OpenJoinType = 1;
    static constexpr int32_t ClosedJoinType = 2;

    StateMenuClanCreate();
    ~StateMenuClanCreate() override;

    // The registered form (null before it exists).
    static StateMenuClanCreate* instance();
    static void setMode(int32_t mode);
    static void setEditMode(bool edit) { setMode(edit ? EditMode : CreateMode); }
    // The clan an edit starts from (the shown clan: the own one).
    static void setEditedClan(const ClanSettingsRequest& clan);
    // The badge picker's answer (-1: none chosen); the form shows again.
    static void setBadge(int32_t badge);

    // Hides the form with its own id as the result (once).
    void dismiss();
    void close() { dismiss(); }

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void unload() override;
    void update(float dt) override;
    void onBack() override { closeMenu(); }
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    void allianceDataReceived(int32_t code, const void* record, const void* second) override;
    void allianceDirectCallback(int32_t code, int32_t a, int32_t b) override;
    void onTextEdited(const std::string& text, int32_t fieldId) override;
    void onTextEntered(const std::string& text, int32_t fieldId) override;

    float getItemHeight(int32_t index) override;
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;

    int32_t mode() const { return m_mode; }
    int32_t badge() const { return m_badge; }
    int32_t joinType() const { return m_joinType; }
    int32_t requiredTrophies() const { return m_requiredTrophies; }
    int32_t region() const { return m_region; }
    bool regionListOpen() const { return m_regionListOpen != 0; }
    f::UINode* rowTemplate() const { return m_rowTemplate; }
    bool keyboardOpen() const { return m_keyboard != nullptr; }
    std::string name() const;
    std::string description() const;
    // A tap on region row i of the list.
    void onRegionRow(f::UINode* sender, int32_t row, void* extra);

private:
    void bindNodes() override;
    void onOpen(bool resumed) override;
    void setUpCreate();
    void setUpEdit();
    void showRegion();
    void showJoinType();
    void showTrophies();
    void showForm();
    void closeRegionList();
    void closeMenu();
    bool nameValid() const;
    ClanSettingsRequest request() const;
    void closeKeyboard();
    void openKeyboard(int32_t field, f::UINode* text, int32_t maxLength);
    void onCreate(f::UINode* sender, int32_t event, void* extra);
    void onEdit(f::UINode* sender, int32_t event, void* extra);
    void onCancel(f::UINode* sender, int32_t event, void* extra);
    void onIcon(f::UINode* sender, int32_t event, void* extra);
    void onAdd(f::UINode* sender, int32_t event, void* extra);
    void onDec(f::UINode* sender, int32_t event, void* extra);
    void onJoinType(f::UINode* sender, int32_t event, void* extra);
    void onName(f::UINode* sender, int32_t event, void* extra);
    void onDescription(f::UINode* sender, int32_t event, void* extra);
    void onLocation(f::UINode* sender, int32_t event, void* extra);

    int32_t m_mode = CreateMode;
    int32_t m_badge = 0;
    int32_t m_joinType = OpenJoinType;
    int32_t m_requiredTrophies = 0;
    int32_t m_region = 0;
    bool m_dismissing = false;
    bool m_closePending = false;
    int32_t m_regionListOpen = 0;
    f::UILayerKeyboard* m_keyboard = nullptr;
    f::UINode m_rowRoot;
    f::UINode* m_form = nullptr;
    f::UINode* m_wait = nullptr;
    f::UINode* m_badgeSprite = nullptr;
    f::UINode* m_nameText = nullptr;
    f::UINode* m_descriptionText = nullptr;
    f::UINode* m_locationText = nullptr;
    f::UINode* m_regionBase = nullptr;
    f::UINode* m_regionList = nullptr;
    f::UINode* m_rowTemplate = nullptr;
    f::UINode* m_count = nullptr;
    f::UINode* m_joinButton = nullptr;
    f::UINode* m_createHeader = nullptr;
    f::UINode* m_editHeader = nullptr;
};

}  // namespace kv
