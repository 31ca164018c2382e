#pragma once

#include <cstdint>

namespace kv {

// Our sound bank file, little-endian throughout (kv_audiotool writes it,
// AudioBankData reads it):
//   header (40 bytes): magic "KVSB", version (u16), header size (u16),
//     event count, layer count, sample count, strings offset, strings length,
//     data offset, data length, reserved (u32 each)
//   event table right after the header, 16 bytes an event:
//     path offset and length (into the strings), first layer, layer count
//     (u16), flags (u16, bit 0: loops until stopped)
//   layer table after the events, 92 bytes a layer:
//     sample index, gain (f32), pitch (f32), parameter name offset and length
//     (into the strings; length 0: follows no parameter), gain curve point
//     count then 4 points {x, y} (f32), pitch curve point count then 4 points
//   sample table after the layers, 16 bytes a sample:
//     encoding (0: 16-bit PCM WAV file, 1: Ogg Vorbis file), data offset and
//     length (into the data block), reserved
// A curve with no points leaves the layer's gain or pitch as it stands;
// otherwise the parameter's value picks a factor along the points (x rising,
// clamped at both ends) that multiplies it.
namespace bankformat {

constexpr uint8_t MAGIC[4] = {'K', 'V', 'S', 'B'};
constexpr uint16_t VERSION = 1;
constexpr uint32_t HEADER_SIZE = 40;
constexpr uint32_t EVENT_SIZE = 16;
constexpr uint32_t LAYER_SIZE = 92;
constexpr uint32_t SAMPLE_SIZE = 16;
constexpr uint32_t CURVE_POINTS = 4;

constexpr uint32_t MAX_EVENTS = 4096;
constexpr uint32_t MAX_LAYERS = 16384;
constexpr uint32_t MAX_SAMPLES = 4096;
constexpr uint32_t MAX_EVENT_LAYERS = 8;
constexpr uint32_t MAX_EVENT_PARAMETERS = 4;
constexpr uint32_t MAX_NAME_LENGTH = 1024;

constexpr uint16_t EVENT_LOOP = 1;

enum Encoding : uint32_t { EncodingWav = 0, EncodingOgg = 1 };

} // namespace bankformat

} // namespace kv
