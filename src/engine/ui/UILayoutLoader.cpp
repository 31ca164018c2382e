/*
 * Turns a JSON layout into a tree of UINodes and hands it to a parent once the whole of it has
 * been read. loadFile fetches the text, loadText parses it and loadJson walks it, so a caller can
 * enter at any of the three. Finished elements hang under a temporary holder node; when a value is
 * refused, the holder's destructor deletes what was built and the parent stays as it was. Within
 * an element the type and its properties come first, then the children.
 */
#include "engine/ui/UILayoutLoader.h"

#include <json/json.h>

#include <exception>
#include <memory>

#include "engine/ui/UIDefs.h"
#include "engine/ui/UIDrawAudit.h"
#include "engine/ui/UIFiles.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/AppError.h"

namespace f {

namespace {

// Holds the choice of the latest load and isn't reset when it ends, so translating() still answers
// for that load afterwards.
bool g_uiLayoutTranslate = false;

// word is compared with the start of a member name. type is the id that UINode::create and the
// casts in readProperties also use, so the three must agree.
struct UiLayoutKeyword {
    const char* word;
    int32_t type;
};

// Tested in this order, as prefixes: longer words before their prefixes.
constexpr UiLayoutKeyword kUiLayoutKeywords[] = {
    {"Node", 0},     {"Sprite", 6},   {"9Grid", 3},    {"3Grid", 2},     {"Progress", 13},
    {"TextDynamic", 11}, {"TextArea", 12}, {"Text", 1}, {"List", 5},     {"Slider", 4},
    {"CheckBox", 7}, {"ScrollBar", 8}, {"Filler", 9},  {"Scrolling", 10},
};

bool uiStartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Reads one file's elements under a holder; any fault stops the reading.
class UiLayoutReader {
public:
    explicit UiLayoutReader(bool translate) : m_translate(translate) {}

    // Appends the elements of one array to parent in array order, which becomes the drawing order.
    // depth is 1 for an array in the top object and grows by one per level, so an array at depth
    // 65 is refused even when empty. On false, parent may already hold the elements before the bad
    // one.
    bool readNodes(UINode* parent, const Json::Value& array, int32_t depth)
    {
        if (!array.isArray()) {
            return fail("\"childs\" is not an array");
        }
        if (depth > UILayoutLoader::MAX_DEPTH) {
            return fail("nesting deeper than 64");
        }
        for (const Json::Value& element : array) {
            if (!readElement(parent, element, depth)) {
                return false;
            }
        }
        return true;
    }

    const std::string& error() const { return m_error; }

private:
    // Keeps the first reason, the one found at the bad value, and returns false so that a caller
    // can write return fail(...).
    bool fail(const std::string& why)
    {
        if (m_error.empty()) {
            m_error = why;
        }
        return false;
    }

    // Builds one node with its subtree. JsonCpp walks object members in sorted key order, and the
    // digits and capitals that start the type words sort before the c of "childs", so the node
    // exists when its children arrive. For the same reason "childs10" is read before "childs2".
    // Members that are neither a type nor "childs..." are skipped.
    bool readElement(UINode* parent, const Json::Value& element, int32_t depth)
    {
        if (!element.isObject()) {
            return fail("a node element is not an object");
        }
        // Owns the half-built node: an early return or an exception deletes it together with the
        // children already attached to it.
        std::unique_ptr<UINode> node;
        for (auto it = element.begin(); it != element.end(); ++it) {
            const std::string key = it.name();
            const int32_t type = UILayoutLoader::typeOfKeyword(key);
            if (type >= 0) {
                if (node) {
                    return fail("an element with two type members (\"" + key + "\")");
                }
                // The count runs over the whole load, nested arrays included; the 20001st node is
                // the first one refused.
                if (++m_count > UILayoutLoader::MAX_NODES) {
                    return fail("more than 20000 nodes");
                }
                // create knows every type in kUiLayoutKeywords, so the result needs no null test.
                // The node has no parent while its properties are read.
                node.reset(UINode::create(type));
                if (!readProperties(node.get(), type, *it)) {
                    return false;
                }
            } else if (uiStartsWith(key, "childs")) {
                if (!node) {
                    return fail("\"childs\" in an element without a type");
                }
                if (!readNodes(node.get(), *it, depth + 1)) {
                    return false;
                }
            }
        }
        if (!node) {
            return fail("a node element without a type");
        }
        parent->addChild(node.release());
        return true;
    }

