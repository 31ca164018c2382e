/*
 * Holds the GLSL text of the shaders in slots 37 to 65 and the code that builds them into
 * f::ShaderTable. Each description row gives a slot its attributes, uniforms, samplers and
 * sources, and GameShader works from that row when it binds attributes, fetches uniforms and sets
 * its extra samplers. createGameShaders builds the set at once; deferGameShaders hands it over for
 * later and learns the outcome through a callback. Both reset one shared failure count and build
 * nothing without a current graphics platform. After a failure the stages are compiled again just
 * to collect the driver's log.
 */
#include "visual/shaders/GameShaders.h"

#include <string>

#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/ShaderTable.h"
#include "foundation/system/AppError.h"

namespace kv {

// Looks the uniforms up in the row's order and files each location under the row's id, so the rest
// of the code can address a uniform by number whatever its GLSL name. An entry without a name is
// skipped.
void GameShader::fetchUniforms() {
    for (const GameShaderDesc::Uniform& uniform : desc_.uniforms)
        if (uniform.name) fetchUniform(uniform.id, uniform.name);
}

// Bit n of the attribute mask stands for location n and for entry n of kNames: a mask of binary
// 100001 binds a_position to 0 and a_color to 5. Location 2 has no name here, so its bit binds
// nothing. GL applies these bindings at the next link, so this has to run before the program is
// linked.
void GameShader::bindAttributes() {
    static const char* const kNames[6] = {"a_position", "a_texCoord", nullptr, "a_normal", "a_weights", "a_color"};
    for (uint32_t location = 0; location < 6; ++location)
        if ((desc_.attributes & (1u << location)) && kNames[location]) bindAttribute(location, kNames[location]);
}

// Lets the base class bind first, because a sampler uniform is set on the program in use. Then
// each id flagged in ownSamplers gets texture unit id - 8: 9 reads unit 1, 10 unit 2 and 11 unit
// 3. hasUniform skips a sampler that the program turned out not to have.
const int32_t* GameShader::bind() {
    const int32_t* result = f::ShaderI_GLES::bind();
    // The table points uniforms 8 and 9 at units 0 and 1 only on a switch;
    // the extra samplers are the shader's own business.
    for (int32_t id = 9; id <= 11; ++id)
        if ((desc_.ownSamplers & (1u << id)) && hasUniform(id)) setInt(id, id - 8);
    return result;
}

namespace {

// Attribute masks for the table rows. They are built from the engine's location constants, and
// GameShader::bindAttributes tests the same bits against its own name list, so the two must agree
// on the numbering.
constexpr uint32_t kGsP = 1u << f::kAttribPosition;
constexpr uint32_t kGsT = 1u << f::kAttribTexCoord;
constexpr uint32_t kGsN = 1u << f::kAttribNormal;
constexpr uint32_t kGsW = 1u << f::kAttribWeights;
constexpr uint32_t kGsC = 1u << f::kAttribColor;
// The bit is the uniform id, not the unit: id 9 goes with unit 1. The flags are needed because
// these ids are not samplers in every shader. Id 11 is u_anim or u_bones in some rows, and
// flagging it there would write the integer 3 over that value on each bind; only slot 51 sets
// kGsUnit3.
constexpr uint32_t kGsUnit1 = 1u << 9;
constexpr uint32_t kGsUnit2 = 1u << 10;
constexpr uint32_t kGsUnit3 = 1u << 11;

// ---- shared text

#define KV_GS_FS_HEAD "precision mediump float;\n"
// Depth comparisons want the full fragment precision where the device has it.
#define KV_GS_FS_HIGHP                        \
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"     \
    "#define kv_highp highp\n"                \
    "#else\n"                                 \
    "#define kv_highp mediump\n"              \
    "#endif\n"
// The three weights add up to 1, so white keeps a grey value of 1 and the result never exceeds the
// brightest channel.
#define KV_GS_LUMINANCE "const lowp vec3 kLuminance = vec3(0.2125, 0.7154, 0.0721);\n"
// Positions and their matrix stay highp; at lower precision the vertices of large or distant
// meshes would visibly jitter.
#define KV_GS_VS_POS                              \
    "attribute highp vec4 a_position;\n"          \
    "uniform highp mat4 u_MTXmodelViewProj;\n"
// Toon-lit meshes: position, texture coordinate, normal; the ramp
// coordinate (l + 1) / 2 on the row u_color.w; the sphere-map coordinate
// from the view matrix.
#define KV_GS_VS_TOON_DECL                        \
    KV_GS_VS_POS                                  \
    "attribute lowp vec2 a_texCoord;\n"           \
    "attribute lowp vec4 a_normal;\n"             \
    "uniform mediump mat4 u_MTXmodelViewInv;\n"   \
    "uniform mediump vec4 u_VEClightDir;\n"       \
    "uniform lowp vec4 u_color;\n"                \
    "uniform lowp vec4 u_VECcolorAmbient;\n"      \
    "varying lowp vec2 v_uv;\n"                   \
    "varying mediump vec2 v_toon;\n"
// Maps the light's cosine from -1..1 to 0..1 across the ramp: facing away gives 0, side-on 0.5,
// facing the light 1. The normal and the light direction need unit length for that range to hold.
// u_color.w is the ramp's vertical coordinate here, so changing the alpha of u_color changes the
// ramp row.
#define KV_GS_VS_TOON_BODY                                                              \
    "  mediump float l = dot((u_MTXmodelViewInv * a_normal).xyz, u_VEClightDir.xyz);\n" \
    "  v_toon = vec2((l + 1.0) * 0.5, u_color.w);\n"                                    \
    "  v_uv = a_texCoord;\n"                                                            \
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
// Expects a_normal to be declared already, so it goes after a block that declares it, such as
// KV_GS_VS_TOON_DECL.
#define KV_GS_VS_ENV_DECL                          \
    "uniform mediump mat4 u_MTXview;\n"            \
    "varying lowp vec2 v_env;\n"
// Turns the view-space normal into a texture coordinate: a normal straight at the camera (0, 0, 1)
// reads the centre (0.5, 0.5), and one pointing right (1, 0, 0) reads the edge (1, 0.5).
#define KV_GS_VS_ENV_BODY "  v_env = (u_MTXview * a_normal).xy * 0.5 + 0.5;\n"

// Starts with the precision line, so a shader using this block adds no head of its own. u_color
// also stands in the vertex stage, and GLSL ES wants the same precision for a uniform in both
// stages: change lowp here and the vertex block has to follow, or the program will not link.
#define KV_GS_FS_TOON_DECL                           \
    KV_GS_FS_HEAD                                    \
    "uniform lowp sampler2D u_texture;\n"            \
    "uniform lowp sampler2D u_textureToon;\n"        \
    "uniform lowp vec4 u_color;\n"                   \
    "varying lowp vec2 v_uv;\n"                      \
    "varying mediump vec2 v_toon;\n"
// Leaves the locals toon and tex behind for the lines that follow in main, which refer to them by
// name.
#define KV_GS_FS_TOON_SAMPLES                                    \
    "  lowp vec4 toon = texture2D(u_textureToon, v_toon);\n"     \
    "  lowp vec4 tex = texture2D(u_texture, v_uv);\n"

// Two-bone skinning: a_weights holds weight, bone, weight, bone.
#define KV_GS_VS_SKIN_DECL                                                                      \
    KV_GS_VS_POS                                                                                \
    "attribute lowp vec2 a_texCoord;\n"                                                         \
    "attribute mediump vec4 a_weights;\n"                                                       \
    "attribute lowp vec4 a_normal;\n"                                                           \
    "uniform mediump mat4 u_MTXmodelViewInv;\n"                                                 \
    "uniform mediump mat4 u_bones[16];\n"                                                       \
    "varying lowp vec2 v_uv;\n"                                                                 \
    "highp vec4 skinnedClip(out mediump vec3 skinnedNormal) {\n"                                \
    "  mediump float w0 = a_weights.x; int i0 = int(a_weights.y);\n"                            \
    "  mediump float w1 = a_weights.z; int i1 = int(a_weights.w);\n"                            \
    "  highp vec3 p = (w0 * (u_bones[i0] * a_position) + w1 * (u_bones[i1] * a_position)).xyz;\n" \
    "  skinnedNormal = normalize(w0 * (mat3(u_bones[i0]) * a_normal.xyz)\n"                     \
    "                          + w1 * (mat3(u_bones[i1]) * a_normal.xyz));\n"                   \
    "  return u_MTXmodelViewProj * vec4(p, 1.0);\n"                                             \
    "}\n"
// Skinned toon value: ramp row 0, light from u_VEClight.
#define KV_GS_VS_SKIN_TOON_DECL                     \
    "uniform mediump vec4 u_VEClight;\n"            \
    "uniform lowp vec4 u_color;\n"                  \
    "uniform lowp vec4 u_VECcolorAmbient;\n"        \
    "varying mediump vec2 v_toon;\n"
// skinnedClip both returns the clip position and fills n, so it has to run before the normal is
// used. The local viewNormal is also read by the sphere-map line of kBonesEnvVs, so it cannot be
// renamed here alone.
#define KV_GS_VS_SKIN_TOON_BODY                                                   \
    "  mediump vec3 n;\n"                                                         \
    "  gl_Position = skinnedClip(n);\n"                                           \
    "  mediump vec3 viewNormal = (u_MTXmodelViewInv * vec4(n, 1.0)).xyz;\n"       \
    "  v_toon = vec2((dot(viewNormal, u_VEClight.xyz) + 1.0) * 0.5, 0.0);\n"      \
    "  v_uv = a_texCoord;\n"

// Distance fog: min(clip z / u_fogValue, 1) squared, mixed in per fragment.
#define KV_GS_VS_FOG_DECL                       \
    "uniform highp float u_fogValue;\n"         \
    "varying mediump float v_fog;\n"
// Reads gl_Position, so it must follow the body that sets it. Squaring keeps near objects clear:
// with u_fogValue 100, a clip z of 50 gives 0.5 and then 0.25, and from 100 on the fog is full.
#define KV_GS_VS_FOG_BODY                                          \
    "  mediump float fog = min(gl_Position.z / u_fogValue, 1.0);\n" \
    "  v_fog = fog * fog;\n"
// v_fog is the varying written by KV_GS_VS_FOG_BODY, so a fragment source with this block needs a
// vertex source with the fog blocks.
#define KV_GS_FS_FOG_DECL                       \
    "uniform lowp vec4 u_VECcolorFog;\n"        \
    "varying mediump float v_fog;\n"
// Expects the finished colour in a local named c. Alpha is mixed as well, so at full fog the
// fragment has the alpha of u_VECcolorFog.
#define KV_GS_FS_FOG_APPLY "  gl_FragColor = c * (1.0 - v_fog) + u_VECcolorFog * v_fog;\n"

// ---- snippets

const char kSingleLightSnippet[] =
    "lowp vec3 GetDiffuseColor(lowp vec3 normal, lowp vec3 lightDir, lowp vec4 colorAmbient) {\n"
    "  lowp float diffuse = clamp(dot(normal.xyz, lightDir.xyz), 0.1, 1.0);\n"
    "  return diffuse + (1.0 + 1.7 * diffuse * diffuse) * colorAmbient.xyz;\n"
    "}\n";

// Goes ahead of the fragment source, so it brings its own precision line. BlurFilter averages four
// diagonal taps at pixelSize * (iteration + 0.5): iteration 0 reads half a pixel out, iteration 2
// reads 2.5. The half pixel puts a tap from a texel's centre on a corner between texels, where
// linear filtering blends four of them. Repeated passes with a growing iteration widen the blur
// while each pass still costs four reads.
const char kTwoColourBlurSnippet[] = KV_GS_FS_HEAD
    "lowp vec3 GetDiffuseColor(lowp vec3 normal, lowp vec3 lightDir, lowp vec4 colorLight, lowp vec4 colorDark,\n"
    "                          lowp vec4 colorAmbient, lowp vec4 colorVertex) {\n"
    "  lowp float diffuse = max(0.0, dot(normal, lightDir));\n"
    "  lowp vec3 colour = mix(colorDark.xyz, colorLight.xyz, diffuse) * diffuse + colorAmbient.xyz;\n"
    "  return colour * colorVertex.xyz;\n"
    "}\n"
    "lowp vec3 BlurFilter(lowp sampler2D tex, mediump vec2 texCoord, mediump vec2 pixelSize, mediump float iteration) {\n"
    "  mediump vec2 dUV = pixelSize * iteration + pixelSize * 0.5;\n"
    "  lowp vec3 sum = texture2D(tex, texCoord + vec2(-dUV.x, dUV.y)).rgb;\n"
    "  sum += texture2D(tex, texCoord + vec2(dUV.x, dUV.y)).rgb;\n"
    "  sum += texture2D(tex, texCoord + vec2(dUV.x, -dUV.y)).rgb;\n"
    "  sum += texture2D(tex, texCoord + vec2(-dUV.x, -dUV.y)).rgb;\n"
    "  return sum * 0.25;\n"
    "}\n";

// ---- renderer shaders

const char kMapUvVs[] = KV_GS_VS_POS
    "attribute lowp vec2 a_texCoord;\n"
    "attribute lowp vec4 a_color;\n"
    "varying lowp vec2 v_uv;\n"
    "varying lowp vec4 v_color;\n"
    "void main() {\n"
    "  v_uv = a_texCoord;\n"
    "  v_color = a_color;\n"
    "  gl_Position = vec4(a_texCoord * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n";
// Fills every covered texel with the one uniform colour; the texture and the vertex colour do not
// affect the result. Paired with kMapUvVs, which places each vertex at its texture coordinate
// (0..1 stretched to -1..1), this paints the mesh's unwrapped layout instead of its view on
// screen.
const char kMapUvFs[] = KV_GS_FS_HEAD
    "uniform lowp vec4 u_color;\n"
    "uniform lowp sampler2D u_texture;\n"
    "varying lowp vec2 v_uv;\n"
    "varying lowp vec4 v_color;\n"
    "void main() { gl_FragColor = u_color; }\n";

// Overwrites z after the transform, so the whole mesh gets depth 0 after the division by w, which
// is 0.5 in the default depth range. x, y and w are untouched, so the outline on screen stays the
// same.
const char kConstantDepthVs[] = KV_GS_VS_POS
    "void main() {\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "  gl_Position.z = 0.0;\n"
    "}\n";
// Shared by slots 38 and 50, whose vertex stages pass on nothing but a position.
const char kUniformColourFs[] = KV_GS_FS_HEAD "uniform lowp vec4 u_color;\nvoid main() { gl_FragColor = u_color; }\n";

// Slots 39 and 40 share their declarations.
#define KV_GS_VS_LIGHT_FOG_DECL                       \
    KV_GS_VS_POS                                      \
    "attribute lowp vec4 a_color;\n"                  \
    "attribute lowp vec4 a_normal;\n"                 \
    "uniform mediump mat4 u_MTXmodelViewInv;\n"       \
    "uniform highp mat4 u_MTXmodelView;\n"            \
    "uniform lowp vec4 u_VECcolorAmbient;\n"          \
    "uniform lowp vec4 u_VECcolor;\n"                 \
    "uniform mediump vec4 u_VEClight;\n"              \
    "uniform highp vec4 u_VECcamPos;\n"               \
    "varying lowp vec4 v_color;\n"
// Fades from white to the fog colour with distance. The camera looks down negative z, so d is the
// distance ahead; u_VECfogDefs.x is where fog starts and y its density. With start 10 and density
// 0.1, a vertex at 20 gets 1 - exp(-1), about 0.63. max holds the amount at 0 before the start.
// Lighting and vertex colour do not enter the result.
const char kLightFogVs[] = KV_GS_VS_LIGHT_FOG_DECL
    "uniform lowp vec4 u_VECcolorFog;\n"
    "uniform highp vec4 u_VECfogDefs;\n"
    "void main() {\n"
    "  highp float d = -(u_MTXmodelView * a_position).z;\n"
    "  highp float fogAmount = 1.0 - exp(-max(0.0, d - u_VECfogDefs.x) * u_VECfogDefs.y);\n"
    "  v_color = vec4(mix(vec3(1.0), u_VECcolorFog.xyz, fogAmount), 1.0);\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "}\n";
// The fog runs the other way here: lit vertex colour sinks to black as the surface nears the
// camera. From 5 units outward the amount is 0, at 3 units it is 1 - exp(-1.4), about 0.75, and at
// 0 about 0.97. Both numbers are fixed in the text, so this slot has no fog uniforms.
const char kLightFogInvVs[] = KV_GS_VS_LIGHT_FOG_DECL
    "void main() {\n"
    "  mediump vec4 n = u_MTXmodelViewInv * a_normal;\n"
    "  lowp float diffuse = max(0.0, dot(n.xyz, u_VEClight.xyz));\n"
    "  lowp vec3 colour = (u_VECcolor.xyz * diffuse + u_VECcolorAmbient.xyz) * a_color.xyz;\n"
    "  highp float d = -(u_MTXmodelView * a_position).z;\n"
    "  highp float fogAmount = 1.0 - exp(-max(0.0, 5.0 - d) * 0.7);\n"
    "  v_color = vec4(mix(colour, vec3(0.0), fogAmount), 1.0);\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "}\n";
