/*
 * Shows sample widgets one page at a time: tooltips, cards, an avatar, a trophy road and a chest
 * opening. Building a page first clears the former one, then hangs new nodes on the given root,
 * while the data those nodes point to stays in WidgetGallery's members; nodes therefore have to go
 * before that data. Card pages read a made-up home that replaces the screen services during their
 * set-up. StateWidgetGallery owns the root, turns the page on each touch and passes update and
 * render on, which also drive the chest scene.
 */
#include "screens/WidgetGallery.h"

#include <algorithm>
#include <string>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/AppError.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/home/LogicGameHome.h"
#include "screens/ScreenServices.h"
#include "screens/ToolTip.h"
#include "visual/menu/ChestWorld.h"
#include "visual/menu/RendererProgress.h"
#include "visual/render/RenderHooks.h"
#include "visual/menu/UINodeItemAvatar.h"

namespace kv {

namespace {

constexpr const char* kCardLayout = "/ui/menu/card/card.txt";
constexpr const char* kInactiveLayout = "/ui/menu/card/cardInactive.txt";
constexpr float kCardScale = 1.4f;
// Not handed to own(), so its card takes the values of one the player lacks.
constexpr int32_t kMissingUnit = 99;

// The gallery's own home and trophies while its cards are set up, so every
// look shows whatever the player owns.
struct GalleryServices : ScreenServices {
    const LogicHome* cardHome() override { return home; }
    // The average score is 900 divided by the number of cards and so at most 900, which keeps the
    // sample score of 1500 above it.
    int32_t trophies() override { return 900; }
    // Borrowed: the gallery's m_home owns it.
    const LogicHome* home = nullptr;
};

// The root takes the box over; the returned pointer serves as an anchor and is not the caller's to
// delete.
f::UINode* darkBox(f::UINode* root, float x, float y, float w, float h)
{
    auto* node = new f::UINodeItem9Grid();
    node->grid = f::Ui::findGrid9("BgPopup:01");
    node->x = x;
    node->y = y;
    node->w = w;
    node->h = h;
    root->addChild(node);
    return node;
}

void buildTooltipSides(f::UINode* root)
{
    struct Tip {
        int32_t side;
        float x, y;
        const char* text;
    };
    for (const Tip& t : {Tip{1, -180, -220, "Left of its anchor"}, Tip{2, 180, -220, "Right of it"},
                         Tip{3, -330, 270, "Above: a longer text that wraps onto more than one line"},
                         Tip{4, 330, 70, "Below it"}}) {
        ToolTipParams p;
        p.side = t.side;
        p.offset[1] = 0;
        // Neither 0 nor 1, so no touch or timer closes the tip and it stays for as long as its
        // page does.
        p.closingMode = 2;
        ToolTipManager::show(darkBox(root, t.x, t.y, 80, 80), t.text, p);
    }
}

void buildTooltipContent(f::UINode* root)
{
    // The tutorial's pointing panel: only the content draws beside the anchor.
    f::UINode* anchor = darkBox(root, -200, 0, 120, 120);
    auto* panel = new f::UINodeItem9Grid();
    panel->grid = f::Ui::findGrid9("BgPopup:01");
    panel->w = 260;
    panel->h = 140;
    ToolTipParams p;
    p.side = 2;
    p.offset[1] = 0;
    p.closingMode = 2;
    p.flags = 1;
    p.boxShift[0] = 400;  // ignored without the box
    // showNode takes the content only if it accepts the anchor. Each anchor here is newly made and
    // has no tooltip yet, so the panel is not left without an owner.
    ToolTipManager::showNode(anchor, panel, p);
    // The same content with its box, below another anchor.
    auto* boxed = new f::UINodeItem9Grid();
    boxed->grid = f::Ui::findGrid9("BgPopup:01");
    boxed->w = 160;
    boxed->h = 60;
    // The same parameters serve again, so whatever differed for the first tip is reset, while the
    // closing mode and the zero offset carry over.
    p.flags = 0;
    p.side = 4;
    p.boxShift[0] = 0;
    ToolTipManager::showNode(darkBox(root, 300, -150, 80, 80), boxed, p);
}

}  // namespace

WidgetGallery::WidgetGallery() = default;

// The templates form a tree of their own that no page root holds, so they are deleted here. Page
// nodes point at renderers inside m_cards, so the owner must call clear with its root beforehand.
WidgetGallery::~WidgetGallery()
{
    m_cards.clear();
    if (m_templates != nullptr) {
        f::UINode::deleteTree(m_templates);
    }
}

// Takes the first loaded unit whose stored rarity matches exactly. Unlike UICard::unitRarity it
// does not fold odd rarities into common. The result is -1 when there is none.
int32_t WidgetGallery::unitOfRarity(int32_t rarity)
{
    for (int32_t unit = 0; unit < BattleConfig::UNIT_COUNT; ++unit) {
        const UnitConfig& config = BattleConfig::getUnit(unit);
        if (config.m_loaded != 0 && config.m_rarity == rarity) {
            return unit;
        }
    }
    return -1;
}

bool WidgetGallery::build(int32_t page, f::UINode* root)
{
    if (root == nullptr) {
        return false;
    }
    // Runs before the page is known to exist, so an unknown number leaves an empty root and
    // returns false.
    clear(root);
    switch (page) {
    case TooltipSides: buildTooltipSides(root); return true;
    case TooltipContent: buildTooltipContent(root); return true;
    case CardRarities:
    case CardLooks: return buildCards(page, root);
    case Avatar: UINodeItemAvatar::create(darkBox(root, 0, 0, 420, 420)); return true;
    case Road: buildRoad(root); return true;
    case ChestScene: buildChestScene(); return m_chest->running();
    default: return false;
    }
}

void WidgetGallery::clear(f::UINode* root)
{
    if (root != nullptr) {
        // Nodes go first: card bars and the road node hold plain pointers to renderers that the
        // gallery owns.
        root->removeAllChildren(true, true);
    }
    m_cards.clear();
    // The home was given a plain pointer to the avatar, so it goes before the avatar does.
    m_home.reset();
    m_avatar.reset();
    // The road renderer and the chest world are stopped but kept, and the next visit to their page
    // starts them again.
    if (m_roadRenderer) m_roadRenderer->stop();
    if (m_chest) m_chest->stop(0);
}

void WidgetGallery::buildChestScene()
{
    if (!m_chest) m_chest = std::make_unique<ChestWorld>();
    // A rare card, so its glow and burst are the rarity's own.
    const int32_t card = std::max(unitOfRarity(2), 0);
    // update hands these out in order, one per opening. The first uses the card found above, or
    // unit 0 when no unit has rarity 2.
    m_chestRewards = {{1, card, 0, 1}, {0, 0, 0, 37}, {0, 1, 0, 23}};
    m_chest->preloadUnit(card);
    m_chest->start(5, 1);
    // The chest world outlives its page, so the sequence is reset here to play from its beginning
    // on each visit.
    m_chestFrames = 0;
    m_chestShown = 0;
    m_chestRevealed = false;
}

// Plays the opening by itself. After the waiting frames, each round reveals one reward at
// ChestRevealTime and rewinds at ChestNextTime if another is left. Three rewards thus make three
// reveals and two rewinds, and then the animation runs on.
void WidgetGallery::update(float dt)
{
    if (!m_chest || !m_chest->started()) return;
    ++m_chestFrames;
    // Counted in frames, not seconds, so the wait does not depend on dt.
    const bool opening = m_chestFrames > ChestWaitFrames;
    m_chest->update(dt, opening ? 1.0f : 0.0f);
    if (!opening) return;
    const float t = m_chest->getAnimTime();
    const int32_t count = static_cast<int32_t>(m_chestRewards.size());
    if (t >= ChestRevealTime && !m_chestRevealed && m_chestShown < count) {
        m_chest->showReward(m_chestRewards[m_chestShown++]);
        // Lets one reward out per opening: the time stays past ChestRevealTime for many frames,
        // and without this mark each of them would show another.
        m_chestRevealed = true;
    } else if (t >= ChestNextTime && m_chestRevealed && m_chestShown < count) {
        m_chest->rewindOpening(0);
        m_chestRevealed = false;
    }
}

bool WidgetGallery::renderScene()
{
    // Returns before any render state is touched when there is no scene to draw.
    if (!m_chest || !m_chest->running()) return false;
    m_chest->render();
    // The page's flat parts draw over the scene as over any 2-D screen.
    renderState().setDepthTest(0, false);
    renderState().setCullMode(0);
    renderState().setBlendMode(1);
    return true;
}

void WidgetGallery::buildRoad(f::UINode* root)
{
    // The local player and friends on a generated road: four beyond its
    // regular nodes stand on the last four by rank, a fifth is left out.
    m_road = std::make_unique<StraightProgressRoad>(13);
    if (!m_roadRenderer) m_roadRenderer = std::make_unique<RendererProgress>();
    // The renderer gets a plain pointer, so m_road has to live as long as it runs. build has
    // cleared the page before, which means the renderer was already stopped when the former road
    // was replaced.
    m_roadRenderer->start(m_road.get(), {50, 125, 400}, {0, 175, 225}, 3);
    m_roadRenderer->setLocalTrophies(200);
    // 2 days and 5 hours, 190800 seconds.
    m_roadRenderer->setSeasonSecondsLeft(2 * 86400 + 5 * 3600);
    auto friendOf = [](int64_t id, int32_t trophies, const char* name) {
        return RendererProgress::Player::of(id, trophies, name, id == 1 ? 4 : 0x10);
    };
    m_roadRenderer->setPlayers({friendOf(1, 200, "Me"), friendOf(2, 300, "Ann"), friendOf(3, 400, "Bob"),
                                friendOf(4, 500, "Cid"), friendOf(5, 600, "Dan"), friendOf(6, 700, "Eve")});
    m_roadRenderer->setScroll(12.0f);
    auto* node = new f::UINode();
    // The whole screen.
    node->w = f::g_screenMetrics.uiWidth > 0.0f ? f::g_screenMetrics.uiWidth : 1136.0f;
    node->h = f::g_screenMetrics.uiHeight > 0.0f ? f::g_screenMetrics.uiHeight : 640.0f;
    node->setCustomRenderer(m_roadRenderer.get());
    root->addChild(node);
}

// The level counts from 0, so 2 shows as 3 on the card. A spell the collection accepts stays with
// it, and the pointer returned is for later changes; a refused one is deleted and null comes back.
LogicSpell* WidgetGallery::own(int32_t unit, int32_t level, int32_t count, bool isNew, int32_t score)
{
    auto* spell = new LogicSpell();
    spell->setDataId(unit);
    spell->setLevel(level);
    spell->setCount(count);
    spell->setNew(isNew);
    spell->setScore(score);
    if (!m_home->getSpellCollection()->addSpell(spell)) {
        delete spell;
        return nullptr;
    }
    return spell;
}

// The card's spell must be in the home already, as its values are read during this call. The
// returned reference points into m_cards and holds while the vector stays within its reserved
// room.
CardEntry& WidgetGallery::place(f::UINode* root, int32_t unit, int32_t column, int32_t row, uint32_t flags)
{
    m_cards.push_back(UICard::makeCardEntry(unit, m_templates->findChild("CARD", false)));
    CardEntry& entry = m_cards.back();
    // Columns are 180 apart and rows 340: column 3, row 1 lands at x = 0, y = 170.
    entry.node->x = -540.0f + 180.0f * static_cast<float>(column);
    entry.node->y = -170.0f + 340.0f * static_cast<float>(row);
    entry.node->scale = kCardScale;
    // Takes back the flag makeCardEntry put on the card's own node; children, such as a legendary
    // frame, keep theirs.
    entry.node->flags &= ~static_cast<uint32_t>(f::UINode::AnimatedScale);
    // makeCardEntry has already dressed the card with ScoreLook. This second pass starts from
    // fresh options, so the flags resolved then do not leak into the look asked for.
    UICard::Options options;
    options.flags = flags;
    UICard::setupCard(unit, entry.node, &entry.progress, options);
    root->addChild(entry.node);
    return entry;
}

bool WidgetGallery::buildCards(int32_t page, f::UINode* root)
{
    // Loaded once and kept for both card pages. A failed load is not tried again, because the
    // pointer is set before loading starts.
    if (m_templates == nullptr) {
        m_templates = new f::UINode();
        std::string error;
        const bool loaded = f::UILayoutLoader::loadFile(kCardLayout, m_templates, true, &error) &&
                            f::UILayoutLoader::loadFile(kInactiveLayout, m_templates, true, &error);
        // m_reported is shared with the check below, so a gallery that cannot show its cards
        // reports it once, not on each visit.
        if (!loaded && !m_reported) {
            f::reportErrorDetail("widget gallery without its card layouts", error.c_str());
            m_reported = true;
        }
    }
    const int32_t units[4] = {unitOfRarity(0), unitOfRarity(1), unitOfRarity(2), unitOfRarity(3)};
    // Each layout has to have added a child, and each rarity needs a unit, or the page is given up
    // before anything is swapped or placed.
    const bool ready = m_templates->getChildren().size() >= 2 && LogicStaticData::isLoaded() && units[0] >= 0 &&
                       units[1] >= 0 && units[2] >= 0 && units[3] >= 0;
    if (!ready) {
        if (!m_reported) {
            f::reportErrorDetail("widget gallery without its cards", "no card layouts, static data or units of every rarity");
            m_reported = true;
        }
        return false;
    }
    m_avatar.reset(LogicClientAvatar::createNewAvatar());
    m_home.reset(new LogicGameHome());
    m_home->setAvatar(m_avatar.get());
    GalleryServices services;
    services.home = m_home.get();
    // The replacement lives on this function's stack, so each path from here on has to reach the
    // restore further down; an early return would leave the screens with a dangling pointer.
    ScreenServices& previous = screenServices();
    setScreenServices(&services);
    // Entries are placed by value: room first, renderers attached once final.
    m_cards.reserve(8);
    if (page == CardRarities) {
        for (int32_t rarity = 0; rarity < 4; ++rarity) {
            // Owned before it is placed, because the card copies its numbers while being set up.
            own(units[rarity], 2, 1, false, 0);
            place(root, units[rarity], rarity, 0, UICard::NotNew);
        }
        // The grey card of a unit not found, with its mana.
        f::UINode* inactive = m_templates->getChildren().back()->clone();
        // The inactive layout is loaded second, which makes its node the templates' last child.
        // The clone has no bar and so needs no entry in m_cards.
        inactive->x = 200;
        inactive->y = 170;
        inactive->scale = kCardScale;
        UICard::setupSmallCard(units[1], inactive, true);
        UICard::setCardBackground(1, inactive);
        root->addChild(inactive);
    } else {
        own(units[0], 0, 1, true, 0);
        place(root, units[0], 0, 0, 0);              // new: the new background
        place(root, kMissingUnit, 1, 0, 0);          // not owned: "0 / 2", level 1
        if (LogicSpell* top = own(units[1], 0, 5000, false, 0)) {
            // The maximum is asked of the spell itself, once it has its unit.
            top->setLevel(top->getMaxLevel());
        }
        place(root, units[1], 2, 0, UICard::NotNew);  // at maximum: full, no glow
        // One spell serves several cards. Each card copies the values when it is placed, so
        // changing the spell afterwards leaves the earlier cards as they were.
        LogicSpell* ready = own(units[2], 1, 5000, false, 1500);
        place(root, units[2], 3, 0, UICard::NotNew);                      // full below the maximum: glows
        place(root, units[2], 4, 0, UICard::NotNew | UICard::LowMana);    // low mana
        place(root, units[2], 0, 1, UICard::NotNew | UICard::ScoreLook);  // score above the average
        if (ready != nullptr) {
            // Needs are read as 2 or more, so a count of 1 fills at most half the bar and it
            // cannot glow.
            ready->setCount(1);
        }
        place(root, units[2], 1, 1, UICard::NotNew);  // a plain bar
    }
    setScreenServices(&previous);
    // By now the entries no longer move, so the nodes may point at their renderers.
    for (CardEntry& entry : m_cards) {
        UICardProgress::attachProgressNode(entry);
    }
    return true;
}

StateWidgetGallery::StateWidgetGallery() = default;

// Runs before the gallery member is destroyed, so the nodes are gone before the renderers they
// point to.
StateWidgetGallery::~StateWidgetGallery() { unload(); }

// Does nothing when the root exists, which lets showPage call it whether or not the state was
// loaded before.
void StateWidgetGallery::load()
{
    if (m_root == nullptr) {
        m_root = new f::UINode();
        m_root->nameHash = f::UINode::ROOT_HASH;
    }
}

void StateWidgetGallery::unload()
{
    if (m_root != nullptr) {
        m_gallery.clear(m_root);
        f::UINode::deleteTree(m_root);
        m_root = nullptr;
    }
}

void StateWidgetGallery::enter(bool resumed)
{
    if (!resumed) {
        showPage(0);
    }
}

void StateWidgetGallery::exit(bool) { m_gallery.clear(m_root); }

void StateWidgetGallery::showPage(int32_t page)
{
    load();
    // Wraps both ways. In C++ -1 % n is -1, so n is added and the remainder taken again, which
    // makes page -1 the last one.
    m_page = ((page % WidgetGallery::PageCount) + WidgetGallery::PageCount) % WidgetGallery::PageCount;
    m_gallery.build(m_page, m_root);
}

void StateWidgetGallery::update(float dt)
{
    m_gallery.update(dt);
    // The list is null when tooltips show without fading, and then there is nothing to advance.
    if (f::UIAnimList* anims = ToolTipManager::anims()) {
        anims->update(dt);
    }
}

void StateWidgetGallery::render()
{
    if (m_root == nullptr) {
        return;
    }
    // The golden pictures' green ground, then the application's black again;
    // a page with a scene of its own draws it instead.
    const bool scene = m_page == WidgetGallery::ChestScene && f::g_gfxState != nullptr;
    if (scene) {
        const float black[4] = {0, 0, 0, 1};
        f::g_gfxState->setClearColor(black);
        f::g_gfxState->clear();
        // Drawn after the clear and before the flat tree, so the page's nodes lie on top of the
        // chest.
        m_gallery.renderScene();
    } else if (f::g_gfxState != nullptr) {
        const float green[4] = {0.2f, 0.35f, 0.25f, 1};
        const float black[4] = {0, 0, 0, 1};
        f::g_gfxState->setClearColor(green);
        f::g_gfxState->clear();
        f::g_gfxState->setClearColor(black);
    }
    // The same shader number as RendererCardProgress::SpriteShader, which a glowing bar switches
    // back to when it is done.
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    f::UINode::render(m_root, f::Matrix4::identity(), 1, 1, 1, 1);
    f::Draw2D::end();
}

void StateWidgetGallery::touchDown(int32_t, int32_t, int32_t, float) { showPage(m_page + 1); }

void StateWidgetGallery::onBack() { f::StateMachine::pop(); }

}  // namespace kv