    bool readNumber(const Json::Value& v, const char* what, float& out)
    {
        if (!v.isNumeric()) {
            return fail(std::string("\"") + what + "\" is not a number");
        }
        out = v.asFloat();
        return true;
    }

    // {"x", "y"}: skipped when x is absent.
    bool readPair(const Json::Value& props, const char* key, float& a, float& b)
    {
        if (!props.isMember(key)) {
            return true;
        }
        const Json::Value& v = props[key];
        if (!v.isObject()) {
            return fail(std::string("\"") + key + "\" is not an object");
        }
        // A lone "y" is ignored, while a lone "x" is used: {"x": 5} sets a to 5 and leaves b at
        // the value the caller gave it.
        if (!v.isMember("x")) {
            return true;
        }
        return readNumber(v["x"], key, a) && (!v.isMember("y") || readNumber(v["y"], key, b));
    }

    // Unlike the number readers it clears out first, so an absent key gives an empty string and
    // nothing left over from an earlier read.
    bool readString(const Json::Value& props, const char* key, std::string& out)
    {
        out.clear();
        if (!props.isMember(key)) {
            return true;
        }
        if (!props[key].isString()) {
            return fail(std::string("\"") + key + "\" is not a string");
        }
        out = props[key].asString();
        return true;
    }

    bool readUnsigned(const Json::Value& props, const char* key, uint32_t& out)
    {
        if (!props.isMember(key)) {
            return true;
        }
        const Json::Value& v = props[key];
        if (!v.isUInt()) {
            return fail(std::string("\"") + key + "\" is not an unsigned integer");
        }
        out = v.asUInt();
        return true;
    }

    bool readFloatKey(const Json::Value& props, const char* key, float& out)
    {
        return !props.isMember(key) || readNumber(props[key], key, out);
    }

    // Fills the fields that the node types share. Position, size, anchor and colour keep the
    // values of a fresh node when their key is absent; rotation, flags and name hash are set to 0
    // first.
    bool readCommon(UINode* node, const Json::Value& props)
    {
        if (!readPair(props, "align", node->anchorX, node->anchorY)) {
            return false;
        }
        if (props.isMember("col")) {
            const Json::Value& col = props["col"];
            if (!col.isObject()) {
                return fail("\"col\" is not an object");
            }
            std::string def;
            if (!readString(col, "def", def)) {
                return false;
            }
            // A colour name wins over components in the same object. A name that findColor doesn't
            // know leaves the fresh node's colour and isn't an error.
            if (!def.empty()) {
                if (const Ui::ColorDef* c = Ui::findColor(def.c_str())) {
                    node->r = c->r;
                    node->g = c->g;
                    node->b = c->b;
                    node->a = c->a;
                }
            } else if (col.isMember("x")) {
                if (!readNumber(col["x"], "col", node->r) || !readFloatKey(col, "y", node->g) ||
                    !readFloatKey(col, "z", node->b) || !readFloatKey(col, "w", node->a)) {
                    return false;
                }
            }
        }
        if (!readPair(props, "pos", node->x, node->y) || !readPair(props, "size", node->w, node->h)) {
            return false;
        }
        node->rotation = 0;
        if (!readFloatKey(props, "rot", node->rotation)) {
            return false;
        }
        // readUnsigned overwrites flags with "mask", so the bit from "over" and, later in
        // readProperties, DragCancels are or-ed in after it; set earlier, they would be lost.
        node->flags = 0;
        if (!readUnsigned(props, "mask", node->flags)) {
            return false;
        }
        if (props.isMember("over")) {
            if (!props["over"].isBool()) {
                return fail("\"over\" is not true or false");
            }
            if (props["over"].asBool()) {
                node->flags |= Ui::kLaidOverFlag;
            }
        }
        node->nameHash = 0;
        // On a const Value a missing member reads as null, which isn't a string, so the node stays
        // unnamed with hash 0. A name of another kind is passed over in the same way.
        const Json::Value& name = props["name"];
        if (name.isString()) {
            node->setName(name.asCString());
        }
        return true;
    }