// Shared by slots 39 and 40: their vertex stages do all the work, so light and fog are only as
// fine as the mesh.
const char kVertexColourFs[] = KV_GS_FS_HEAD "varying lowp vec4 v_color;\nvoid main() { gl_FragColor = v_color; }\n";

// Shadow receivers: the light-space position in 0..1.
const char kShadowReceiverVs[] = KV_GS_VS_POS
    "attribute lowp vec4 a_color;\n"
    "attribute lowp vec4 a_normal;\n"
    "attribute lowp vec2 a_texCoord;\n"
    "uniform mediump mat4 u_MTXmodelViewInv;\n"
    "uniform lowp vec4 u_VECcolorAmbient;\n"
    "uniform lowp vec4 u_VECcolor;\n"
    "uniform mediump vec4 u_VEClight;\n"
    "uniform highp mat4 u_MTXlightViewProj;\n"
    "uniform highp mat4 u_MTXmodel;\n"
    "varying highp vec3 v_shadow;\n"
    "varying lowp vec2 v_uv;\n"
    "void main() {\n"
    "  highp vec4 p = u_MTXlightViewProj * u_MTXmodel * a_position;\n"
    "  p.xyz /= p.w;\n"
    "  v_shadow = p.xyz * 0.5 + 0.5;\n"
    "  v_uv = a_texCoord;\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "}\n";
