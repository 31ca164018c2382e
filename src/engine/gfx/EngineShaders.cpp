/*
 * Holds the GLSL sources of the engine's shader slots and the table that ties each slot to its
 * attributes, uniforms and source pair. engineShaderDesc looks up a slot's record and
 * createEngineShader makes the object for a slot; an EngineShader works from its record in desc_,
 * binding attributes to fixed locations and fetching uniforms under shared ids. The sources are
 * string literals joined from macros at compile time, and many slots share a stage. A pair links
 * only if the vertex stage declares each varying the fragment stage reads, with the same type, and
 * a row must spell uniform names as its sources do.
 */
#include "engine/gfx/EngineShaders.h"

#include "engine/gfx/GlApi.h"

namespace f {

// Pairs each shared id with the name this shader's source uses for it. Entries without a name are
// skipped, so a row may list fewer uniforms than the record has room for.
void EngineShader::fetchUniforms() {
    for (const EngineShaderDesc::Uniform& uniform : desc_.uniforms)
        if (uniform.name) fetchUniform(uniform.id, uniform.name);
}

// Fixed locations let one vertex layout serve different shaders. OpenGL applies a location bound
// by name at the next link, so this has to run before the program is linked.
void EngineShader::bindAttributes() {
    // The index is the attribute location, so the order has to agree with the kAttrib constants
    // from which the table's bits are built. Location 2 has no name, and its bit would be passed
    // over.
    static const char* const kNames[6] = {"a_position", "a_texCoord", nullptr, "a_normal", "a_weights", "a_color"};
    // A mask of 11, binary 1011, binds locations 0, 1 and 3.
    for (uint32_t location = 0; location < 6; ++location)
        if ((desc_.attributes & (1u << location)) && kNames[location]) bindAttribute(location, kNames[location]);
}

namespace {

// Attribute bits by location.
constexpr uint32_t P = 1u << kAttribPosition;
constexpr uint32_t T = 1u << kAttribTexCoord;
constexpr uint32_t N = 1u << kAttribNormal;
constexpr uint32_t W = 1u << kAttribWeights;
constexpr uint32_t C = 1u << kAttribColor;

// Shared pieces of the sources.
#define KV_FS_HEAD "precision mediump float;\n"
// Where the vertex data has fewer than four components OpenGL fills z with 0 and w with 1, so a
// vec4 position still picks up the matrix's translation.
#define KV_VS_MVP                                \
    "attribute highp vec4 a_position;\n"         \
    "uniform highp mat4 u_MTXmodelViewProj;\n"
// u_uv holds a UvRect: origin in xy, extent in zw. It lets one shared quad show a chosen part of a
// texture without new vertex data.
#define KV_VS_SPRITE_RECT                        \
    KV_VS_MVP                                    \
    "attribute mediump vec2 a_texCoord;\n"       \
    "uniform mediump vec4 u_uv;\n"               \
    "varying mediump vec2 v_uv;\n"
// With origin 0.25 and extent 0.5, texture coordinate 0 maps to 0.25 and 1 maps to 0.75.
#define KV_SPRITE_RECT_MAIN                                    \
    "void main() {\n"                                          \
    "  v_uv = a_texCoord * u_uv.zw + u_uv.xy;\n"               \
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"       \
    "}\n"
// For meshes whose own texture coordinates are final; no u_uv rectangle is involved.
#define KV_VS_TEXCOORD                           \
    KV_VS_MVP                                    \
    "attribute mediump vec2 a_texCoord;\n"       \
    "varying mediump vec2 v_uv;\n"
#define KV_TEXCOORD_MAIN                                       \
    "void main() {\n"                                          \
    "  v_uv = a_texCoord;\n"                                   \
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"       \
    "}\n"
// The weights add up to 1, so white stays 1 and a colour that is already grey keeps its value.
#define KV_LUMINANCE "const lowp vec3 kLuminance = vec3(0.2125, 0.7154, 0.0721);\n"
// Lit and sphere-mapped meshes: the normal through u_MTXmodelViewInv.
#define KV_VS_LIT                                \
    KV_VS_TEXCOORD                               \
    "attribute mediump vec4 a_normal;\n"         \
    "uniform mediump mat4 u_MTXmodelViewInv;\n"
// Two-bone skinning: weight, bone, weight, bone in a_weights.
#define KV_VS_SKIN                                                                                 \
    "attribute highp vec4 a_position;\n"                                                           \
    "attribute mediump vec4 a_normal;\n"                                                           \
    "attribute mediump vec4 a_weights;\n"                                                          \
    "uniform highp mat4 u_MTXmodelViewProj;\n"                                                     \
    "uniform mediump mat4 u_MTXmodelViewInv;\n"                                                    \
    "uniform highp mat4 u_bones[16];\n"                                                            \
    "vec3 skinnedNormal;\n"                                                                        \
    "vec4 skin() {\n"                                                                              \
    "  float w0 = a_weights.x; int i0 = int(a_weights.y);\n"                                       \
    "  float w1 = a_weights.z; int i1 = int(a_weights.w);\n"                                       \
    "  vec3 p = (w0 * (u_bones[i0] * a_position) + w1 * (u_bones[i1] * a_position)).xyz;\n"        \
    "  skinnedNormal = normalize(w0 * (mat3(u_bones[i0]) * a_normal.xyz)\n"                        \
    "                          + w1 * (mat3(u_bones[i1]) * a_normal.xyz));\n"                      \
    "  return u_MTXmodelViewProj * vec4(p, 1.0);\n"                                                \
    "}\n"

