#pragma once

#include <cstdint>
#include <string>

#include "engine/gfx/GridDefs.h"
#include "foundation/resources/AtlasFrames.h"

namespace Json {
class Value;
}

namespace f {

class Texture;
class BitmapFont;

namespace Ui {

constexpr int32_t DEF_NAME_CAPACITY = 16;

struct AtlasDef {
    char name[DEF_NAME_CAPACITY] = {};
    Texture* texture = nullptr;
    AtlasFrames frames;
};

// The grids: the drawing's grid body under a name and the atlas texture.
struct Grid9Def : Grid9Body {
    char name[DEF_NAME_CAPACITY] = {};
    Texture* texture = nullptr;
};

struct Grid3Def : Grid3Body {
    char name[DEF_NAME_CAPACITY] = {};
    Texture* texture = nullptr;
};

struct TextDef {
    char name[DEF_NAME_CAPACITY] = {};
    BitmapFont* font = nullptr;
    float scale[2] = {0, 0};
    int32_t alignment = 0;  // 0 centred, 1 left, 2 right
    float colour[4] = {1, 1, 1, 1};
};

struct ColorDef {
    char name[DEF_NAME_CAPACITY] = {};
    float r = 1, g = 1, b = 1, a = 1;
};

// Where atlases get their textures (the texture cache once graphics run;
// none before, which leaves atlases without a texture).
using DefsTextureLoader = Texture* (*)(const char* path, int32_t packSlot);
void setDefsTextureLoader(DefsTextureLoader loader);

// 1 for the standard texture sets, 0.5 for the high-resolution set (2).
float displayScaleForTextureSet(int32_t textureSet);
void setDefsTextureSet(int32_t textureSet);
float defsDisplayScale();

// The five tables. initDefs empties them; freeDefs releases them.
void initDefs();
void freeDefs();

// Appends the entries of a definitions file of pack slot 0 (or, failing
// that, the bundle). False when the file is missing or does not parse
// (tables unchanged). Grids whose atlas has no frames are skipped; each skip
// is reported to the error record and counted in skipped.
bool loadDefs(const char* path, BitmapFont* font, int32_t* skipped = nullptr);
// The same over an already parsed document.
bool readDefs(const Json::Value& root, BitmapFont* font, int32_t* skipped = nullptr);

// Index of the new atlas; its frames come from frameListPath (pack slot 0);
// a list that cannot be read leaves it without frames.
int32_t addAtlas(const char* name, Texture* texture, const char* frameListPath);
// frame null: the grid is refused (false).
bool addGrid9(const char* name, Texture* texture, const AtlasFrames::Frame* frame, uint8_t flags, float left,
              float right, float top, float bottom, float displayScale);
bool addGrid3(const char* name, Texture* texture, const AtlasFrames::Frame* frame, uint8_t orientation, float left,
              float right, float displayScale);
void addTextDef(const char* name, BitmapFont* font, float scale, const float colour[4], int32_t alignment);
void addColor(const char* name, const float rgba[4]);

// First entry of exactly that (stored, at most 15-byte) name, or null.
AtlasDef* findAtlas(const char* name);
Grid9Def* findGrid9(const char* name);
Grid3Def* findGrid3(const char* name);
TextDef* findTextDef(const char* name);
ColorDef* findColor(const char* name);
// Entry i of the colour table, or null.
ColorDef* colorAt(int32_t index);

int32_t atlasCount();
int32_t grid9Count();
int32_t grid3Count();
int32_t textDefCount();
int32_t colorCount();

// AARRGGBB hex (at most 8 digits); a value reading 0 is opaque white.
ColorDef parseColorValue(const char* name, const std::string& value);

}  // namespace Ui
}  // namespace f