// Declares the varyings that kShadowReceiverVs writes. The shadow map and its coordinate use
// kv_highp because the depth test below works with a margin of 0.0001, which mediump may be too
// coarse to resolve.
#define KV_GS_FS_SHADOW_DECL                          \
    KV_GS_FS_HEAD KV_GS_FS_HIGHP                      \
    "uniform lowp sampler2D u_texture;\n"             \
    "uniform kv_highp sampler2D u_textureShadowMap;\n" \
    "varying kv_highp vec3 v_shadow;\n"               \
    "varying lowp vec2 v_uv;\n"
// Draws just the shadow: a fixed dark red whose alpha is 0.32 where the map's depth is below the
// fragment's depth plus 0.0001, and 0 elsewhere. It needs alpha blending, without which the
// unshadowed part would show as solid red.
const char kShadowInvisibleFs[] = KV_GS_FS_SHADOW_DECL
    "void main() {\n"
    "  kv_highp float depth = texture2D(u_textureShadowMap, v_shadow.xy).r;\n"
    "  lowp vec4 colour = vec4(0.4, 0.1, 0.1, 0.0);\n"
    "  if (depth < v_shadow.z + 0.0001) colour.a = 0.32;\n"
    "  gl_FragColor = colour;\n"
    "}\n";
// The same depth test as kShadowInvisibleFs, applied to a textured surface. Shadow multiplies the
// colour by about (0.63, 0.59, 0.58), slightly warm because red loses least; alpha is kept.
const char kShadowColourFs[] = KV_GS_FS_SHADOW_DECL
    "void main() {\n"
    "  kv_highp float depth = texture2D(u_textureShadowMap, v_shadow.xy).r;\n"
    "  lowp vec4 colour = texture2D(u_texture, v_uv);\n"
    "  if (depth < v_shadow.z + 0.0001) colour *= vec4(0.79 * 0.8, 0.74 * 0.8, 0.72 * 0.8, 1.0);\n"
    "  gl_FragColor = colour;\n"
    "}\n";

// Stores depth as z / w brought to 0..1, the same mapping kShadowReceiverVs applies to its
// light-space position. The two must change together, or the receivers compare values on different
// scales.
const char kShadowGenerateVs[] = KV_GS_VS_POS
    "varying highp float v_depth;\n"
    "void main() {\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "  v_depth = (gl_Position.z / gl_Position.w) * 0.5 + 0.5;\n"
    "}\n";
// Writes the depth as a colour, the same value in three channels; the receivers read it back from
// red. The colour target's bit depth therefore limits how finely depths can be told apart.
const char kShadowGenerateFs[] = KV_GS_FS_HEAD KV_GS_FS_HIGHP
    "varying kv_highp float v_depth;\n"
    "void main() { gl_FragColor = vec4(v_depth, v_depth, v_depth, 1.0); }\n";

// u_uv holds the offset in xy and the scale in zw: (0.5, 0, 0.5, 1) shows the right half of the
// texture.
const char kDepthDebugVs[] = KV_GS_VS_POS
    "attribute lowp vec2 a_texCoord;\n"
    "uniform mediump vec4 u_uv;\n"
    "varying mediump vec2 v_uv;\n"
    "void main() {\n"
    "  v_uv = a_texCoord * u_uv.zw + u_uv.xy;\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "}\n";
// Straightens the stored depth so that it can be seen by eye, for a near plane of 1 and a far
// plane of 10 fixed in the text. A stored 0 gives 2 / 11, about 0.18, and a stored 1 gives 2 / 2 =
// 1; other planes give a distorted grey. The fixed alpha of 0.5 lets the scene show through when
// blending is on.
const char kDepthDebugFs[] = KV_GS_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "varying mediump vec2 v_uv;\n"
    "void main() {\n"
    "  mediump float z = texture2D(u_texture, v_uv).r;\n"
    "  const mediump float n = 1.0;\n"
    "  const mediump float f = 10.0;\n"
    "  mediump float d = 2.0 * n / (f + n - z * (f - n));\n"
    "  gl_FragColor = vec4(d, d, d, 0.5);\n"
    "}\n";

// Full-screen passes: the quad's -1..1 straight to clip space.
const char kBlurVs[] =
    "attribute highp vec4 a_position;\n"
    "uniform mediump vec4 u_uv;\n"
    "varying mediump vec2 v_uv;\n"
    "void main() {\n"
    "  v_uv = vec2(a_position.x * u_uv.x + u_uv.x, 1.0 + a_position.y * u_uv.y - u_uv.y);\n"
    "  gl_Position = vec4(a_position.x, a_position.y, 0.0, 1.0);\n"
    "}\n";
// u_xyPixelSize_zIteration_wDummy carries the size of one pixel in texture units in xy and the
// pass number in z. The coordinate comes from kBlurVs, where u_uv.xy is half the part of the
// texture to read, anchored at the left and at v = 1: (0.5, 0.5) covers it all, (0.25, 0.25)
// covers 0..0.5 across and 0.5..1 up.
#define KV_GS_FS_BLUR_DECL                                       \
    "uniform lowp sampler2D u_texture;\n"                        \
    "uniform mediump vec4 u_xyPixelSize_zIteration_wDummy;\n"    \
    "varying mediump vec2 v_uv;\n"
// BlurFilter is not defined here: it comes from kTwoColourBlurSnippet, which the rows of slots 42
// and 44 name as fragment snippet. Without it this source does not compile.
const char kBlurFs[] = KV_GS_FS_HEAD KV_GS_FS_BLUR_DECL
    "void main() {\n"
    "  lowp vec3 v = BlurFilter(u_texture, v_uv, u_xyPixelSize_zIteration_wDummy.xy,\n"
    "                           u_xyPixelSize_zIteration_wDummy.z);\n"
    "  gl_FragColor = vec4(v, 1.0);\n"
    "}\n";
// One blur step whose result is squared, which pushes down the dim parts and keeps the bright
// ones: 0.5 becomes 0.25, 0.9 becomes 0.81 and 1 stays 1. kBloomFs squares and takes the root
// again when it adds the glow.
const char kBlurFirstBloomFs[] = KV_GS_FS_HEAD KV_GS_FS_BLUR_DECL
    "void main() {\n"
    "  lowp vec3 v = BlurFilter(u_texture, v_uv, u_xyPixelSize_zIteration_wDummy.xy,\n"
    "                           u_xyPixelSize_zIteration_wDummy.z);\n"
    "  v *= v;\n"
    "  gl_FragColor = vec4(v, 1.0);\n"
    "}\n";

