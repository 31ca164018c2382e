/*
 * Draws flat rectangles, ready-made text textures and a full-window picture over a frame with one
 * small GL program, in pixels counted from the top left. Drawing happens between begin(), which
 * saves the GL state, builds the program on first use and sets its own state, and end(), which
 * writes the saved state back. The rectangle, text and copy calls rely on the program, buffer and
 * vertex layout that begin() left bound. Text textures are made and dropped separately by the
 * caller. The framebuffer drawn into is one value shared by every overlay.
 */
#include "platform/sdl/SdlOverlay.h"

#include "platform/font/FontUtil.h"
#include "platform/image/ImageBuffer.h"

#include <GLES2/gl2.h>

namespace f {

namespace {

// Turns top-left pixels into clip space, with y flipped. On an 800 by 600 surface the point (200,
// 150) becomes (-0.5, 0.5).
const char* const kOverlayVertexShader =
    "attribute vec2 a_pos;\n"
    "attribute vec2 a_uv;\n"
    "uniform vec2 u_size;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "    v_uv = a_uv;\n"
    "    gl_Position = vec4(a_pos.x / u_size.x * 2.0 - 1.0, 1.0 - a_pos.y / u_size.y * 2.0, 0.0, 1.0);\n"
    "}\n";
// u_textured picks the mode: 0 gives the plain colour, 1 takes the colour with its alpha scaled by
// the texture's alpha (text), 2 shows the texture itself and ignores the colour.
const char* const kOverlayFragmentShader =
    "precision mediump float;\n"
    "uniform vec4 u_colour;\n"
    "uniform float u_textured;\n"
    "uniform sampler2D u_tex;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "    vec4 t = texture2D(u_tex, v_uv);\n"
    "    float a = mix(1.0, t.a, min(u_textured, 1.0));\n"
    "    gl_FragColor = u_textured > 1.5 ? t : vec4(u_colour.rgb, u_colour.a * a);\n"
    "}\n";

// Gives 0 when compilation fails, with the shader object already deleted, so prepare() has only
// the value to test.
GLuint overlayCompile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Not owned here: whoever deletes this framebuffer has to set 0, the window's, or the next begin()
// would bind a dead name.
GLuint g_frameFramebuffer = 0;

}  // namespace

void SdlOverlay::setFrameFramebuffer(unsigned framebuffer) { g_frameFramebuffer = framebuffer; }

unsigned SdlOverlay::frameFramebuffer() { return g_frameFramebuffer; }

// What the overlay changes of the GL state, read before and written back after.
struct SdlOverlay::SavedState {
    GLint program = 0, arrayBuffer = 0, activeTexture = 0, texture = 0, framebuffer = 0, unpack = 4;
    GLint viewport[4] = {};
    GLboolean blend = 0, depth = 0, cull = 0, scissor = 0, stencil = 0;
    GLint blendSrcRgb = 0, blendDstRgb = 0, blendSrcAlpha = 0, blendDstAlpha = 0, equationRgb = 0, equationAlpha = 0;
    GLboolean colourMask[4] = {1, 1, 1, 1};
    struct Attribute {
        GLint enabled = 0, buffer = 0, size = 4, type = GL_FLOAT, normalized = 0, stride = 0;
        void* pointer = nullptr;
    } attributes[2];

