#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/UIWidgets.h"
#include "menus/frame/MenuState.h"
#include "screens/UICard.h"

namespace kv {

struct ReceivedDonation;

// Received donations (12): which clan mates gave cards to the last card
// request, one row per donor, with the card and the received part of what
// the request may get. A snapshot of the list made at enter.
class StateMenuReceivedDonations : public MenuState, public f::UINodeItemList::Provider {
public:
    static constexpr int32_t Id = 12;
    static constexpr int32_t CardInfoId = 1;
    static constexpr int32_t OpenSound = 150;
    static constexpr uint32_t ShownFlag = 0x4000000;
    static constexpr uint32_t CardFlags = 115;

    struct Row {
        std::string name;
        int32_t count = 0;
    };

    StateMenuReceivedDonations();
    ~StateMenuReceivedDonations() override;

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void load() override;
    void unload() override;
    void update(float dt) override;
    void onBack() override { closeDonations(); }
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    float getItemHeight(int32_t index) override;
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;

    // Rows from the list, the card shown and the bar; the bar's values.
    void fill(const std::vector<ReceivedDonation>& donations);
    void setupMemberUi(f::UINode* out, const Row* row);
    void closeDonations();
    void onCard(f::UINode* sender, int32_t event, void* extra);

    const std::vector<Row>& rows() const { return m_rows; }
    int32_t card() const { return m_card; }
    // The request's limit for the card at the arena: the arena's request
    // size over the card's capacity (0 without capacity).
    static int32_t requestLimit(int32_t arena, int32_t card);

private:
    f::UINode m_templateRoot;
    f::UINode* m_bar = nullptr;
    f::UINode* m_barValue = nullptr;
    f::UINode* m_cardSlot = nullptr;
    f::UINode* m_members = nullptr;
    f::UINode* m_item = nullptr;
    RendererCardProgress m_progress;
    std::vector<Row> m_rows;
    int32_t m_card = -1;
    bool m_ready = false;
    float m_time = 0.0f;
};

}  // namespace kv