// ---- sources

const char kColorVs[] = KV_VS_MVP "void main() { gl_Position = u_MTXmodelViewProj * a_position; }\n";
// KV_FS_HEAD has to come before any float declaration without a precision of its own, as GLSL ES
// gives the fragment stage no default float precision.
const char kColorFs[] = KV_FS_HEAD "uniform lowp vec4 u_color;\nvoid main() { gl_FragColor = u_color; }\n";

// The tint is multiplied in per vertex, so the fragment stage needs the interpolated v_color and
// no uniform.
const char kColorVtxVs[] = KV_VS_MVP
    "attribute lowp vec4 a_color;\n"
    "uniform lowp vec4 u_color;\n"
    "varying lowp vec4 v_color;\n"
    "void main() { v_color = a_color * u_color; gl_Position = u_MTXmodelViewProj * a_position; }\n";
// Shared by slots 3, 8, 10 and 32. Their vertex stages put the finished colour, lit or tinted,
// into v_color, so a change here reaches all four.
const char kVaryingColorFs[] = KV_FS_HEAD "varying lowp vec4 v_color;\nvoid main() { gl_FragColor = v_color; }\n";

// Shared by slots 4, 23, 29, 30 and 34, which differ just in how the fragment stage uses the
// texel.
const char kTextureVs[] = KV_VS_TEXCOORD KV_TEXCOORD_MAIN;
// Also the fragment stage of slot 14, where v_uv comes from the sprite rectangle instead of the
// mesh.
const char kTextureFs[] = KV_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "varying mediump vec2 v_uv;\n"
    "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n";

const char kColorVtxTextureVs[] = KV_VS_TEXCOORD
    "attribute lowp vec4 a_color;\n"
    "varying lowp vec4 v_color;\n"
    "void main() { v_color = a_color; v_uv = a_texCoord; gl_Position = u_MTXmodelViewProj * a_position; }\n";
// Slots 17 and 18 reuse this stage: the sprite batches carry their colour per vertex, so they need
// no u_color.
const char kColorVtxTextureFs[] = KV_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "varying mediump vec2 v_uv;\n"
    "varying lowp vec4 v_color;\n"
    "void main() { gl_FragColor = v_color * texture2D(u_texture, v_uv); }\n";

// The vertex stages of slots 6 and 7 have already worked colour and light into v_light, alpha
// included.
const char kLightTextureFs[] = KV_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "varying mediump vec2 v_uv;\n"
    "varying lowp vec4 v_light;\n"
    "void main() { gl_FragColor = v_light * texture2D(u_texture, v_uv); }\n";

const char kTextureLightVs[] = KV_VS_LIT
    "uniform lowp vec4 u_color;\n"
    "uniform lowp vec4 u_VECcolorAmbient;\n"
    "uniform mediump vec4 u_VEClightDir;\n"
    "varying lowp vec4 v_light;\n"
    "void main() {\n"
    "  vec3 n = (u_MTXmodelViewInv * a_normal).xyz;\n"
    "  float diffuse = max(0.0, dot(n, u_VEClightDir.xyz));\n"
    "  v_light = vec4(diffuse * u_color.rgb + u_VECcolorAmbient.rgb, u_color.a);\n"
    "  v_uv = a_texCoord;\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "}\n";

// The vertex colour multiplies the whole sum, ambient included: diffuse 0.5, ambient 0.2 and a
// vertex channel of 0.5 give 0.35. Alpha is the vertex alpha.
const char kTextureLightColorVs[] = KV_VS_LIT
    "attribute lowp vec4 a_color;\n"
    "uniform lowp vec4 u_color;\n"
    "uniform lowp vec4 u_VECcolorAmbient;\n"
    "uniform mediump vec4 u_VEClightDir;\n"
    "varying lowp vec4 v_light;\n"
    "void main() {\n"
    "  vec3 n = (u_MTXmodelViewInv * a_normal).xyz;\n"
    "  float diffuse = max(0.0, dot(n, u_VEClightDir.xyz));\n"
    "  v_light = vec4(vec3(diffuse) + u_VECcolorAmbient.rgb, 1.0) * a_color;\n"
    "  v_uv = a_texCoord;\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "}\n";

// Unlike slot 7, the ambient is added after the vertex colour is multiplied in, so it is not
// tinted: diffuse 0.5, light colour 1, vertex channel 0.5 and ambient 0.2 give 0.45. The colour
// and light uniforms have their own spellings here, which row 8 of the table has to follow.
const char kColorVtxLightVs[] = KV_VS_MVP
    "attribute lowp vec4 a_color;\n"
    "attribute mediump vec4 a_normal;\n"
    "uniform mediump mat4 u_MTXmodelViewInv;\n"
    "uniform lowp vec4 u_VECcolorAmbient;\n"
    "uniform lowp vec4 u_VECcolor;\n"
    "uniform mediump vec4 u_VEClight;\n"
    "varying lowp vec4 v_color;\n"
    "void main() {\n"
    "  vec3 n = (u_MTXmodelViewInv * a_normal).xyz;\n"
    "  float diffuse = max(0.0, dot(n, u_VEClight.xyz));\n"
    "  vec4 v = vec4(diffuse * u_VECcolor.rgb, u_VECcolor.a) * a_color;\n"
    "  v.rgb += u_VECcolorAmbient.rgb;\n"
    "  v_color = v;\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "}\n";

