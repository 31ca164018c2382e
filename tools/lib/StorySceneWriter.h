#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/ModelWriter.h"

namespace kv {

// The story scroll scene's sample content: the seal that closes a rolled
// scroll (a cord around the roll, a lobed wax disc on its front and a raised
// emblem per rarity on the wax), the table it lies on, and their textures.
// Scroll space: the roll's axis is y through the origin, radius 0.8, its
// front (towards the camera) at z 0.8.
namespace storyscene {

constexpr int32_t EmblemCount = 4;
// Palette cells of the seal texture (one colour a cell, left to right).
constexpr int32_t CellWax = 0;
constexpr int32_t CellCord = 1;
constexpr int32_t CellEmblem = 2;  // + rarity (0..3)
constexpr int32_t CellCount = 8;
constexpr int32_t PaletteWidth = 16 * CellCount;
constexpr int32_t PaletteHeight = 16;
constexpr int32_t TableSide = 128;

// The cord around the roll (a tube ring at y 0).
ModelWriter::Mesh cordMesh();
// The wax disc: a lobed prism with a domed top, its back sunk into the roll.
ModelWriter::Mesh waxMesh();
// The emblem on the wax: rarity 0 a dot, 1 a four-pointed, 2 a five-pointed,
// 3 an eight-pointed star, each in its rarity's colour.
ModelWriter::Mesh emblemMesh(int32_t rarity);
// The table: one textured quad under the whole view, its planks repeated.
ModelWriter::Mesh tableMesh();
// The seal break's particle: a unit quad over the whole particle texture.
ModelWriter::Mesh chipMesh();

// RGBA pixels: the seal's palette strip and the table's planks (seamless).
std::vector<uint8_t> paintPalette();
std::vector<uint8_t> paintTable();

// A model file holding one drawn mesh.
std::vector<uint8_t> modelFile(const std::string& name, const ModelWriter::Mesh& mesh);

struct OutputFile {
    std::string name;  // file name in the output folder
    std::vector<uint8_t> bytes;
};
// Every file: "Story_Seal_00.res" (cord), "Story_Seal_01.res" (wax),
// "Story_Seal_02.res" .. "Story_Seal_05.res" (emblems), "Story_Back.res",
// "seal_chip.res" and the image resources "scroll.png" and "table.png". Empty with error set
// when a part cannot be written.
std::vector<OutputFile> buildAll(std::string& error);

}  // namespace storyscene
}  // namespace kv