// Takes a_position as clip space, with no matrix, so the quad has to be given in -1..1. Its
// texture coordinates come with the vertices, unlike those of kBlurVs.
const char kScreenTexturedVs[] =
    "attribute highp vec4 a_position;\n"
    "attribute lowp vec2 a_texCoord;\n"
    "varying lowp vec2 v_uv;\n"
    "void main() {\n"
    "  v_uv = a_texCoord;\n"
    "  gl_Position = vec4(a_position.x, a_position.y, 0.0, 1.0);\n"
    "}\n";
// Cross-fades the sharp picture with the blurred one: u_time 0 shows only the sharp one, 1 only
// the blur. The caller keeps it within 0..1, as nothing here clamps it.
const char kBlurPostFs[] = KV_GS_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp sampler2D u_textureBlur;\n"
    "uniform lowp float u_time;\n"
    "varying lowp vec2 v_uv;\n"
    "void main() {\n"
    "  lowp vec3 colour = texture2D(u_texture, v_uv).rgb;\n"
    "  lowp vec3 blur = texture2D(u_textureBlur, v_uv).rgb;\n"
    "  gl_FragColor = vec4(colour * (1.0 - u_time) + blur * u_time, 1.0);\n"
    "}\n";
const char kBloomFs[] = KV_GS_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp sampler2D u_textureBlur;\n"
    "varying lowp vec2 v_uv;\n"
    "void main() {\n"
    "  lowp vec3 colour = texture2D(u_texture, v_uv).rgb;\n"
    "  lowp vec3 blur = texture2D(u_textureBlur, v_uv).rgb;\n"
    "  gl_FragColor = vec4(sqrt(colour * colour + blur * blur), 1.0);\n"
    "}\n";

// ---- material shaders

const char kMenuBgVs[] = KV_GS_VS_POS
    "attribute lowp vec2 a_texCoord;\n"
    "uniform mediump vec4 u_uv;\n"
    "varying mediump vec2 v_uv;\n"
    "void main() {\n"
    "  v_uv = a_texCoord * u_uv.zw + u_uv.xy;\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "}\n";
// u_colorLuminance.a slides between two looks: at 0 the texture's grey value tinted by u_color, at
// 1 the texture itself with u_colorLuminance.rgb added. Alpha is the texture's own in both cases.
const char kMenuBgFs[] = KV_GS_FS_HEAD KV_GS_LUMINANCE
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp vec4 u_colorLuminance;\n"
    "uniform mediump vec4 u_screenSize;\n"
    "uniform lowp vec4 u_color;\n"
    "varying mediump vec2 v_uv;\n"
    "void main() {\n"
    "  lowp vec4 r0 = texture2D(u_texture, v_uv);\n"
    "  lowp vec3 grey = dot(r0.rgb, kLuminance) * u_color.rgb;\n"
    "  gl_FragColor = vec4(mix(grey, r0.rgb + u_colorLuminance.rgb, u_colorLuminance.a), r0.a);\n"
    "}\n";

// The vertex buffer holds no coordinates: a_position.x is an index, 0 to 6, into u_positions. The
// shape is thus moved by setting seven uniforms while the buffer stays as it is. An index above 6
// would read past the array.
const char kCardTimerVs[] = KV_GS_VS_POS
    "uniform highp vec2 u_positions[7];\n"
    "void main() {\n"
    "  int index = int(a_position.x);\n"
    "  gl_Position = u_MTXmodelViewProj * vec4(u_positions[index], 0.0, 1.0);\n"
    "}\n";

// The toon body and the sphere-map line are independent, but both need the a_normal that the toon
// block declares, hence the order of the blocks. Used by slots 51, 57 and 59.
const char kToonEnvVs[] = KV_GS_VS_TOON_DECL KV_GS_VS_ENV_DECL
    "void main() {\n" KV_GS_VS_TOON_BODY KV_GS_VS_ENV_BODY "}\n";
// Writes no sphere-map coordinate, so it fits only fragment sources that do not read v_env: slots
// 53 and 56.
const char kToonVs[] = KV_GS_VS_TOON_DECL "void main() {\n" KV_GS_VS_TOON_BODY "}\n";

// The texture's alpha is a mask for the first reflection, while the second one is scaled by
// u_color alone and covers the whole surface. It is the one shader here with four samplers, on
// units 0 to 3. u_color.w still picks the ramp row in kToonVs's shared body, so it affects the
// shading too.
const char kEggFs[] = KV_GS_FS_TOON_DECL
    "uniform lowp sampler2D u_textureEnv;\n"
    "uniform lowp sampler2D u_textureEnv2;\n"
    "varying lowp vec2 v_env;\n"
    "void main() {\n" KV_GS_FS_TOON_SAMPLES
    "  lowp vec4 env = texture2D(u_textureEnv, v_env);\n"
    "  lowp vec4 env2 = texture2D(u_textureEnv2, v_env);\n"
    "  gl_FragColor = toon * tex + env * tex.w + u_color * env2;\n"
    "}\n";

// Lights per vertex with no ramp: diffuse plus ambient, times the vertex colour. max keeps
// surfaces turned away from the light at the ambient level instead of going below it.
const char kScrollFlickerVs[] = KV_GS_VS_POS
    "attribute lowp vec2 a_texCoord;\n"
    "attribute lowp vec4 a_normal;\n"
    "attribute lowp vec4 a_color;\n"
    "uniform mediump mat4 u_MTXmodelViewInv;\n"
    "uniform lowp vec4 u_VECcolorAmbient;\n"
    "uniform mediump vec4 u_VEClightDir;\n"
    "varying lowp vec2 v_uv;\n"
    "varying lowp vec4 v_light;\n"
    "void main() {\n"
    "  lowp float diffuse = max(0.0, dot((u_MTXmodelViewInv * a_normal).xyz, u_VEClightDir.xyz));\n"
    "  v_light = vec4(diffuse + u_VECcolorAmbient.xyz, 1.0) * a_color;\n"
    "  v_uv = a_texCoord;\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "}\n";
// The glow is added where the texture's alpha is above 0, and its strength is u_color.w: at 0 only
// the lit texture is left. With tex.w 1 and u_color (1, 0.5, 0, 0.5) the added colour is (0.5,
// 0.25, 0).
const char kScrollFlickerFs[] = KV_GS_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp vec4 u_color;\n"
    "varying lowp vec2 v_uv;\n"
    "varying lowp vec4 v_light;\n"
    "void main() {\n"
    "  lowp vec4 tex = texture2D(u_texture, v_uv);\n"
    "  gl_FragColor = v_light * tex + tex.w * u_color.w * u_color;\n"
    "}\n";

// The ambient colour serves as glow here: it is added in proportion to the texture's alpha, so
// texels of alpha 0 show toon shading alone.
const char kToonEmissiveFs[] = KV_GS_FS_TOON_DECL
    "uniform lowp vec4 u_VECcolorAmbient;\n"
    "void main() {\n" KV_GS_FS_TOON_SAMPLES
    "  gl_FragColor = toon * tex + u_VECcolorAmbient * tex.w;\n"
    "}\n";

// Reflects the eye ray at the normal and applies the classic sphere-map formula. A ray thrown
// straight back, r = (0, 0, 1), gives m = 2 * sqrt(4) = 4 and reads the centre (0.5, 0.5). Unlike
// the maps looked up by normal alone, this one shifts with the position on screen, which is why it
// needs u_MTXmodelView.
const char kSphereReflectVs[] = KV_GS_VS_POS
    "attribute lowp vec2 a_texCoord;\n"
    "attribute lowp vec4 a_normal;\n"
    "uniform mediump mat4 u_MTXmodelViewInv;\n"
    "uniform highp mat4 u_MTXmodelView;\n"
    "varying lowp vec2 v_uv;\n"
    "varying mediump vec2 v_env;\n"
    "void main() {\n"
    "  mediump vec3 n = (u_MTXmodelViewInv * a_normal).xyz;\n"
    "  mediump vec3 e = normalize(vec3(u_MTXmodelView * a_position));\n"
    "  mediump vec3 r = reflect(e, n);\n"
    "  mediump float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));\n"
    "  v_env = r.xy / m + 0.5;\n"
    "  v_uv = a_texCoord;\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "}\n";