// a_position.x is not a coordinate but an index into u_pos, so a fixed two-vertex mesh can draw
// any line by changing uniforms. It must be 0 or 1, as the array has two entries.
const char kLinesVs[] = KV_VS_MVP
    "uniform highp vec3 u_pos[2];\n"
    "void main() { gl_Position = u_MTXmodelViewProj * vec4(u_pos[int(a_position.x)], 1.0); }\n";
// The same indexing with three corners, so a_position.x must be 0, 1 or 2.
const char kTrianglesVs[] = KV_VS_MVP
    "uniform highp vec3 u_pos[3];\n"
    "void main() { gl_Position = u_MTXmodelViewProj * vec4(u_pos[int(a_position.x)], 1.0); }\n";

// Here positions and colours both come from the vertices, so lines of different colours can share
// one draw.
const char kLinesBatchVs[] = KV_VS_MVP
    "attribute lowp vec4 a_color;\n"
    "varying lowp vec4 v_color;\n"
    "void main() { v_color = a_color; gl_Position = u_MTXmodelViewProj * a_position; }\n";

// a_normal.x carries an edge value rather than a direction. It is interpolated over the primitive
// for the fade in the fragment stage.
const char kLinesAaVs[] = KV_VS_MVP
    "attribute mediump vec4 a_normal;\n"
    "varying mediump float v_edge;\n"
    "void main() { v_edge = a_normal.x; gl_Position = u_MTXmodelViewProj * vec4(a_position.xyz, 1.0); }\n";
// Alpha rises with v_edge and is full from 0.01 on: 0 is transparent, 0.005 gives half the alpha
// of u_color, and larger values are held at 1 by the min.
const char kLinesAaFs[] = KV_FS_HEAD
    "uniform lowp vec4 u_color;\n"
    "varying mediump float v_edge;\n"
    "void main() { gl_FragColor = vec4(u_color.rgb, u_color.a * min(v_edge * 100.0, 1.0)); }\n";

// Shared by slots 13 to 16, 19, 35 and 36. The fragment stages paired with it can count on v_uv
// being already inside the chosen rectangle.
const char kSpriteVs[] = KV_VS_SPRITE_RECT KV_SPRITE_RECT_MAIN;
// Slots 13 and 19 both use this stage, so with equal inputs they give equal fragment values, and
// an edit here affects both.
const char kSpriteFs[] = KV_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp vec4 u_color;\n"
    "varying mediump vec2 v_uv;\n"
    "void main() { gl_FragColor = u_color * texture2D(u_texture, v_uv); }\n";

// u_luminanceAlpha.x is the share of colour kept, 1 for full colour and 0 for grey, and y scales
// the alpha. The tint is applied before the grey is taken. Pure red with x at 0.5 becomes about
// 0.606 red and 0.106 in green and blue.
const char kSpriteGrayFs[] = KV_FS_HEAD KV_LUMINANCE
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp vec4 u_color;\n"
    "uniform lowp vec2 u_luminanceAlpha;\n"
    "varying mediump vec2 v_uv;\n"
    "void main() {\n"
    "  lowp vec4 c = texture2D(u_texture, v_uv) * u_color;\n"
    "  lowp float grey = dot(c.rgb, kLuminance);\n"
    "  gl_FragColor = vec4(mix(vec3(grey), c.rgb, u_luminanceAlpha.x), c.a * u_luminanceAlpha.y);\n"
    "}\n";

// u_additive is added after the tint and to all four channels, so it also reaches texels that are
// fully transparent. With its alpha at 0 it brightens the colour and leaves the alpha as it was.
const char kSpriteAdditiveFs[] = KV_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp vec4 u_color;\n"
    "uniform lowp vec4 u_additive;\n"
    "varying mediump vec2 v_uv;\n"
    "void main() { gl_FragColor = u_additive + u_color * texture2D(u_texture, v_uv); }\n";

// a_normal carries no normal: x and y are the sprite's centre and z its angle in radians.
// a_position is a corner's offset from that centre, turned first and moved afterwards, so sprites
// with different angles can share one draw. Offset (10, 0) with a quarter turn and centre (100,
// 50) lands at (100, 60).
const char kSpriteBatchVs[] =
    "attribute mediump vec4 a_position;\n"
    "attribute mediump vec2 a_texCoord;\n"
    "attribute highp vec4 a_normal;\n"
    "attribute lowp vec4 a_color;\n"
    "uniform highp mat4 u_MTXmodelViewProj;\n"
    "varying mediump vec2 v_uv;\n"
    "varying lowp vec4 v_color;\n"
    "void main() {\n"
    "  float c = cos(a_normal.z), s = sin(a_normal.z);\n"
    "  vec2 p = vec2(a_position.x * c - a_position.y * s + a_normal.x,\n"
    "                a_position.x * s + a_position.y * c + a_normal.y);\n"
    "  v_uv = a_texCoord;\n"
    "  v_color = a_color;\n"
    "  gl_Position = u_MTXmodelViewProj * vec4(p, a_position.z, 1.0);\n"
    "}\n";