    // The casts below depend on node having been made by create(type) with this very type. A name
    // that the atlas or colour lookup doesn't find isn't an error: the node is kept and the load
    // goes on. A value of the wrong kind is what returns false.
    bool readProperties(UINode* node, int32_t type, const Json::Value& props)
    {
        if (!props.isObject()) {
            return fail(std::string("the properties of a \"") + node->getTypeName() + "\" are not an object");
        }
        if (!readCommon(node, props)) {
            return false;
        }
        if (type == 0 || type == 6 || type == 3 || type == 2) {
            node->flags |= UINode::DragCancels;
        }
        std::string atlasName;
        std::string text;
        std::string def;
        std::string colorSec;
        uint32_t frameA = 0;
        uint32_t frameB = 0;
        switch (type) {
        case 6: {
            if (!readString(props, "atlas", atlasName) || !readUnsigned(props, "frame", frameA)) {
                return false;
            }
            if (Ui::AtlasDef* atlas = Ui::findAtlas(atlasName.c_str())) {
                static_cast<UINodeItemSprite*>(node)->setAtlas(atlas, frameA);
            }
            return true;
        }
        case 3: {
            if (!readString(props, "grid", def)) {
                return false;
            }
            static_cast<UINodeItem9Grid*>(node)->grid = Ui::findGrid9(def.c_str());
            return true;
        }
        case 2: {
            if (!readString(props, "grid", def)) {
                return false;
            }
            static_cast<UINodeItem3Grid*>(node)->grid = Ui::findGrid3(def.c_str());
            return true;
        }
        case 13: {
            std::string back;
            if (!readString(props, "gridBar", def) || !readString(props, "gridBack", back)) {
                return false;
            }
            auto* bar = static_cast<UINodeItemProgressBar*>(node);
            bar->gridBar = Ui::findGrid3(def.c_str());
            bar->gridBack = Ui::findGrid3(back.c_str());
            return true;
        }
        case 11: {
            float size = 0;
            // The alignment makes a detour through a float; whole numbers up to 16777216 come back
            // unchanged. Unlike the text of types 1 and 12, this one isn't sent through getText
            // here.
            float alignValue = 0;
            if (!readString(props, "text", text) || !readFloatKey(props, "pointSize", size)) {
                return false;
            }
            if (props.isMember("textAlign")) {
                if (!props["textAlign"].isInt()) {
                    return fail("\"textAlign\" is not an integer");
                }
                alignValue = static_cast<float>(props["textAlign"].asInt());
            }
            static_cast<UINodeItemTextDynamic*>(node)->setText(text, nullptr, static_cast<int32_t>(alignValue), size);
            return true;
        }
        case 12:
        case 1: {
            if (!readString(props, "text", text) || !readString(props, "def", def) ||
                !readString(props, "colorSec", colorSec)) {
                return false;
            }
            Ui::TextDef* textDef = Ui::findTextDef(def.c_str());
            Ui::ColorDef* outline = Ui::findColor(colorSec.c_str());
            // The layout's text serves as the lookup key. An empty text is left alone, so a label
            // that code fills in later causes no lookup.
            if (m_translate && !text.empty()) {
                text = kv::Localization::getText(text.c_str());
            }
            if (type == 1) {
                static_cast<UINodeItemText*>(node)->setup(textDef, outline, text);
            } else {
                static_cast<UINodeItemTextArea*>(node)->setup(textDef, outline, text);
            }
            return true;
        }
        case 4: {
            float minimum = 0;
            float maximum = 1;
            float value = 0.5f;
            float snap = 0.1f;
            if (!readString(props, "atlas", atlasName) || !readUnsigned(props, "frameBg", frameA) ||
                !readUnsigned(props, "frameHandle", frameB) || !readString(props, "def", def) ||
                !readFloatKey(props, "min", minimum) || !readFloatKey(props, "max", maximum) ||
                !readFloatKey(props, "default", value) || !readFloatKey(props, "snap", snap)) {
                return false;
            }
            if (Ui::AtlasDef* atlas = Ui::findAtlas(atlasName.c_str())) {
                auto* slider = static_cast<UINodeItemSlider*>(node);
                slider->setup(atlas, frameA, frameB, Ui::findTextDef(def.c_str()), minimum, maximum, snap);
                slider->setValue(value);
            }
            return true;
        }
        case 7: {
            if (!readString(props, "atlas", atlasName) || !readUnsigned(props, "frameBg", frameA) ||
                !readUnsigned(props, "frameHandle", frameB) || !readString(props, "def", def)) {
                return false;
            }
            if (Ui::AtlasDef* atlas = Ui::findAtlas(atlasName.c_str())) {
                static_cast<UINodeItemCheckBox*>(node)->setup(atlas, frameA, frameB, Ui::findTextDef(def.c_str()));
            }
            return true;
        }
        case 8: {
            if (!readString(props, "atlas", atlasName) || !readUnsigned(props, "frameHandle", frameA)) {
                return false;
            }
            if (Ui::AtlasDef* atlas = Ui::findAtlas(atlasName.c_str())) {
                static_cast<UINodeItemScrollBar*>(node)->setup(atlas, frameA);
            }
            return true;
        }
        default: return true;
        }
    }