// The reflection replaces the texture by env.a plus what the texture's alpha lacks, capped at 1.
// Alpha 0.75 with env.a 0.25 gives an even mix; a texel of alpha 0 shows only the reflection.
const char kSphereReflectFs[] = KV_GS_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp sampler2D u_textureEnv;\n"
    "varying lowp vec2 v_uv;\n"
    "varying mediump vec2 v_env;\n"
    "void main() {\n"
    "  lowp vec4 tex = texture2D(u_texture, v_uv);\n"
    "  lowp vec4 env = texture2D(u_textureEnv, v_env);\n"
    "  gl_FragColor = mix(tex, env, min(1.0, env.a + (1.0 - tex.a)));\n"
    "}\n";

// Turns the texture about its centre by u_anim radians; subtracting 0.5 first and adding it back
// keeps the centre in place. GLSL fills mat2 by columns, so (c, s) is the first column. A corner
// can land up to about 0.71 from the centre, outside 0..1, so the wrap mode decides what appears
// there.
const char kFirePillarVs[] = KV_GS_VS_POS
    "attribute lowp vec2 a_texCoord;\n"
    "attribute lowp vec4 a_normal;\n"
    "uniform mediump mat4 u_MTXmodelViewInv;\n"
    "uniform lowp vec4 u_VECcolorAmbient;\n"
    "uniform mediump vec4 u_VEClightDir;\n"
    "uniform lowp vec4 u_color;\n"
    "uniform mediump float u_anim;\n"
    "varying mediump vec2 v_uv;\n"
    "varying lowp vec2 v_env;\n"
    "void main() {\n"
    "  mediump float c = cos(u_anim);\n"
    "  mediump float s = sin(u_anim);\n"
    "  v_uv = mat2(c, s, -s, c) * (a_texCoord - 0.5) + 0.5;\n"
    "  v_env = (u_MTXmodelViewInv * a_normal).xy * 0.5 + 0.5;\n"
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "}\n";
// The reflection is scaled by the texture's alpha and then by 0.01, so it adds at most a hundredth
// to a channel. Alpha comes from the texture alone.
const char kFirePillarFs[] = KV_GS_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp sampler2D u_textureEnv;\n"
    "varying mediump vec2 v_uv;\n"
    "varying lowp vec2 v_env;\n"
    "void main() {\n"
    "  lowp vec4 t = texture2D(u_texture, v_uv);\n"
    "  t.xyz += (texture2D(u_textureEnv, v_env) * t.w).xyz * 0.01;\n"
    "  gl_FragColor = t;\n"
    "}\n";

// The base case of the toon family: ramp times texture. Alpha is multiplied as well, so the ramp's
// alpha affects blending.
const char kToonFs[] = KV_GS_FS_TOON_DECL "void main() {\n" KV_GS_FS_TOON_SAMPLES "  gl_FragColor = toon * tex;\n}\n";

// The texture's alpha masks the reflection, and u_color is then added over the whole surface, as
// for a flash. Its w is added to the alpha and also picks the ramp row in the vertex stage, so it
// cannot be chosen for one purpose alone.
const char kToonEnvMapFs[] = KV_GS_FS_TOON_DECL
    "uniform lowp sampler2D u_textureEnv;\n"
    "varying lowp vec2 v_env;\n"
    "void main() {\n" KV_GS_FS_TOON_SAMPLES
    "  lowp vec4 env = texture2D(u_textureEnv, v_env);\n"
    "  gl_FragColor = toon * tex + env * tex.w + u_color;\n"
    "}\n";

// One texture: colour, and in its alpha the reflection mask.
const char kToonEnvCombVs[] = KV_GS_VS_POS
    "attribute lowp vec2 a_texCoord;\n"
    "attribute lowp vec4 a_normal;\n"
    "uniform mediump mat4 u_MTXmodelViewInv;\n"
    "uniform mediump vec4 u_VEClightDir;\n"
    "uniform lowp vec4 u_color;\n"
    "varying lowp vec2 v_uv;\n"
    "varying mediump vec2 v_toon;\n" KV_GS_VS_ENV_DECL
    "void main() {\n" KV_GS_VS_TOON_BODY KV_GS_VS_ENV_BODY "}\n";
// Reads u_texture twice: at v_uv for the colour, and at v_env for an alpha that scales the added
// u_colorAmbient. That saves a texture unit, so slot 58 has the ramp as its one extra sampler. The
// output alpha is the texture's, without the ramp's.
const char kToonEnvCombFs[] = KV_GS_FS_TOON_DECL
    "uniform lowp vec4 u_colorAmbient;\n"
    "varying lowp vec2 v_env;\n"
    "void main() {\n" KV_GS_FS_TOON_SAMPLES
    "  lowp vec4 t = tex;\n"
    "  lowp vec4 e = texture2D(u_texture, v_env);\n"
    "  t.xyz *= toon.xyz;\n"
    "  t.xyz += u_colorAmbient.xyz * e.w;\n"
    "  gl_FragColor = t;\n"
    "}\n";

// Texels of alpha 0 are drawn unlit.
const char kToonEnvEmissiveFs[] = KV_GS_FS_TOON_DECL
    "uniform lowp sampler2D u_textureEnv;\n"
    "varying lowp vec2 v_env;\n"
    "void main() {\n" KV_GS_FS_TOON_SAMPLES
    "  lowp vec4 env = texture2D(u_textureEnv, v_env);\n"
    "  gl_FragColor = ((toon * tex.w) + (1.0 - tex.w)) * tex + env + u_color;\n"
    "}\n";

// Each vertex follows two bones. Weights (0.7, 3, 0.3, 5) mean 70 percent bone 3 and 30 percent
// bone 5; the weights should add up to 1, since the sum scales the position, and the bone numbers
// must stay below the array's 16. The sphere-map line uses viewNormal from the shared body, so it
// has to come last.
const char kBonesEnvVs[] = KV_GS_VS_SKIN_DECL KV_GS_VS_SKIN_TOON_DECL
    "varying lowp vec2 v_env;\n"
    "void main() {\n" KV_GS_VS_SKIN_TOON_BODY
    "  v_env = viewNormal.xy * 0.5 + 0.5;\n"
    "}\n";
// The same sum as kToonEnvMapFs but without the added u_color, which therefore cannot tint a
// skinned model here.
const char kBonesEnvFs[] = KV_GS_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp sampler2D u_textureEnv;\n"
    "uniform lowp sampler2D u_textureToon;\n"
    "varying lowp vec2 v_uv;\n"
    "varying mediump vec2 v_toon;\n"
    "varying lowp vec2 v_env;\n"
    "void main() {\n"
    "  lowp vec4 toon = texture2D(u_textureToon, v_toon);\n"
    "  lowp vec4 tex = texture2D(u_texture, v_uv);\n"
    "  lowp vec4 env = texture2D(u_textureEnv, v_env);\n"
    "  gl_FragColor = toon * tex + env * tex.w;\n"
    "}\n";

// The fog body comes last because it reads the gl_Position that the skinning body has just set.
const char kBonesFogVs[] = KV_GS_VS_SKIN_DECL KV_GS_VS_SKIN_TOON_DECL KV_GS_VS_FOG_DECL
    "void main() {\n" KV_GS_VS_SKIN_TOON_BODY KV_GS_VS_FOG_BODY "}\n";
// Serves both the skinned slot 61 and the rigid slot 62: it relies only on v_uv, v_toon and v_fog,
// which kBonesFogVs and kToonFogVs both write.
const char kToonFogFs[] = KV_GS_FS_TOON_DECL KV_GS_FS_FOG_DECL
    "void main() {\n" KV_GS_FS_TOON_SAMPLES
    "  lowp vec4 c = toon * tex;\n" KV_GS_FS_FOG_APPLY "}\n";

// The rigid counterpart of kBonesFogVs, with the ramp row taken from u_color.w instead of row 0.
// Used by slots 62 and 63.
const char kToonFogVs[] = KV_GS_VS_TOON_DECL KV_GS_VS_FOG_DECL
    "void main() {\n" KV_GS_VS_TOON_BODY KV_GS_VS_FOG_BODY "}\n";