    void save() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        // The caller's unit is noted first, then unit 0 is selected, so the binding read next is
        // the one the overlay will replace. Unit 0 stays active until restore().
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
        glGetIntegerv(GL_VIEWPORT, viewport);
        blend = glIsEnabled(GL_BLEND);
        depth = glIsEnabled(GL_DEPTH_TEST);
        cull = glIsEnabled(GL_CULL_FACE);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        stencil = glIsEnabled(GL_STENCIL_TEST);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &equationRgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &equationAlpha);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        for (GLuint i = 0; i < 2; ++i) {
            Attribute& a = attributes[i];
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.enabled);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &a.buffer);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.normalized);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
            glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &a.pointer);
        }
    }
    static void setEnabled(GLenum capability, GLboolean on) { on ? glEnable(capability) : glDisable(capability); }
    void restore() const {
        for (GLuint i = 0; i < 2; ++i) {
            const Attribute& a = attributes[i];
            // glVertexAttribPointer records whichever array buffer is bound at the call, so each
            // attribute's own buffer is bound before its pointer is set. The general array buffer
            // binding can only be put back after this loop.
            glBindBuffer(GL_ARRAY_BUFFER, GLuint(a.buffer));
            glVertexAttribPointer(i, a.size, GLenum(a.type), GLboolean(a.normalized), a.stride, a.pointer);
            a.enabled ? glEnableVertexAttribArray(i) : glDisableVertexAttribArray(i);
        }
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
        glUseProgram(GLuint(program));
        // Unit 0 is still active here, so its texture goes back before the caller's unit is
        // selected. The other order would put the texture on the wrong unit.
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        glActiveTexture(GLenum(activeTexture));
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        setEnabled(GL_BLEND, blend);
        setEnabled(GL_DEPTH_TEST, depth);
        setEnabled(GL_CULL_FACE, cull);
        setEnabled(GL_SCISSOR_TEST, scissor);
        setEnabled(GL_STENCIL_TEST, stencil);
        glBlendFuncSeparate(GLenum(blendSrcRgb), GLenum(blendDstRgb), GLenum(blendSrcAlpha), GLenum(blendDstAlpha));
        glBlendEquationSeparate(GLenum(equationRgb), GLenum(equationAlpha));
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    }
};

SdlOverlay::SdlOverlay() : m_saved(std::make_unique<SavedState>()) {}

// Makes no GL calls: release() must have run while the context was current.
SdlOverlay::~SdlOverlay() = default;

// Builds the program and buffer once; later calls return at the first test. A failure leaves
// m_program at 0, so the next begin() tries again.
bool SdlOverlay::prepare() {
    if (m_program != 0)
        return true;
    const GLuint vertex = overlayCompile(GL_VERTEX_SHADER, kOverlayVertexShader);
    const GLuint fragment = overlayCompile(GL_FRAGMENT_SHADER, kOverlayFragmentShader);
    if (vertex == 0 || fragment == 0) {
        // One of the two may be 0, which glDeleteShader ignores.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return false;
    }
    m_program = glCreateProgram();
    glAttachShader(m_program, vertex);
    glAttachShader(m_program, fragment);
    // Locations count only from the next link, so they are bound before it. begin() and SavedState
    // rely on the attributes being 0 and 1.
    glBindAttribLocation(m_program, 0, "a_pos");
    glBindAttribLocation(m_program, 1, "a_uv");
    glLinkProgram(m_program);
    // Attached shaders are only marked here and go when the program is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(m_program);
        m_program = 0;
        return false;
    }
    glGenBuffers(1, &m_buffer);
    return true;
}