// a_position goes out untouched, so the vertices must already be in clip space, with any rotation
// and projection applied before they are written.
const char kSpriteBatchSimpleVs[] =
    "attribute mediump vec4 a_position;\n"
    "attribute mediump vec2 a_texCoord;\n"
    "attribute highp vec4 a_normal;\n"
    "attribute lowp vec4 a_color;\n"
    "uniform highp mat4 u_MTXmodelViewProj;\n"
    "varying mediump vec2 v_uv;\n"
    "varying lowp vec4 v_color;\n"
    "void main() { v_uv = a_texCoord; v_color = a_color; gl_Position = a_position; }\n";

// The second coordinate starts from the quad's raw a_texCoord, not from the u_uv rectangle. The
// second texture therefore spans the quad whichever part of the first is shown, and u_offset
// slides it.
const char kMultiOffsetVs[] = KV_VS_SPRITE_RECT
    "uniform mediump vec2 u_offset;\n"
    "varying mediump vec2 v_uv2;\n"
    "void main() {\n"
    "  v_uv = a_texCoord * u_uv.zw + u_uv.xy;\n"
    "  v_uv2 = u_offset + a_texCoord;\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "}\n";
// u_offset.x is an angle in radians here, and the second texture turns about its middle;
// subtracting 0.5 and adding it back sets that pivot. At a quarter turn (1, 0.5) becomes (0.5, 1).
// At other angles corners leave the 0 to 1 range, up to about 1.207 at an eighth turn, so the
// texture's wrap mode decides what shows there.
const char kTransparentMaskVs[] = KV_VS_SPRITE_RECT
    "uniform mediump vec2 u_offset;\n"
    "varying mediump vec2 v_uv2;\n"
    "void main() {\n"
    "  float c = cos(u_offset.x), s = sin(u_offset.x);\n"
    "  v_uv = a_texCoord * u_uv.zw + u_uv.xy;\n"
    "  v_uv2 = mat2(c, s, -s, c) * (a_texCoord - 0.5) + 0.5;\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "}\n";
// The second texture is added in proportion to the first one's alpha, so it does not show where
// the first is transparent. The result keeps the first one's alpha; the alpha of t1 has no effect.
// Slots 20 and 21 differ just in how they produce v_uv2.
const char kMultiOffsetFs[] = KV_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp sampler2D u_texture2;\n"
    "uniform lowp vec4 u_color;\n"
    "uniform lowp vec4 u_colorAdd;\n"
    "varying mediump vec2 v_uv;\n"
    "varying mediump vec2 v_uv2;\n"
    "void main() {\n"
    "  lowp vec4 t0 = texture2D(u_texture, v_uv) * u_color;\n"
    "  lowp vec4 t1 = texture2D(u_texture2, v_uv2) * u_colorAdd;\n"
    "  t0.rgb += t1.rgb * t0.a;\n"
    "  gl_FragColor = t0;\n"
    "}\n";

// Two coordinates are passed on: v_uv picks the picture from its rectangle, while v_raw lays the
// mask over the whole quad.
const char kAlphaCutoffVs[] = KV_VS_SPRITE_RECT
    "varying mediump vec2 v_raw;\n"
    "void main() {\n"
    "  v_uv = a_texCoord * u_uv.zw + u_uv.xy;\n"
    "  v_raw = a_texCoord;\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "}\n";
// u_transparency is a threshold on the mask's red channel. At 0.5 a mask value of 0.5 or more
// shows the picture, without the u_color tint, and a lower one shows u_color scaled by the mask's
// alpha. At 0 the picture shows everywhere. u_colorAmbient is added in both cases, alpha included.
const char kAlphaCutoffFs[] = KV_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp sampler2D u_mask;\n"
    "uniform lowp vec4 u_color;\n"
    "uniform lowp vec4 u_colorAmbient;\n"
    "uniform lowp float u_transparency;\n"
    "varying mediump vec2 v_uv;\n"
    "varying mediump vec2 v_raw;\n"
    "void main() {\n"
    "  lowp vec4 mask = texture2D(u_mask, v_raw);\n"
    "  if (mask.r >= u_transparency)\n"
    "    gl_FragColor = texture2D(u_texture, v_uv) + u_colorAmbient;\n"
    "  else\n"
    "    gl_FragColor = u_color * mask.a + u_colorAmbient;\n"
    "}\n";

// Paired with kTextureVs, so slot 23 tints a mesh by its own texture coordinates and has no u_uv
// to set.
const char kTextureColorFs[] = KV_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp vec4 u_color;\n"
    "varying mediump vec2 v_uv;\n"
    "void main() { gl_FragColor = u_color * texture2D(u_texture, v_uv); }\n";

// Sphere map: the view-space normal's x, y mapped to 0..1.
const char kTextureEnvVs[] = KV_VS_LIT
    "varying mediump vec2 v_env;\n"
    "void main() {\n"
    "  vec3 n = (u_MTXmodelViewInv * a_normal).xyz;\n"
    "  v_env = n.xy * 0.5 + 0.5;\n"
    "  v_uv = a_texCoord;\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "}\n";
