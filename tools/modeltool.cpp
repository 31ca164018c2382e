// kv_modeltool IN.json OUT
// Writes a ".res" model file from JSON:
//   {"name": "tower_a",                      model name (IDNT)
//    "info": [0, 0, 0],                      three info words (optional)
//    "outlines": [                           collision outlines, list 0 (COLS)
//      {"points": [[x, y], ...], "kind": 0, "flags": [8 bytes], "value": 0},
//      {"circle": [x, y, radius]}],
//    "outlinesX": [...],                     list 1 (COLX), same form
//    "mesh": {"box": [x0, y0, z0, x1, y1, z1]},   drawn mesh (MESH): a box, or
//      {"parts": [{"box": [6] | "cylinder": [x, y, z, radius, height] |
//                  "capsule": [x, y, z, radius, height] | "sphere": [x, y, z, radius],
//                  "uv": [u, v], "colour": [r, g, b, a],
//                  "faceUv": [u0, v0, u1, v1] (boxes: the rectangle on every face)}]}:
//      lit low-poly primitives (12 / 32 / 64 / 48 triangles), or
//    {"positions": [[x, y, z], ...], "indices": [...], "uvs": [[u, v], ...],
//     "normals": [[x, y, z], ...]} (a mesh of its own vertices; uvs and
//      normals optional, one per position), or
//    "fill": {"positions": [[x, y, z], ...], "indices": [...]},   FILL
//    "collision": {...},                     COLM, same forms
//    "skin": {"parts": [... "bones": [lower, upper]],   skinned mesh (SKIN) and
//             "bend": [y0, y1], "joint": [x, y, z]}}     bone tree (BONE): each
//      vertex on its part's two bones (default 0 and 1, each 0..15), the
//      lower alone at or below y0, the upper alone at or above y1, blended
//      between; bones 0.. up to the highest named, chained, bone 1 at joint;
//      or "tree": [{"parent": p, "joint": [x, y, z]}, ...] lists each bone
//      (the root first, without parent) under a lower parent at its pivot
#include "tools/lib/ModelWriter.h"
#include "tools/lib/ToolFiles.h"

#include <json/json.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kv_modeltool IN.json OUT\n");
        return 2;
    }
    Json::Value root;
    if (!kv::readToolJson("kv_modeltool", argv[1], root)) {
        return 1;
    }
    std::vector<uint8_t> bytes;
    std::string errors;
    if (!kv::ModelWriter::fromJson(root, bytes, errors)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], errors.c_str());
        return 1;
    }
    if (!kv::writeToolOutput("kv_modeltool", argv[2], bytes)) {
        return 1;
    }
    return 0;
}