// On false nothing is left to undo: either no state was touched or it was restored already. There
// is one saved state per overlay, so a second begin() before end() would overwrite the caller's
// values.
bool SdlOverlay::begin(int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    m_saved->save();
    if (!prepare()) {
        m_saved->restore();
        return false;
    }
    m_width = width;
    m_height = height;
    glBindFramebuffer(GL_FRAMEBUFFER, g_frameFramebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // Alpha has its own source factor so that an opaque target stays opaque: alpha 0.5 over 1
    // gives 0.5 + 0.5 = 1, where a source-alpha factor would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_program);
    glUniform1i(glGetUniformLocation(m_program, "u_tex"), 0);
    glUniform1f(glGetUniformLocation(m_program, "u_textured"), 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    // Each vertex is four floats, x, y, u, v: a stride of 16 bytes with u at byte 8.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    return true;
}

void SdlOverlay::end() { m_saved->restore(); }

// Two triangles sharing the diagonal from top left to bottom right. For x 10, y 20, w 30, h 40 the
// corners are (10, 20) and (40, 60). The texture coordinates span 0 to 1, which text() uses to lay
// a whole texture over the rectangle.
void SdlOverlay::rect(int x, int y, int w, int h, const float colour[4]) {
    const float x0 = float(x), y0 = float(y), x1 = float(x + w), y1 = float(y + h);
    const float vertices[] = {x0, y0, 0, 0, x1, y0, 1, 0, x1, y1, 1, 1, x0, y0, 0, 0, x1, y1, 1, 1, x0, y1, 0, 1};
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
    glUniform2f(glGetUniformLocation(m_program, "u_size"), float(m_width), float(m_height));
    glUniform4f(glGetUniformLocation(m_program, "u_colour"), colour[0], colour[1], colour[2], colour[3]);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void SdlOverlay::text(const Text& t, int x, int y, const float colour[4]) {
    if (t.texture == 0)
        return;
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glUniform1f(glGetUniformLocation(m_program, "u_textured"), 1.0f);
    rect(x, y, t.width, t.height, colour);
    // Back to plain colour, or the next rect() would be cut out by this text's alpha.
    glUniform1f(glGetUniformLocation(m_program, "u_textured"), 0.0f);
}

// Replaces the window's pixels, hence no blending. The window must be bound first, since begin()
// may have bound the very framebuffer this texture belongs to, and reading a texture while drawing
// into it is undefined. Blending stays off and the window stays bound until end(), so this comes
// last in a begin/end pair.
void SdlOverlay::copyToWindow(unsigned texture) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1f(glGetUniformLocation(m_program, "u_textured"), 2.0f);
    // The texture's first row is the picture's bottom one.
    const float x1 = float(m_width), y1 = float(m_height);
    const float vertices[] = {0, 0, 0, 1, x1, 0, 1, 1, x1, y1, 1, 0, 0, 0, 0, 1, x1, y1, 1, 0, 0, y1, 0, 0};
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
    glUniform2f(glGetUniformLocation(m_program, "u_size"), float(m_width), float(m_height));
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glUniform1f(glGetUniformLocation(m_program, "u_textured"), 0.0f);
}

// Takes top-left pixels like rect(): on a height of 600, y 100 and h 50 give a GL row of 450.
// Negative sizes become 0, which clips everything away, because glScissor rejects them with an
// error and would keep the old box.
void SdlOverlay::clip(int x, int y, int w, int h) {
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom.
    glScissor(x, m_height - y - h, w > 0 ? w : 0, h > 0 ? h : 0);
}

void SdlOverlay::noClip() { glDisable(GL_SCISSOR_TEST); }

// The texture holds only alpha, so one text can be drawn in different colours. Empty text, or text
// that draws no width, gives texture 0, which text() skips. The caller owns the result and hands
// it to dropText().
SdlOverlay::Text SdlOverlay::makeText(const std::string& utf8, float pointSize, float wrapWidth) {
    Text out;
    ImageBuffer image;
    out.drawnWidth = utf8.empty() ? 0 : FontUtil::drawText(utf8, image, pointSize, wrapWidth);
    if (out.drawnWidth > 0 && image.format == 4) {
        out.width = image.width;
        out.height = image.height;
        GLint unpack = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
        // Rows are packed one byte per pixel. With the default alignment of 4, a row 5 pixels wide
        // would be read as 8 bytes and the text would shear.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glGenTextures(1, &out.texture);
        glBindTexture(GL_TEXTURE_2D, out.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, image.width, image.height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                     image.pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // OpenGL ES 2.0 samples a texture whose sides are not powers of two only with clamped
        // edges and no mipmap filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    }
    return out;
}

void SdlOverlay::dropText(Text& text) {
    if (text.texture != 0)
        glDeleteTextures(1, &text.texture);
    // Clearing the name makes a second drop harmless and a later text() draw nothing.
    text = Text();
}

// Needs the context current. With the names back at 0, a later begin() builds everything anew.
void SdlOverlay::release() {
    if (m_buffer != 0)
        glDeleteBuffers(1, &m_buffer);
    if (m_program != 0)
        glDeleteProgram(m_program);
    m_buffer = 0;
    m_program = 0;
}

}  // namespace f