// The sphere map is the one texture of slot 24, which is why its row puts u_textureEnv on sampler
// 0, while slots 25 and 28 have it on sampler 1.
const char kTextureEnvFs[] = KV_FS_HEAD
    "uniform lowp sampler2D u_textureEnv;\n"
    "uniform lowp vec4 u_VECcolorAdd;\n"
    "varying mediump vec2 v_env;\n"
    "void main() { gl_FragColor = texture2D(u_textureEnv, v_env) + u_VECcolorAdd; }\n";

// Light (diffuse added to the ambient, alpha 1) and sphere map per vertex.
#define KV_LIGHT_ENV_VS(lightExpression)                         \
    KV_VS_LIT                                                    \
    "uniform lowp vec4 u_VECcolorAmbient;\n"                     \
    "uniform mediump vec4 u_VEClightDir;\n"                      \
    "varying lowp vec4 v_light;\n"                               \
    "varying mediump vec2 v_env;\n"                              \
    "void main() {\n"                                            \
    "  vec3 n = (u_MTXmodelViewInv * a_normal).xyz;\n"           \
    "  float diffuse = max(0.0, dot(n, u_VEClightDir.xyz));\n"   \
    "  v_light = " lightExpression ";\n"                         \
    "  v_env = n.xy * 0.5 + 0.5;\n"                              \
    "  v_uv = a_texCoord;\n"                                     \
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"         \
    "}\n"
// The argument is a string literal that is pasted into the source as a GLSL expression; it may use
// diffuse, n and the uniforms declared in the macro. Slots 25, 26 and 27 share this stage.
const char kLightEnvVs[] = KV_LIGHT_ENV_VS("vec4(vec3(diffuse) + u_VECcolorAmbient.rgb, 1.0)");
// Diffuse is raised by a fifth before the ambient is added: 0.5 with ambient 0.2 gives 0.8. Alpha
// is summed in the same way, which does no harm because the grey fragment stage writes alpha 1
// itself.
const char kLightEnvGrayVs[] = KV_LIGHT_ENV_VS("vec4(diffuse * 1.2) + u_VECcolorAmbient");
#define KV_LIGHT_ENV_FS_HEAD              \
    KV_FS_HEAD                            \
    "uniform lowp sampler2D u_texture;\n" \
    "varying mediump vec2 v_uv;\n"        \
    "varying lowp vec4 v_light;\n"        \
    "varying mediump vec2 v_env;\n"
// The texture's alpha says how strongly a spot reflects: 0 leaves just the lit texture and 1 adds
// the sphere map in full.
const char kLightEnvFs[] = KV_LIGHT_ENV_FS_HEAD
    "uniform lowp sampler2D u_textureEnv;\n"
    "uniform lowp vec4 u_color;\n"
    "void main() {\n"
    "  lowp vec4 t = texture2D(u_texture, v_uv);\n"
    "  gl_FragColor = texture2D(u_textureEnv, v_env) * t.a + t * v_light;\n"
    "}\n";
// One image does two jobs: its colour is read at v_uv, and its alpha channel is read again at
// v_env as a white highlight. That is why slots 26 and 27 list no second sampler.
const char kLightEnvCombFs[] = KV_LIGHT_ENV_FS_HEAD
    "void main() {\n"
    "  lowp vec4 c = texture2D(u_texture, v_uv) * v_light;\n"
    "  c.rgb += vec3(texture2D(u_texture, v_env).a);\n"
    "  gl_FragColor = c;\n"
    "}\n";
// The highlight is multiplied by the light, so it fades in the dark: a highlight of 0.5 under
// light 0.4 adds 0.2, where slot 26 would add 0.5.
const char kLightEnvCombColorFs[] = KV_LIGHT_ENV_FS_HEAD
    "void main() {\n"
    "  lowp vec4 c = texture2D(u_texture, v_uv) * v_light;\n"
    "  c.rgb += texture2D(u_texture, v_env).a * v_light.rgb;\n"
    "  gl_FragColor = c;\n"
    "}\n";
// The alpha of u_color is the share of colour kept, 1 for full colour and 0 for grey; its rgb is
// not used. Unlike slot 25 the sphere map is added without regard to the texture's alpha, and the
// output is opaque.
const char kLightEnvGrayFs[] = KV_LIGHT_ENV_FS_HEAD KV_LUMINANCE
    "uniform lowp sampler2D u_textureEnv;\n"
    "uniform lowp vec4 u_color;\n"
    "void main() {\n"
    "  lowp vec4 e = texture2D(u_textureEnv, v_env) + texture2D(u_texture, v_uv) * v_light;\n"
    "  gl_FragColor = vec4(mix(vec3(dot(e.rgb, kLuminance)), e.rgb, u_color.a), 1.0);\n"
    "}\n";

// The texture supplies coverage through its alpha and its colour is ignored, so the image can be
// drawn in any colour.
const char kColorPlusAlphaFs[] = KV_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp vec4 u_color;\n"
    "varying mediump vec2 v_uv;\n"
    "void main() { gl_FragColor = vec4(u_color.rgb, texture2D(u_texture, v_uv).a * u_color.a); }\n";