// Turns the shaded colour to grey before the fog is mixed in, so the fog keeps its own hue.
// u_color.xyz tints the grey: (1, 1, 1) leaves it neutral.
const char kToonFogGreyFs[] = KV_GS_FS_TOON_DECL KV_GS_FS_FOG_DECL KV_GS_LUMINANCE
    "void main() {\n" KV_GS_FS_TOON_SAMPLES
    "  lowp vec4 c = toon * tex;\n"
    "  c = vec4(dot(c.rgb, kLuminance) * u_color.xyz, c.a);\n" KV_GS_FS_FOG_APPLY "}\n";

// Skins position and normal like the other bone shaders but leaves out light and ramp, so it goes
// with a fragment source that draws nothing but the reflection.
const char kBonesEnvOnlyVs[] = KV_GS_VS_SKIN_DECL
    "uniform lowp vec4 u_color;\n"
    "varying lowp vec2 v_env;\n"
    "void main() {\n"
    "  mediump vec3 n;\n"
    "  gl_Position = skinnedClip(n);\n"
    "  v_env = (u_MTXmodelViewInv * vec4(n, 1.0)).xy * 0.5 + 0.5;\n"
    "  v_uv = a_texCoord;\n"
    "}\n";
// The model's own texture plays no part: the pixel, alpha included, is the reflection's. The
// sampler is still uniform 9 on unit 1, so the picture has to be bound there and not on unit 0.
const char kEnvOnlyFs[] = KV_GS_FS_HEAD
    "uniform lowp sampler2D u_textureEnv;\n"
    "varying lowp vec2 v_env;\n"
    "void main() { gl_FragColor = texture2D(u_textureEnv, v_env); }\n";

// Passes on the sphere-map coordinate, which KV_GS_VS_ENV_DECL declares together with u_MTXview;
// that is why slot 65 lists the view matrix.
const char kWindVs[] = KV_GS_VS_POS
    "attribute lowp vec2 a_texCoord;\n"
    "attribute lowp vec4 a_normal;\n"
    "attribute lowp vec4 a_color;\n"
    "uniform mediump mat4 u_MTXmodelViewInv;\n"
    "uniform lowp vec4 u_VECcolorAmbient;\n"
    "uniform mediump vec4 u_VEClightDir;\n"
    "uniform lowp vec4 u_color;\n"
    "uniform mediump float u_anim;\n"
    "varying lowp vec2 v_uv;\n"
    "varying lowp vec4 v_color;\n" KV_GS_VS_ENV_DECL
    "void main() {\n"
    "  v_uv = a_texCoord;\n"
    "  v_color = a_color;\n" KV_GS_VS_ENV_BODY
    "  gl_Position = u_MTXmodelViewProj * a_position;\n"
    "}\n";
// Only the alpha of the second texture counts. Looked up by the normal, it fades the surface
// according to how it is turned to the camera, while the colour stays that of the first texture.
const char kWindFs[] = KV_GS_FS_HEAD
    "uniform lowp sampler2D u_texture;\n"
    "uniform lowp sampler2D u_textureEnv;\n"
    "varying lowp vec2 v_uv;\n"
    "varying lowp vec4 v_color;\n"
    "varying lowp vec2 v_env;\n"
    "void main() {\n"
    "  lowp vec4 t = texture2D(u_texture, v_uv);\n"
    "  t.w *= texture2D(u_textureEnv, v_env).w;\n"
    "  gl_FragColor = t;\n"
    "}\n";

// ---- the table (uniforms in fetch order)

using U = GameShaderDesc::Uniform;
// The id is the contract with the C++ side, and the GLSL name may differ between shaders: 4 is
// u_color or u_VECcolor, 7 is u_VEClightDir or u_VEClight, and 9 is the reflection, blur or shadow
// map. Ids from 11 up mean something different in each shader.
#define KV_GS_MVP U{0, "u_MTXmodelViewProj"}
#define KV_GS_MVINV U{1, "u_MTXmodelViewInv"}
#define KV_GS_MV U{2, "u_MTXmodelView"}
#define KV_GS_VIEW U{3, "u_MTXview"}
#define KV_GS_AMBIENT U{5, "u_VECcolorAmbient"}
#define KV_GS_TEX U{8, "u_texture"}
#define KV_GS_ENV U{9, "u_textureEnv"}
#define KV_GS_TOON U{10, "u_textureToon"}
#define KV_GS_COLOR U{4, "u_color"}
#define KV_GS_LIGHTDIR U{7, "u_VEClightDir"}