    bool m_translate;
    int32_t m_count = 0;
    std::string m_error;
};

// Reports one failure in two forms: the error record gets the text with the "UI layout: " prefix,
// the caller gets the bare reason. The false it returns is meant to be passed straight on.
bool uiLayoutRefuse(const std::string& why, std::string* error)
{
    const std::string text = "UI layout: " + why;
    AppError::instance().addMessage(AppError::KindError, text.c_str());
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

}  // namespace

// The first match in table order wins: "TextArea2" is tested against TextDynamic, then TextArea,
// and gives 12; with Text listed earlier it would give 1.
int32_t UILayoutLoader::typeOfKeyword(const std::string& member)
{
    for (const UiLayoutKeyword& k : kUiLayoutKeywords) {
        if (uiStartsWith(member, k.word)) {
            return k.type;
        }
    }
    return -1;
}

bool UILayoutLoader::translating() { return g_uiLayoutTranslate; }

bool UILayoutLoader::loadFile(const char* path, UINode* parent, bool translate, std::string* error)
{
    g_uiLayoutTranslate = translate;
    std::string text;
    std::string why;
    if (!readUiFile(path, text, why)) {
        return uiLayoutRefuse(std::string(path != nullptr ? path : "") + ": " + why, error);
    }
    if (!loadText(text, parent, translate, &why)) {
        // loadText reported the reason already; name the file for the caller.
        if (error != nullptr) {
            *error = std::string(path) + ": " + why;
        }
        return false;
    }
    return true;
}

bool UILayoutLoader::loadText(const std::string& text, UINode* parent, bool translate, std::string* error)
{
    Json::Value root;
    std::string why;
    if (!parseUiJson(text, root, why)) {
        return uiLayoutRefuse("does not parse: " + why, error);
    }
    return loadJson(root, parent, translate, error);
}

bool UILayoutLoader::loadJson(const Json::Value& root, UINode* parent, bool translate, std::string* error)
{
    g_uiLayoutTranslate = translate;
    if (parent == nullptr) {
        return uiLayoutRefuse("no parent node", error);
    }
    if (!root.isObject()) {
        return uiLayoutRefuse("the top level is not an object", error);
    }
    UiLayoutReader reader(translate);
    // Lives outside the try block, so its children are deleted on a refusal and on an exception
    // alike.
    UINode holder;
    try {
        for (auto it = root.begin(); it != root.end(); ++it) {
            if (uiStartsWith(it.name(), "childs") && !reader.readNodes(&holder, *it, 1)) {
                return uiLayoutRefuse(reader.error(), error);  // holder deletes what was read
            }
        }
    } catch (const std::exception& e) {
        return uiLayoutRefuse(std::string("cannot be read: ") + e.what(), error);
    }
    // A copy is needed: addChild takes the node out of holder's own list, which would upset a loop
    // running over that list. Once the loop ends, holder is empty and its destructor deletes no
    // node. The new nodes follow those that parent already had.
    const std::vector<UINode*> read = holder.getChildren();
    for (UINode* node : read) {
        parent->addChild(node);
    }
    return true;
}

}  // namespace f