// The same coverage rule with the colour taken per vertex, so pieces of different colours can
// share one draw.
const char kColorVtxPlusAlphaFs[] = KV_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "varying mediump vec2 v_uv;\n"
    "varying lowp vec4 v_color;\n"
    "void main() { gl_FragColor = vec4(v_color.rgb, texture2D(u_texture, v_uv).a * v_color.a); }\n";

// skin() has to run before skinnedNormal is read, as it is what fills that global. The two weights
// should add up to 1: the blended position gets w 1 afterwards, so a sum of 0.5 would pull the
// vertex halfway to the origin. Bone indices must lie in 0 to 15.
const char kBonesColorVs[] = KV_VS_SKIN
    "uniform lowp vec4 u_color;\n"
    "uniform mediump vec4 u_VEClight;\n"
    "varying lowp vec4 v_color;\n"
    "void main() {\n"
    "  gl_Position = skin();\n"
    "  vec4 v = u_MTXmodelViewInv * vec4(skinnedNormal, 1.0);\n"
    "  float diffuse = max(0.0, dot(v.xyz, u_VEClight.xyz));\n"
    "  v_color = vec4(diffuse * u_color.rgb, u_color.a);\n"
    "}\n";
// The dot product is passed on without clamping, because the fragment stage needs its negative
// half to look up the shadow side.
const char kBonesTextureVs[] = KV_VS_SKIN
    "attribute mediump vec2 a_texCoord;\n"
    "uniform lowp vec4 u_VECcolorAmbient;\n"
    "uniform mediump vec4 u_VEClight;\n"
    "varying mediump vec2 v_uv;\n"
    "varying mediump float v_shade;\n"
    "void main() {\n"
    "  gl_Position = skin();\n"
    "  v_shade = dot((u_MTXmodelViewInv * vec4(skinnedNormal, 1.0)).xyz, u_VEClight.xyz);\n"
    "  v_uv = a_texCoord;\n"
    "}\n";
// v_shade picks a place along the ramp texture: -1 reads at 0, 0 at 0.5 and 1 at 1. u_color is
// added rather than multiplied, so all zeros leave the picture unchanged.
const char kBonesTextureFs[] = KV_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp sampler2D u_textureToon;\n"
    "uniform lowp vec4 u_color;\n"
    "varying mediump vec2 v_uv;\n"
    "varying mediump float v_shade;\n"
    "void main() {\n"
    "  gl_FragColor = texture2D(u_textureToon, vec2((v_shade + 1.0) * 0.5, 0.0)) * texture2D(u_texture, v_uv)\n"
    "               + u_color;\n"
    "}\n";

// The alpha of u_color is the share of texture that remains: 1 shows no fog and 0 only fog. With
// alpha 0.75, texture 0.8 and fog 0.4 a channel gets 0.7. The texture's alpha passes through
// unchanged.
const char kTextureFogFs[] = KV_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp vec4 u_color;\n"
    "varying mediump vec2 v_uv;\n"
    "void main() {\n"
    "  lowp vec4 t = texture2D(u_texture, v_uv);\n"
    "  gl_FragColor = vec4(t.rgb * u_color.a + u_color.rgb * (1.0 - u_color.a), t.a);\n"
    "}\n";

// The texture's alpha serves as the position along the lookup image, so the colour drawn comes
// wholly from u_colorLookup.
const char kLookupFs[] = KV_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp sampler2D u_colorLookup;\n"
    "uniform lowp vec4 u_color;\n"
    "varying mediump vec2 v_uv;\n"
    "void main() { gl_FragColor = texture2D(u_colorLookup, vec2(texture2D(u_texture, v_uv).a, 0.0)); }\n";

// Animated value noise over the texture; time needs high precision where
// the fragment stage has it.
const char kNoiseBgFs[] =
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
    "precision highp float;\n"
    "#else\n"
    "precision mediump float;\n"
    "#endif\n"
    "uniform lowp sampler2D u_texture;\n"
    "uniform float u_time;\n"
    "uniform mediump vec2 u_screenSize;\n"
    "varying mediump vec2 v_uv;\n"
    "float rand(vec2 v) { return fract(cos(dot(v, vec2(12.9898, 4.1414))) * 43758.5453); }\n"
    "float noise(vec2 v) {\n"
    "  vec2 b = floor(v);\n"
    "  vec2 f = smoothstep(0.0, 1.0, fract(v));\n"
    "  return mix(mix(rand(b), rand(b + vec2(1.0, 0.0)), f.x),\n"
    "             mix(rand(b + vec2(0.0, 1.0)), rand(b + vec2(1.0, 1.0)), f.x), f.y);\n"
    "}\n"
    "float fbm(vec2 v) {\n"
    "  float sum = 0.0, amplitude = 1.0;\n"
    "  for (int i = 0; i < 4; ++i) { sum += noise(v) * amplitude; amplitude *= 0.5; v *= 2.0; }\n"
    "  return sum;\n"
    "}\n"
    "void main() {\n"
    "  vec2 p = gl_FragCoord.xy * 8.0 / u_screenSize.x;\n"
    "  float q = fbm(p - u_time * 0.1);\n"
    "  vec2 r = vec2(fbm(p + q - 0.4 * u_time - p.x - p.y), fbm(p + q));\n"
    "  float c = mix(0.5, 0.9, fbm(p + r)) + mix(0.2, 1.0, r.x) - mix(0.1, 0.9, r.y);\n"
    "  c *= sin(1.6 * gl_FragCoord.y / u_screenSize.y);\n"
    "  gl_FragColor = texture2D(u_texture, v_uv) + vec4(0.1 * c);\n"
    "}\n";