// Rows stand in slot order without gaps, because gameShaderDesc finds a row by subtracting the
// first slot. A row holds slot, class name, attribute mask, uniforms, own samplers, vertex and
// fragment source, then the vertex snippet and the fragment snippet. A uniform or attribute used
// in a source has to be listed in its row too, or it gets no location from here. Array uniforms
// such as u_bones are named without an index.
const GameShaderDesc kGameShaders[kGameShaderCount] = {
    {37, "r::ShaderMapUv", kGsP | kGsT | kGsC, {KV_GS_COLOR}, 0, kMapUvVs, kMapUvFs, nullptr, nullptr},
    {38, "r::ShaderColorConstantDepth", kGsP, {KV_GS_MVP, KV_GS_COLOR}, 0, kConstantDepthVs, kUniformColourFs,
     nullptr, nullptr},
    {39, "r::ShaderColorLightFog", kGsP | kGsC | kGsN,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_MV, KV_GS_AMBIENT, U{4, "u_VECcolor"}, U{7, "u_VEClight"}, U{11, "u_VECcamPos"},
      U{12, "u_VECcolorFog"}, U{13, "u_VECfogDefs"}},
     0, kLightFogVs, kVertexColourFs, kSingleLightSnippet, nullptr},
    {40, "r::ShaderColorLightFogInv", kGsP | kGsC | kGsN,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_MV, KV_GS_AMBIENT, U{4, "u_VECcolor"}, U{7, "u_VEClight"}, U{11, "u_VECcamPos"}},
     0, kLightFogInvVs, kVertexColourFs, nullptr, nullptr},
    {41, "r::ShaderShadowMapInvisible", kGsP | kGsC | kGsN | kGsT,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_AMBIENT, U{4, "u_VECcolor"}, U{7, "u_VEClight"}, KV_GS_TEX,
      U{9, "u_textureShadowMap"}, U{11, "u_MTXlightViewProj"}, U{12, "u_MTXmodel"}},
     kGsUnit1, kShadowReceiverVs, kShadowInvisibleFs, nullptr, nullptr},
    {42, "ShaderBlur", kGsP, {KV_GS_TEX, U{11, "u_xyPixelSize_zIteration_wDummy"}, U{12, "u_uv"}}, 0, kBlurVs,
     kBlurFs, nullptr, kTwoColourBlurSnippet},
    {43, "ShaderBloom", kGsP | kGsT, {KV_GS_TEX, U{9, "u_textureBlur"}}, kGsUnit1, kScreenTexturedVs, kBloomFs,
     nullptr, nullptr},
    {44, "ShaderBlur1stBloom", kGsP, {KV_GS_TEX, U{11, "u_xyPixelSize_zIteration_wDummy"}, U{12, "u_uv"}}, 0,
     kBlurVs, kBlurFirstBloomFs, nullptr, kTwoColourBlurSnippet},
    {45, "ShaderBlurPost", kGsP | kGsT, {KV_GS_TEX, U{9, "u_textureBlur"}, U{11, "u_time"}}, kGsUnit1,
     kScreenTexturedVs, kBlurPostFs, nullptr, nullptr},
    {46, "ShaderShadowMapGenerate", kGsP, {KV_GS_MVP}, 0, kShadowGenerateVs, kShadowGenerateFs, nullptr, nullptr},
    {47, "ShaderTextureDepthDebug", kGsP | kGsT, {KV_GS_MVP, KV_GS_TEX, U{6, "u_uv"}}, 0, kDepthDebugVs,
     kDepthDebugFs, nullptr, nullptr},
    {48, "r::ShaderShadowMapColor", kGsP | kGsC | kGsN | kGsT,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_AMBIENT, U{4, "u_VECcolor"}, U{7, "u_VEClight"}, KV_GS_TEX,
      U{9, "u_textureShadowMap"}, U{11, "u_MTXlightViewProj"}, U{12, "u_MTXmodel"}},
     kGsUnit1, kShadowReceiverVs, kShadowColourFs, nullptr, nullptr},
    {49, "kv::ShaderTextureSpriteMenuBg", kGsP | kGsT,
     {KV_GS_MVP, KV_GS_TEX, U{11, "u_colorLuminance"}, U{12, "u_screenSize"}, U{6, "u_uv"}, KV_GS_COLOR}, 0,
     kMenuBgVs, kMenuBgFs, nullptr, nullptr},
    {50, "kv::ShaderCardTimer", kGsP, {KV_GS_MVP, KV_GS_COLOR, U{11, "u_positions"}}, 0, kCardTimerVs,
     kUniformColourFs, nullptr, nullptr},
    {51, "kv::ShaderEgg", kGsP | kGsT | kGsN,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_VIEW, KV_GS_TEX, KV_GS_ENV, KV_GS_TOON, U{11, "u_textureEnv2"}, KV_GS_COLOR,
      KV_GS_AMBIENT, KV_GS_LIGHTDIR},
     kGsUnit1 | kGsUnit2 | kGsUnit3, kToonEnvVs, kEggFs, nullptr, nullptr},
    {52, "kv::ShaderScrollFlicker", kGsP | kGsT | kGsN | kGsC,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_TEX, KV_GS_COLOR, KV_GS_AMBIENT, KV_GS_LIGHTDIR}, 0, kScrollFlickerVs,
     kScrollFlickerFs, nullptr, nullptr},
    {53, "kv::ShaderToonEmissive", kGsP | kGsT | kGsN,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_TEX, KV_GS_TOON, KV_GS_COLOR, KV_GS_AMBIENT, KV_GS_LIGHTDIR}, kGsUnit2, kToonVs,
     kToonEmissiveFs, nullptr, nullptr},
    {54, "kv::ShaderSphericalReflectionTexture", kGsP | kGsT | kGsN,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_MV, KV_GS_TEX, KV_GS_ENV}, kGsUnit1, kSphereReflectVs, kSphereReflectFs, nullptr,
     nullptr},
    {55, "kv::ShaderFirePillar", kGsP | kGsT | kGsN,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_TEX, KV_GS_ENV, KV_GS_AMBIENT, KV_GS_LIGHTDIR, KV_GS_COLOR, U{11, "u_anim"}},
     kGsUnit1, kFirePillarVs, kFirePillarFs, nullptr, nullptr},
    {56, "kv::ShaderToon", kGsP | kGsT | kGsN,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_TEX, KV_GS_TOON, KV_GS_COLOR, KV_GS_AMBIENT, KV_GS_LIGHTDIR}, kGsUnit2, kToonVs,
     kToonFs, nullptr, nullptr},
    {57, "kv::ShaderToonEnvMap", kGsP | kGsT | kGsN,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_VIEW, KV_GS_TEX, KV_GS_ENV, KV_GS_TOON, KV_GS_COLOR, KV_GS_AMBIENT,
      KV_GS_LIGHTDIR},
     kGsUnit1 | kGsUnit2, kToonEnvVs, kToonEnvMapFs, nullptr, nullptr},
    {58, "kv::ShaderToonEnvMapComb", kGsP | kGsT | kGsN,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_VIEW, KV_GS_TEX, KV_GS_TOON, KV_GS_COLOR, U{5, "u_colorAmbient"},
      KV_GS_LIGHTDIR},
     kGsUnit2, kToonEnvCombVs, kToonEnvCombFs, nullptr, nullptr},
    {59, "kv::ShaderToonEnvMapEmissive", kGsP | kGsT | kGsN,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_VIEW, KV_GS_TEX, KV_GS_ENV, KV_GS_TOON, KV_GS_COLOR, KV_GS_AMBIENT,
      KV_GS_LIGHTDIR},
     kGsUnit1 | kGsUnit2, kToonEnvVs, kToonEnvEmissiveFs, nullptr, nullptr},
    {60, "kv::ShaderBones2TextureEnv", kGsP | kGsT | kGsW | kGsN,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_TEX, KV_GS_ENV, KV_GS_TOON, U{11, "u_bones"}, KV_GS_COLOR, KV_GS_AMBIENT,
      U{7, "u_VEClight"}},
     kGsUnit2, kBonesEnvVs, kBonesEnvFs, nullptr, nullptr},
    {61, "kv::ShaderBones2TextureFog", kGsP | kGsT | kGsW | kGsN,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_TEX, KV_GS_TOON, U{11, "u_bones"}, U{12, "u_VECcolorFog"}, U{13, "u_fogValue"},
      KV_GS_COLOR, KV_GS_AMBIENT, U{7, "u_VEClight"}},
     kGsUnit2, kBonesFogVs, kToonFogFs, nullptr, nullptr},
    {62, "kv::ShaderToonFog", kGsP | kGsT | kGsN,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_TEX, KV_GS_TOON, KV_GS_COLOR, KV_GS_AMBIENT, KV_GS_LIGHTDIR,
      U{12, "u_VECcolorFog"}, U{13, "u_fogValue"}},
     kGsUnit2, kToonFogVs, kToonFogFs, nullptr, nullptr},
    {63, "kv::ShaderToonFogGrayscale", kGsP | kGsT | kGsN,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_TEX, KV_GS_TOON, KV_GS_COLOR, KV_GS_AMBIENT, KV_GS_LIGHTDIR,
      U{12, "u_VECcolorFog"}, U{13, "u_fogValue"}},
     kGsUnit2, kToonFogVs, kToonFogGreyFs, nullptr, nullptr},
    {64, "kv::ShaderBones2EnvOnly", kGsP | kGsT | kGsW | kGsN,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_ENV, U{11, "u_bones"}, KV_GS_COLOR}, kGsUnit1, kBonesEnvOnlyVs, kEnvOnlyFs,
     nullptr, nullptr},
    {65, "kv::ShaderWind", kGsP | kGsT | kGsN | kGsC,
     {KV_GS_MVP, KV_GS_MVINV, KV_GS_VIEW, KV_GS_TEX, KV_GS_ENV, KV_GS_AMBIENT, KV_GS_LIGHTDIR, KV_GS_COLOR,
      U{11, "u_anim"}},
     kGsUnit1, kWindVs, kWindFs, nullptr, nullptr},
};

// The order in which the set is built, separate from the table's order. Each slot from 37 to 65
// must appear once: a slot left out is never built, and one without a table row would make the
// loops below dereference null.
const int32_t kGameShaderOrder[kGameShaderCount] = {37, 38, 41, 48, 46, 39, 42, 45, 43, 44, 40, 47, 49, 50, 51,
                                                    52, 53, 54, 55, 65, 56, 57, 59, 58, 60, 64, 61, 62, 63};

// Where the compiler does not define GL_ES, the precision words become empty macros. The text has
// to stand before the snippets and sources, which use those words.
const char kGameShaderPrologue[] = "#ifndef GL_ES\n#define lowp\n#define mediump\n#define highp\n#endif\n";

// Creates the named class of a slot, so that a shader's dynamic type matches the class name in its
// table row. A new row needs a case here as well; without one the slot gets a null object. The
// leading :: picks the classes outside any namespace.
f::ShaderI* makeGameShaderObject(int32_t slot) {
    switch (slot) {
#define KV_GS_CASE(name, n) \
    case n: return new name();
        KV_GS_CASE(r::ShaderMapUv, 37) KV_GS_CASE(r::ShaderColorConstantDepth, 38)
        KV_GS_CASE(r::ShaderColorLightFog, 39) KV_GS_CASE(r::ShaderColorLightFogInv, 40)
        KV_GS_CASE(r::ShaderShadowMapInvisible, 41) KV_GS_CASE(::ShaderBlur, 42) KV_GS_CASE(::ShaderBloom, 43)
        KV_GS_CASE(::ShaderBlur1stBloom, 44) KV_GS_CASE(::ShaderBlurPost, 45) KV_GS_CASE(::ShaderShadowMapGenerate, 46)
        KV_GS_CASE(::ShaderTextureDepthDebug, 47) KV_GS_CASE(r::ShaderShadowMapColor, 48)
        KV_GS_CASE(ShaderTextureSpriteMenuBg, 49) KV_GS_CASE(ShaderCardTimer, 50) KV_GS_CASE(ShaderEgg, 51)
        KV_GS_CASE(ShaderScrollFlicker, 52) KV_GS_CASE(ShaderToonEmissive, 53)
        KV_GS_CASE(ShaderSphericalReflectionTexture, 54) KV_GS_CASE(ShaderFirePillar, 55) KV_GS_CASE(ShaderToon, 56)
        KV_GS_CASE(ShaderToonEnvMap, 57) KV_GS_CASE(ShaderToonEnvMapComb, 58)
        KV_GS_CASE(ShaderToonEnvMapEmissive, 59) KV_GS_CASE(ShaderBones2TextureEnv, 60)
        KV_GS_CASE(ShaderBones2TextureFog, 61) KV_GS_CASE(ShaderToonFog, 62) KV_GS_CASE(ShaderToonFogGrayscale, 63)
        KV_GS_CASE(ShaderBones2EnvOnly, 64) KV_GS_CASE(ShaderWind, 65)
#undef KV_GS_CASE
        default: return nullptr;
    }
}

