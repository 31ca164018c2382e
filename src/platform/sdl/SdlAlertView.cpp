#include "platform/sdl/SdlAlertView.h"

#include "platform/device/DeviceProfile.h"
#include "platform/font/FontUtil.h"
#include "platform/image/ImageBuffer.h"
#include "platform/services/Platform.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace f {

namespace {

const char* const kAlertVertexShader =
    "attribute vec2 a_pos;\n"
    "attribute vec2 a_uv;\n"
    "uniform vec2 u_size;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "    v_uv = a_uv;\n"
    "    gl_Position = vec4(a_pos.x / u_size.x * 2.0 - 1.0, 1.0 - a_pos.y / u_size.y * 2.0, 0.0, 1.0);\n"
    "}\n";
const char* const kAlertFragmentShader =
    "precision mediump float;\n"
    "uniform vec4 u_colour;\n"
    "uniform float u_textured;\n"
    "uniform sampler2D u_tex;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "    float a = mix(1.0, texture2D(u_tex, v_uv).a, u_textured);\n"
    "    gl_FragColor = vec4(u_colour.rgb, u_colour.a * a);\n"
    "}\n";

const float kAlertDim[4] = {0.0f, 0.0f, 0.0f, 0.6f};
const float kAlertEdge[4] = {0.55f, 0.62f, 0.78f, 1.0f};
const float kAlertPanel[4] = {0.11f, 0.14f, 0.22f, 1.0f};
const float kAlertTitle[4] = {1.0f, 0.84f, 0.38f, 1.0f};
const float kAlertWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// The first button is the one the alert expects.
const float kAlertFirstButton[4] = {0.22f, 0.55f, 0.24f, 1.0f};
const float kAlertOtherButton[4] = {0.28f, 0.34f, 0.48f, 1.0f};

GLuint alertCompile(GLenum kind, const char* source) {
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

// What the alert changes of the GL state, read before and written back after.
struct AlertSavedGl {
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
            glBindBuffer(GL_ARRAY_BUFFER, GLuint(a.buffer));
            glVertexAttribPointer(i, a.size, GLenum(a.type), GLboolean(a.normalized), a.stride, a.pointer);
            a.enabled ? glEnableVertexAttribArray(i) : glDisableVertexAttribArray(i);
        }
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
        glUseProgram(GLuint(program));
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

std::string alertKey(int width, int height) {
    std::string key = Platform::alertTitle() + '\x1f' + Platform::alertMessage();
    for (const AlertButton& b : Platform::alertButtons())
        key += '\x1f' + b.title;
    return key + '\x1f' + std::to_string(width) + 'x' + std::to_string(height) + '@' +
           std::to_string(DeviceProfile::contentScale);
}

}  // namespace

SdlAlertView::~SdlAlertView() = default;

const AlertLayout& SdlAlertView::layoutFor(int width, int height) {
    if (!Platform::isAlertShown()) {
        m_layout = AlertLayout();
        return m_layout;
    }
    std::vector<std::string> labels;
    for (const AlertButton& b : Platform::alertButtons())
        labels.push_back(b.title);
    m_layout.lay(Platform::alertTitle(), Platform::alertMessage(), labels, width, height, DeviceProfile::contentScale);
    return m_layout;
}

bool SdlAlertView::pointerDown(int x, int y, int width, int height) {
    if (!Platform::isAlertShown())
        return false;
    m_pressed = layoutFor(width, height).buttonAt(x, y);
    return true;
}

bool SdlAlertView::pointerUp(int x, int y, int width, int height) {
    if (m_pressed == kNoPress)
        return false;
    const int pressed = m_pressed;
    m_pressed = kNoPress;
    if (Platform::isAlertShown() && pressed >= 0 && layoutFor(width, height).buttonAt(x, y) == pressed)
        Platform::pressAlertButton(pressed);
    return true;
}

bool SdlAlertView::prepare() {
    if (m_program != 0)
        return true;
    const GLuint vertex = alertCompile(GL_VERTEX_SHADER, kAlertVertexShader);
    const GLuint fragment = alertCompile(GL_FRAGMENT_SHADER, kAlertFragmentShader);
    if (vertex == 0 || fragment == 0) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return false;
    }
    m_program = glCreateProgram();
    glAttachShader(m_program, vertex);
    glAttachShader(m_program, fragment);
    glBindAttribLocation(m_program, 0, "a_pos");
    glBindAttribLocation(m_program, 1, "a_uv");
    glLinkProgram(m_program);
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

void SdlAlertView::dropTexts() {
    for (TextTexture& t : m_texts) {
        if (t.texture != 0)
            glDeleteTextures(1, &t.texture);
    }
    m_texts.clear();
}

void SdlAlertView::uploadTexts() {
    dropTexts();
    std::vector<std::pair<std::string, float>> texts = {{Platform::alertTitle(), m_layout.titleSize},
                                                        {Platform::alertMessage(), m_layout.messageSize}};
    for (const AlertButton& b : Platform::alertButtons())
        texts.emplace_back(b.title, m_layout.buttonSize);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t i = 0; i < texts.size(); ++i) {
        TextTexture out;
        ImageBuffer image;
        // The title and the message wrap; a button's label stays one line.
        const float wrap = i < 2 ? float(m_layout.textWidth) : 0.0f;
        out.drawnWidth = texts[i].first.empty() ? 0 : FontUtil::drawText(texts[i].first, image, texts[i].second, wrap);
        if (out.drawnWidth > 0 && image.format == 4) {
            out.width = image.width;
            out.height = image.height;
            glGenTextures(1, &out.texture);
            glBindTexture(GL_TEXTURE_2D, out.texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, image.width, image.height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                         image.pixels.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        m_texts.push_back(out);
    }
}

void SdlAlertView::rect(int x, int y, int w, int h, const float colour[4], int width, int height) {
    const float x0 = float(x), y0 = float(y), x1 = float(x + w), y1 = float(y + h);
    const float vertices[] = {x0, y0, 0, 0, x1, y0, 1, 0, x1, y1, 1, 1, x0, y0, 0, 0, x1, y1, 1, 1, x0, y1, 0, 1};
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
    glUniform2f(glGetUniformLocation(m_program, "u_size"), float(width), float(height));
    glUniform4f(glGetUniformLocation(m_program, "u_colour"), colour[0], colour[1], colour[2], colour[3]);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void SdlAlertView::text(const TextTexture& t, int x, int y, const float colour[4], int width, int height) {
    if (t.texture == 0)
        return;
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glUniform1f(glGetUniformLocation(m_program, "u_textured"), 1.0f);
    rect(x, y, t.width, t.height, colour, width, height);
    glUniform1f(glGetUniformLocation(m_program, "u_textured"), 0.0f);
}

void SdlAlertView::draw(int width, int height) {
    if (!Platform::isAlertShown() || width <= 0 || height <= 0)
        return;
    AlertSavedGl saved;
    saved.save();
    if (!prepare()) {
        saved.restore();
        return;
    }
    const std::string key = alertKey(width, height);
    if (key != m_key) {
        m_key = key;
        layoutFor(width, height);
        uploadTexts();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_program);
    glUniform1i(glGetUniformLocation(m_program, "u_tex"), 0);
    glUniform1f(glGetUniformLocation(m_program, "u_textured"), 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));

    const AlertLayout& l = m_layout;
    const int edge = std::max(1, int(2.0f * DeviceProfile::contentScale));
    rect(0, 0, width, height, kAlertDim, width, height);
    rect(l.panel.x - edge, l.panel.y - edge, l.panel.w + 2 * edge, l.panel.h + 2 * edge, kAlertEdge, width, height);
    rect(l.panel.x, l.panel.y, l.panel.w, l.panel.h, kAlertPanel, width, height);
    // The image holds a pad of empty rows above the text.
    const int titlePad = FontUtil::padRows(l.titleSize);
    if (m_texts.size() >= 2) {
        text(m_texts[0], l.panel.x + (l.panel.w - m_texts[0].drawnWidth) / 2, l.title.y - titlePad, kAlertTitle, width,
             height);
        text(m_texts[1], l.message.x, l.message.y - FontUtil::padRows(l.messageSize), kAlertWhite, width, height);
    }
    for (size_t i = 0; i < l.buttons.size(); ++i) {
        const AlertLayout::Rect& b = l.buttons[i];
        rect(b.x, b.y, b.w, b.h, i == 0 ? kAlertFirstButton : kAlertOtherButton, width, height);
        if (i + 2 < m_texts.size()) {
            const TextTexture& label = m_texts[i + 2];
            FontUtil::Size size;
            FontUtil::measure(Platform::alertButtons()[i].title, l.buttonSize, 0.0f, size);
            text(label, b.x + (b.w - label.drawnWidth) / 2, b.y + (b.h - size.height) / 2 - FontUtil::padRows(l.buttonSize),
                 kAlertWhite, width, height);
        }
    }
    saved.restore();
}

void SdlAlertView::release() {
    dropTexts();
    if (m_buffer != 0)
        glDeleteBuffers(1, &m_buffer);
    if (m_program != 0)
        glDeleteProgram(m_program);
    m_buffer = 0;
    m_program = 0;
    m_key.clear();
}

}  // namespace f