// ---- the slot table

using U = EngineShaderDesc::Uniform;
// These pair a shared id with a GLSL name, so a caller can set the matrix or colour by id without
// knowing which shader is bound.
constexpr U kMvp{kUniformMvp, "u_MTXmodelViewProj"};
constexpr U kMvInv{kUniformModelViewInv, "u_MTXmodelViewInv"};
constexpr U kColor{kUniformColor, "u_color"};
constexpr U kTex{kUniformSampler0, "u_texture"};
constexpr U kRect{kUniformRect, "u_uv"};
constexpr U kAmbient{kUniformColor2, "u_VECcolorAmbient"};
constexpr U kLightDir{kUniformLight, "u_VEClightDir"};
// The same id as kLightDir under a second spelling. A row has to pick the one its vertex source
// declares, since uniforms are fetched by name.
constexpr U kLight{kUniformLight, "u_VEClight"};
// This id means something else in other rows: u_luminanceAlpha in 15, u_offset in 20 and 21,
// u_transparency in 22 and u_time in 36. A caller must know the slot before setting it. The 16
// matrices fill 64 uniform vectors, half of the 128 that OpenGL ES 2.0 guarantees a vertex stage.
constexpr U kBones{kUniformSpecific11, "u_bones"};

// The position in the array is the slot number, so rows must not be reordered or left out; the
// numbers in the comments are not checked by anything. Each row gives name, attribute bits,
// uniforms, vertex source and fragment source. A new attribute in a source also needs its bit
// here, or it gets no fixed location.
const EngineShaderDesc kEngineShaders[kEngineShaderSlots] = {
    /* 0 */ {"ShaderColor", P, {kMvp, kColor}, kColorVs, kColorFs},
    /* 1 */ {"ShaderColor", P, {kMvp, kColor}, kColorVs, kColorFs},
    /* 2 */ {"ShaderColor", P, {kMvp, kColor}, kColorVs, kColorFs},
    /* 3 */ {"ShaderColorVtx", P | C, {kMvp, kColor}, kColorVtxVs, kVaryingColorFs},
    /* 4 */ {"ShaderTexture", P | T, {kMvp, kTex}, kTextureVs, kTextureFs},
    /* 5 */ {"ShaderColorVtxTexture", P | C | T, {kMvp, kTex}, kColorVtxTextureVs, kColorVtxTextureFs},
    /* 6 */ {"ShaderTextureLight", P | T | N, {kMvp, kMvInv, kTex, kColor, kAmbient, kLightDir}, kTextureLightVs,
             kLightTextureFs},
    /* 7 */ {"ShaderTextureLightColor", P | T | N | C, {kMvp, kMvInv, kTex, kColor, kAmbient, kLightDir},
             kTextureLightColorVs, kLightTextureFs},
    /* 8 */ {"ShaderColorVtxLight", P | C | N,
             {kMvp, kMvInv, kAmbient, {kUniformColor, "u_VECcolor"}, kLight}, kColorVtxLightVs, kVaryingColorFs},
    /* 9 */ {"ShaderLines", P, {kMvp, kColor, {kUniformRect, "u_pos"}}, kLinesVs, kColorFs},
    /* 10 */ {"ShaderLinesBatch", P | C, {kMvp}, kLinesBatchVs, kVaryingColorFs},
    /* 11 */ {"ShaderLinesAA", P | N, {kMvp, kColor}, kLinesAaVs, kLinesAaFs},
    /* 12 */ {"ShaderTriangles", P, {kMvp, kColor, {kUniformRect, "u_pos"}}, kTrianglesVs, kColorFs},
    /* 13 */ {"ShaderTextureSprite", P | T, {kMvp, kTex, kRect, kColor}, kSpriteVs, kSpriteFs},
    /* 14 */ {"ShaderTextureSpriteSimple", P | T, {kMvp, kTex, kRect}, kSpriteVs, kTextureFs},
    /* 15 */ {"ShaderTextureSpriteGrayScale", P | T,
              {kMvp, kTex, {kUniformSpecific11, "u_luminanceAlpha"}, kRect, kColor}, kSpriteVs, kSpriteGrayFs},
    /* 16 */ {"ShaderTextureSpritePlusAdditive", P | T,
              {kMvp, kTex, kRect, kColor, {kUniformColor2, "u_additive"}}, kSpriteVs, kSpriteAdditiveFs},
    /* 17 */ {"ShaderTextureSpriteBatch", P | T | C | N, {kMvp, kTex}, kSpriteBatchVs, kColorVtxTextureFs},
    /* 18 */ {"ShaderTextureSpriteBatchSimple", P | T | C | N, {kMvp, kTex}, kSpriteBatchSimpleVs,
              kColorVtxTextureFs},
    /* 19 */ {"ShaderTextureSpritePremultiply", P | T, {kMvp, kTex, kRect, kColor}, kSpriteVs, kSpriteFs},
    /* 20 */ {"ShaderTextureSpriteMultiOffset", P | T,
              {kMvp, kTex, {kUniformSampler1, "u_texture2"}, kRect, kColor, {kUniformColor2, "u_colorAdd"},
               {kUniformSpecific11, "u_offset"}},
              kMultiOffsetVs, kMultiOffsetFs},
    /* 21 */ {"ShaderTextureSpriteTransparentMask", P | T,
              {kMvp, kTex, {kUniformSampler1, "u_texture2"}, kRect, kColor, {kUniformColor2, "u_colorAdd"},
               {kUniformSpecific11, "u_offset"}},
              kTransparentMaskVs, kMultiOffsetFs},
    /* 22 */ {"ShaderTextureSpriteAlphaCutoff", P | T,
              {kMvp, kTex, {kUniformSampler1, "u_mask"}, kRect, kColor, {kUniformColor2, "u_colorAmbient"},
               {kUniformSpecific11, "u_transparency"}},
              kAlphaCutoffVs, kAlphaCutoffFs},
    /* 23 */ {"ShaderTextureColor", P | T, {kMvp, kTex, kColor}, kTextureVs, kTextureColorFs},
    /* 24 */ {"ShaderTextureEnv", P | T | N,
              {kMvp, kMvInv, {kUniformSampler0, "u_textureEnv"}, {kUniformColor, "u_VECcolorAdd"}}, kTextureEnvVs,
              kTextureEnvFs},
    /* 25 */ {"ShaderTextureLightEnv", P | T | N,
              {kMvp, kMvInv, kTex, {kUniformSampler1, "u_textureEnv"}, kAmbient, kLightDir, kColor}, kLightEnvVs,
              kLightEnvFs},
    /* 26 */ {"ShaderTextureLightEnvComb", P | T | N, {kMvp, kMvInv, kTex, kAmbient, kLightDir}, kLightEnvVs,
              kLightEnvCombFs},
    /* 27 */ {"ShaderTextureLightEnvCombColor", P | T | N, {kMvp, kMvInv, kTex, kAmbient, kLightDir}, kLightEnvVs,
              kLightEnvCombColorFs},
    /* 28 */ {"ShaderTextureLightEnvGray", P | T | N,
              {kMvp, kMvInv, kTex, {kUniformSampler1, "u_textureEnv"}, kAmbient, kLightDir, kColor},
              kLightEnvGrayVs, kLightEnvGrayFs},
    /* 29 */ {"ShaderColorPlusAlpha", P | T, {kMvp, kTex, kColor}, kTextureVs, kColorPlusAlphaFs},
    /* 30 */ {"ShaderColorPlusAlpha", P | T, {kMvp, kTex, kColor}, kTextureVs, kColorPlusAlphaFs},
    /* 31 */ {"ShaderColorVtxPlusAlpha", P | C | T, {kMvp, kTex}, kColorVtxTextureVs, kColorVtxPlusAlphaFs},
    /* 32 */ {"ShaderBones2Color", P | W | N, {kMvp, kMvInv, kColor, kLight, kBones}, kBonesColorVs,
              kVaryingColorFs},
    /* 33 */ {"ShaderBones2Texture", P | T | W | N,
              {kMvp, kMvInv, kTex, {kUniformToon, "u_textureToon"}, kBones, kColor, kAmbient, kLight},
              kBonesTextureVs, kBonesTextureFs},
    /* 34 */ {"ShaderTextureFog", P | T, {kMvp, kTex, kColor}, kTextureVs, kTextureFogFs},
    /* 35 */ {"ShaderTest", P | T, {kMvp, kTex, {kUniformSampler1, "u_colorLookup"}, kRect, kColor}, kSpriteVs,
              kLookupFs},
    /* 36 */ {"ShaderTestBg", P | T,
              {kMvp, kTex, kRect, {kUniformSpecific11, "u_time"}, {kUniformSpecific12, "u_screenSize"}}, kSpriteVs,
              kNoiseBgFs},
};

}  // namespace