// The platform keeps the driver's words to itself once a build fails:
// build the two stages again here to have them for the error record.
std::string gameShaderBuildLog(const GameShaderDesc& desc) {
    // Every step below calls through f::gl(), so without loaded functions there is only this text
    // to return.
    if (!f::glApiLoaded()) return "no GL functions loaded";
    std::string log;
    GLuint stages[2] = {0, 0};
    const GLenum types[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    const char* sources[2] = {desc.vertex, desc.fragment};
    const char* snippets[2] = {desc.vertexSnippet, desc.fragmentSnippet};
    bool compiled = true;
    for (int i = 0; i < 2; ++i) {
        stages[i] = f::gl().CreateShader(types[i]);
        if (stages[i] == 0) {
            log += "no shader object; ";
            compiled = false;
            // Goes on to the other stage, so that one record can hold the messages of both.
            continue;
        }
        // Prologue, snippet, source: the snippet's functions must be defined before main calls
        // them. A missing snippet becomes an empty string because GL gets three texts and, with
        // null lengths, reads each up to its terminating zero.
        const GLchar* texts[3] = {kGameShaderPrologue, snippets[i] ? snippets[i] : "", sources[i] ? sources[i] : ""};
        f::gl().ShaderSource(stages[i], 3, texts, nullptr);
        f::gl().CompileShader(stages[i]);
        GLint ok = GL_FALSE;
        f::gl().GetShaderiv(stages[i], GL_COMPILE_STATUS, &ok);
        if (ok != GL_TRUE) {
            char text[1024] = {};
            // The array starts zeroed and GL is told one byte less than its size, so the text ends
            // in a zero even when a long log is cut at the limit.
            f::gl().GetShaderInfoLog(stages[i], sizeof text - 1, nullptr, text);
            log += std::string(i == 0 ? "vertex: " : "fragment: ") + text;
            compiled = false;
        }
    }
    // Linking is tried only with two compiled stages; otherwise the link message would merely
    // repeat that a stage is bad.
    if (compiled) {
        const GLuint program = f::gl().CreateProgram();
        if (program != 0) {
            f::gl().AttachShader(program, stages[0]);
            f::gl().AttachShader(program, stages[1]);
            // A temporary GameShader lends its bindAttributes, so the probe links with the same
            // locations as the real build. This must happen before LinkProgram, which is when GL
            // applies them.
            GameShader binder(desc);
            binder.program = program;
            binder.bindAttributes();
            binder.program = 0;  // the probe must not delete what it does not own
            f::gl().LinkProgram(program);
            GLint linked = GL_FALSE;
            f::gl().GetProgramiv(program, GL_LINK_STATUS, &linked);
            if (linked != GL_TRUE) {
                char text[1024] = {};
                f::gl().GetProgramInfoLog(program, sizeof text - 1, nullptr, text);
                log += std::string("link: ") + text;
            }
            f::gl().DeleteProgram(program);
        }
    }
    // Runs on every path past the first check, also after a failed compile. A stage that was never
    // created is 0 and is skipped.
    for (GLuint stage : stages)
        if (stage) f::gl().DeleteShader(stage);
    // An empty log means that both stages compiled and nothing was noted at linking, so the second
    // attempt did not reproduce the failure.
    return log.empty() ? "the platform refused the program" : log;
}

}  // namespace

// The row of a slot, or null outside 37..65. The row is found by position: slot 40 is entry 40 -
// 37 = 3. The pointer goes to static data and stays valid for the whole run.
const GameShaderDesc* gameShaderDesc(int32_t slot) {
    if (slot < kFirstGameShaderSlot || slot >= kFirstGameShaderSlot + kGameShaderCount) return nullptr;
    return &kGameShaders[slot - kFirstGameShaderSlot];
}

const int32_t* gameShaderCreationOrder() { return kGameShaderOrder; }

const char* gameShaderPrologue() { return kGameShaderPrologue; }

namespace {
// Shaders not built since the set was last created (the process's exit
// status reads it).
int32_t g_gameShadersFailed = 0;
}  // namespace

namespace {
// Shared by the immediate and the deferred path, so both count and report alike. Collecting the
// log compiles the shader again, which makes a failure slow and needs the GL context to be
// current.
void recordGameShaderFailure(const GameShaderDesc& desc) {
    const std::string message = "game shader " + std::to_string(desc.slot) + " (" + desc.className + ") was not built";
    f::reportErrorDetail(message.c_str(), gameShaderBuildLog(desc).c_str());
    ++g_gameShadersFailed;
}

// What each deferred slot was given, for the failure's record.
const GameShaderDesc* g_deferredDescs[f::ShaderTable::kSlotCount] = {};

// Called with the outcome of a deferred build. It looks the description up by slot, since the
// callback carries just a number; a success, or a slot that was never given a description, leaves
// the count alone.
void onDeferredGameShaderBuilt(int32_t slot, bool built) {
    const GameShaderDesc* desc = slot >= 0 && slot < f::ShaderTable::kSlotCount ? g_deferredDescs[slot] : nullptr;
    if (!built && desc) recordGameShaderFailure(*desc);
}

// Compares addresses and not slot numbers: a caller's own description for slot 40 is a different
// object, so it gets a plain GameShader working from that description and not the built-in class.
f::ShaderI* makeGameShader(const GameShaderDesc& desc) {
    // The table's own descriptions become their named classes.
    return gameShaderDesc(desc.slot) == &desc ? makeGameShaderObject(desc.slot) : new GameShader(desc);
}
}  // namespace

bool registerGameShader(const GameShaderDesc& desc) {
    // The fragment snippet is passed before the vertex snippet. Both are plain strings, so
    // swapping them would compile here and fail only in GLSL.
    f::ShaderTable::set(desc.slot, makeGameShader(desc), desc.fragmentSnippet, desc.vertexSnippet);
    // Success is read back from the table: a slot with no shader after set counts as a failed
    // build.
    if (f::ShaderTable::get(desc.slot)) return true;
    recordGameShaderFailure(desc);
    return false;
}

// Builds the whole set now and returns how many failed; one failure does not stop the rest.
// Without a platform it returns 0 as well, so 0 alone does not prove that the shaders exist.
int32_t createGameShaders() {
    g_gameShadersFailed = 0;
    if (!f::GfxPlatform::current()) return 0;
    for (int32_t slot : kGameShaderOrder) registerGameShader(*gameShaderDesc(slot));
    return g_gameShadersFailed;
}

// Queues one shader. The address of the description is kept for the callback, so the description
// must outlive the deferred build: a static suits, a local does not. A slot outside the table is
// ignored without a report, which also guards the array write below.
void deferGameShader(const GameShaderDesc& desc) {
    if (desc.slot < 0 || desc.slot >= f::ShaderTable::kSlotCount) return;
    // Stored before defer is called, so the callback finds the description however early it runs.
    g_deferredDescs[desc.slot] = &desc;
    f::ShaderTable::defer(desc.slot, makeGameShader(desc), desc.fragmentSnippet, desc.vertexSnippet,
                          &onDeferredGameShaderBuilt);
}

// Resets the count and queues the set in the same order as createGameShaders. It returns nothing
// because no outcome is known yet; failures are added later by onDeferredGameShaderBuilt.
void deferGameShaders() {
    g_gameShadersFailed = 0;
    if (!f::GfxPlatform::current()) return;
    for (int32_t slot : kGameShaderOrder) deferGameShader(*gameShaderDesc(slot));
}

// After deferGameShaders the number can still grow while builds are outstanding, so an early 0 is
// not a final result.
int32_t failedGameShaderCount() { return g_gameShadersFailed; }

// Releases nothing: the shader objects were handed to f::ShaderTable, and no pointer to them is
// kept here. The failure count stays readable afterwards.
void destroyGameShaders() {}

}  // namespace kv
