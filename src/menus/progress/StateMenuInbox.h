#pragma once

#include <cstdint>
#include <vector>

#include "menus/frame/MenuState.h"
#include "online/web/Inbox.h"

namespace kv {

// The inbox popup (27): the player's messages, newest first, and the count
// of new ones behind the side bar's inbox badge. The process's one inbox
// listener from its load on: every message gets a row, open or not.
class StateMenuInbox : public MenuState, public InboxListener {
public:
    static constexpr int32_t Id = 27;
    static constexpr int32_t OpenSound = 150;
    static constexpr int32_t MaxNew = 100;
    static constexpr int32_t MaxRows = 100;
    // Messages within this many seconds of the last seen one are not new.
    static constexpr int64_t NewMargin = 120;
    static constexpr float RowGap = 8.0f;
    // The sender's name ends this far from the right of its box; its flag or
    // support icon sits this far left of the name's right edge's inset, and
    // the name leaves room for it.
    static constexpr float NameInset = 6.0f;
    static constexpr float MarkGap = 12.0f;
    static constexpr float MarkRoom = 30.0f;
    // A longer message is cut at this many lines.
    static constexpr int32_t MaxTextLines = 12;

    StateMenuInbox();
    ~StateMenuInbox() override;

    void onInboxMessage(InboxMessage* message, int32_t kind) override;

    // The newest message time seen in this process (0 at start).
    static int32_t& latestTime();
    static int32_t newCount();
    // Whether a message of time t counts as newer than seen.
    static bool newer(int32_t time, int32_t seen);

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void load() override;
    void unload() override;
    void update(float dt) override;
    // Opened with notices waiting on the server: until its count of them
    // reads none again (it comes after the notices), and while rows slide.
    bool filling() const override;

    struct Row {
        f::UINode* node = nullptr;
        float targetY = 0.0f;
        int32_t kind = 0;
        int64_t messageId = 0;
        int64_t refreshed = 0;
        int32_t time = 0;
    };
    const std::vector<Row>& rows() const { return m_rows; }

protected:
    void bindNodes() override;

private:
    void addRow(const InboxMessage& message);
    f::UINode* buildRow(const InboxMessage& message) const;
    void placeRows();
    void seen();

    f::UINode m_templates;
    f::UINode* m_template = nullptr;
    f::UINode* m_list = nullptr;
    f::UINode* m_welcome = nullptr;
    std::vector<Row> m_rows;
    bool m_askedServer = false;
};

}  // namespace kv