// Returns null outside the table, for example for the -1 that Draw2D::currentShader gives after
// end. Otherwise the pointer leads into static storage: it stays valid and must not be freed.
const EngineShaderDesc* engineShaderDesc(int32_t slot) {
    return slot >= 0 && slot < kEngineShaderSlots ? &kEngineShaders[slot] : nullptr;
}

// Each call allocates a new object, so asking twice for a slot gives two separate ones, and the
// caller takes over the pointer.
ShaderI* createEngineShader(int32_t slot) {
    switch (slot) {
// The class list expands to one case per class at its first slot. Two classes with the same first
// slot would not compile, because case labels must differ.
#define KV_ENGINE_SHADER_CASE(name, first) \
    case first: return new name();
        KV_ENGINE_SHADER_CLASSES(KV_ENGINE_SHADER_CASE)
#undef KV_ENGINE_SHADER_CASE
        case 1:
        // The list gives a class one slot, so the further slots of a repeated shader need their
        // cases by hand. No slot number is passed on, so the objects for 1 and 2 are built alike.
        case 2: return new ShaderColor();
        case 30: return new ShaderColorPlusAlpha();
        // Reached by a negative slot as well as by one past the end, so callers have to be ready
        // for null.
        default: return nullptr;
    }
}

}  // namespace f
