/*
 * Keeps one process-wide table of chest part lists and a small off-screen target for the label
 * text. build() turns fixed lists of model names and materials into loaded parts, and row() hands
 * them out by chest type until release() empties them. The label has its own path: setLabelText()
 * stores the text and marks it dirty, refreshLabel() redraws the target when needed, and
 * bindLabel() puts it on texture slot 0. The target outlives rebuilds and partial releases, so it
 * is kept with the platform that made it and is remade when that platform has changed.
 */
#include "visual/menu/ChestModels.h"

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/gfx/TextureOffscreen.h"
#include "foundation/resources/Resources.h"
#include "visual/render/RenderHooks.h"
#include "visual/resources/UnitResources.h"

namespace kv {

namespace {

struct PartName {
    const char* model;
    int32_t material;
};
struct RowNames {
    std::vector<PartName> body;
    std::vector<PartName> lid;
};

// Rows 11-13 and 17-18 are rows 10 and 16 in other colours.
RowNames tinted(RowNames row, const char* bodyPart, const char* lidPart, int32_t material)
{
    // The row comes in by value, so the caller's copy keeps its materials and can be tinted again.
    // Names are compared as text because two equal literals need not share an address. For row 11,
    // Chest10_5 and Chest10_2 go from material 6 to 24, while the parts with 8 and 23 stay as they
    // are.
    for (auto* list : {&row.body, &row.lid}) {
        for (PartName& part : *list) {
            if (std::string(part.model) == bodyPart || std::string(part.model) == lidPart) {
                part.material = material;
            }
        }
    }
    return row;
}

std::vector<RowNames> rowNames()
{
    const RowNames plain{{{"Chest1_0", 5}}, {{"Chest1_1", 5}}};
    const RowNames ten{{{"Chest10_3", 8}, {"Chest10_4", 23}, {"Chest10_5", 6}},
                       {{"Chest10_0", 8}, {"Chest10_1", 23}, {"Chest10_2", 6}}};
    const RowNames sixteen{{{"Chest16_4", 6}, {"Chest16_5", 22}, {"Chest16_6", 19}, {"Chest16_7", 7}},
                           {{"Chest16_0", 6}, {"Chest16_1", 22}, {"Chest16_2", 25}, {"Chest16_3", 7}}};
    // The position in this list is the chest type, and build() reads entries 0 to 18, so an entry
    // added or dropped in the middle shifts the types after it. Part order counts too: the label
    // is looked up as lid part 2 of row 14, here Chest14_2.
    return {
        plain,
        plain,
        {{{"Chest2_0", 6}, {"Chest2_4", 11}, {"Chest2_5", 7}},
         {{"Chest2_1", 6}, {"Chest2_2", 7}, {"Chest2_3", 11}, {"Chest2_6", 20}}},
        {{{"Chest3_0", 8}}, {{"Chest3_1", 8}}},
        {{{"Chest4_0", 11}, {"Chest4_2", 16}}, {{"Chest4_1", 11}}},
        {{{"Chest5_0", 20}, {"Chest5_3", 7}, {"Chest5_4", 19}}, {{"Chest5_1", 7}, {"Chest5_2", 19}}},
        {{{"Chest6_0", 14}, {"Chest6_3", 15}}, {{"Chest6_1", 14}, {"Chest6_2", 15}}},
        {{{"Chest7_0", 19}, {"Chest7_3", 20}}, {{"Chest7_1", 16}, {"Chest7_2", 20}, {"Chest7_4", 11}}},
        {{{"Chest8_0", 17}}, {{"Chest8_1", 17}}},
        {{{"Chest9_2", 6}, {"Chest9_3", 22}, {"Chest9_4", 8}, {"Chest9_5", 19}}, {{"Chest9_0", 6}, {"Chest9_1", 22}}},
        ten,
        tinted(ten, "Chest10_5", "Chest10_2", 24),
        tinted(ten, "Chest10_5", "Chest10_2", 14),
        tinted(ten, "Chest10_5", "Chest10_2", 25),
        {{{"Chest14_4", 6}, {"Chest14_5", 19}, {"Chest14_6", 7}},
         {{"Chest14_0", 7}, {"Chest14_1", 19}, {"Chest14_2", 6}, {"Chest14_3", 22}}},
        {{{"Chest15_4", 14}, {"Chest15_5", 22}, {"Chest15_6", 15}},
         {{"Chest15_0", 14}, {"Chest15_1", 22}, {"Chest15_2", 7}, {"Chest15_3", 16}}},
        sixteen,
        tinted(sixteen, "Chest16_4", "Chest16_0", 16),
        tinted(sixteen, "Chest16_4", "Chest16_0", 14),
    };
}

struct Table {
    ChestModels::Row rows[ChestModels::RowCount];
    std::vector<ChestModels::Part> pool;
    bool built = false;
    f::TextureOffscreen* label = nullptr;
    // The platform that made the label: a target of one torn down since is
    // forgotten, never touched.
    const f::GfxPlatform* labelPlatform = nullptr;
    bool labelDirty = false;
    std::string labelText;
};

Table& table()
{
    static Table t;
    return t;
}

ChestModels::Part makePart(const PartName& name)
{
    ChestModels::Part part;
    part.resource = Resources::findByName(name.model);
    part.material = name.material;
    part.model = Resources::get(part.resource);
    Resources::load(part.resource);
    // A negative material asks for no texture: the pool's halo passes -1 and keeps a null one.
    part.materialTexture = name.material >= 0 ? UnitResources::material(name.material) : nullptr;
    return part;
}

}  // namespace

void ChestModels::build()
{
    Table& t = table();
    const std::vector<RowNames> names = rowNames();
    for (int32_t i = 0; i < RowCount; ++i) {
        Row& row = t.rows[i];
        // A rebuild replaces the parts, so pointers to them and matrices set in them do not
        // survive it; the Row itself stays at the same address.
        row = Row();
        row.body.reserve(names[static_cast<size_t>(i)].body.size());
        row.lid.reserve(names[static_cast<size_t>(i)].lid.size());
        for (const PartName& name : names[static_cast<size_t>(i)].body) {
            row.body.push_back(makePart(name));
        }
        for (const PartName& name : names[static_cast<size_t>(i)].lid) {
            row.lid.push_back(makePart(name));
        }
    }
    t.pool.clear();
    t.pool.reserve(2);
    t.pool.push_back(makePart({"Chest_pool", 18}));
    t.pool.push_back(makePart({"Chest_pool_halo", -1}));
    t.built = true;
    // A target of a platform that is gone: its GL names went with the
    // context, the object is ours to free.
    if (t.label != nullptr && t.labelPlatform != f::GfxPlatform::current()) {
        delete t.label;
        t.label = nullptr;
    }
    // A target of the current platform is kept. With no platform yet, the label stays null and the
    // label methods below skip their work until a later build makes one.
    if (t.label == nullptr) {
        if (f::GfxPlatform* platform = f::GfxPlatform::current()) {
            t.labelPlatform = platform;
            t.label = platform->createTextureOffscreen();
            if (t.label != nullptr) {
                t.label->init(LabelSize, LabelSize, 0);
            }
        }
    }
}

void ChestModels::release(bool full)
{
    Table& t = table();
    t.pool.clear();
    t.pool.shrink_to_fit();
    for (Row& row : t.rows) {
        row = Row();
    }
    t.built = false;
    if (full && t.label != nullptr) {
        // destroy() runs only while the platform that made the target is current; otherwise the
        // object alone is deleted, as in build().
        if (t.labelPlatform == f::GfxPlatform::current()) {
            t.label->destroy();
        }
        delete t.label;
        t.label = nullptr;
    }
}

bool ChestModels::built() { return table().built; }

ChestModels::Row* ChestModels::row(int32_t index)
{
    Table& t = table();
    // A release leaves the 19 rows in place but empty, so built has to be tested as well as the
    // range.
    return t.built && index >= 0 && index < RowCount ? &t.rows[index] : nullptr;
}

std::vector<ChestModels::Part>& ChestModels::pool() { return table().pool; }

f::TextureOffscreen* ChestModels::labelTarget() { return table().label; }

void ChestModels::bindLabel()
{
    if (f::TextureOffscreen* label = table().label) {
        label->bindAsTexture(0);
    }
}

void ChestModels::setLabelText(const std::string& text)
{
    table().labelText = text;
    // Marked even when the text is unchanged; several calls before a refresh still cost one
    // redraw.
    table().labelDirty = true;
}

const std::string& ChestModels::labelText() { return table().labelText; }

bool ChestModels::labelDirty() { return table().labelDirty; }

void ChestModels::refreshLabel()
{
    Table& t = table();
    if (t.label == nullptr) {
        return;
    }
    // A target that lost its pixels gets the stored text again, so callers need not set it twice.
    if (t.labelDirty || (t.label->flags & f::TextureOffscreen::kRendered) == 0) {
        t.labelDirty = false;
        renderLabel(t.labelText.c_str(), 0.7f);
    }
}

void ChestModels::renderLabel(const char* text, float scale)
{
    f::TextureOffscreen* label = table().label;
    if (label == nullptr) {
        return;
    }
    const float clear[4] = {0.5f, 0.3f, 0.1f, 0.0f};
    label->beginRender({LabelSize, LabelSize}, clear);
    f::ShaderTable::use(13);
    // The 2D matrix is shared, so it is saved before the label sets one spanning 0 to 128 on both
    // axes.
    const f::Matrix4 saved = f::Draw2D::matrix();
    const float size = static_cast<float>(LabelSize);
    f::Draw2D::setMatrix(f::orthographicMatrix(0.0f, size, size, 0.0f, 0.0f, 256.0f));
    f::GfxStateImpl& state = renderState();
    state.setBlendMode(1);
    state.setCullMode(0);
    state.setDepthTest(0, false);
    f::BitmapFont& font = f::mainFont();
    if (font.isLoaded() && text != nullptr) {
        // Offsets the text from the middle by a little over half its scaled line height: a line
        // height of 40 at scale 0.7 gives y = 64 - 0.55 * 0.7 * 40 = 48.6.
        const float y = size * 0.5f - 0.55f * scale * static_cast<float>(font.header.lineHeight);
        font.drawTextCentered(text, f::Vector3{size * 0.5f, y, 0.0f}, scale, scale, f::Color{0.0f, 0.0f, 0.0f, 1.0f});
    }
    f::ShaderTable::release();
    label->endRender();
    // Of the state changed above, this method itself puts back the matrix but not the blend, cull
    // and depth settings, so code drawing next must not count on its earlier ones.
    f::Draw2D::setMatrix(saved);
}

int32_t ChestModels::labelResource()
{
    Table& t = table();
    if (!t.built || t.rows[LabelRow].lid.size() <= static_cast<size_t>(LabelLidPart)) {
        return -1;
    }
    return t.rows[LabelRow].lid[static_cast<size_t>(LabelLidPart)].resource;
}

}  // namespace kv
