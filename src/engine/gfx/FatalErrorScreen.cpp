/*
 * Paints one message over the whole window with raw GL calls. Each draw clears the default
 * framebuffer, then has the platform render the text into a coverage picture if the text or size
 * differs from the last call, uploads that as a texture and lays it on a blended quad. The program
 * is built on the first draw that has a picture to show. Calls need a current GL context, and
 * after a release the next draw rebuilds what it needs.
 */
#include "engine/gfx/FatalErrorScreen.h"

#include <algorithm>
#include <vector>

#include "engine/gfx/GlApi.h"
#include "platform/image/ImageBuffer.h"
#include "platform/services/Platform.h"

namespace f {

namespace {

// Positions arrive already in clip space, so no matrix is needed.
constexpr const char* kFatalVertexShader =
    "attribute vec2 a_position;\n"
    "attribute vec2 a_uv;\n"
    "varying vec2 v_uv;\n"
    "void main() { v_uv = a_uv; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
// An alpha texture samples as black, so the white is fixed here and only the coverage comes from
// the texture.
constexpr const char* kFatalFragmentShader =
    "precision mediump float;\n"
    "uniform sampler2D u_texture;\n"
    "varying vec2 v_uv;\n"
    "void main() { gl_FragColor = vec4(1.0, 1.0, 1.0, texture2D(u_texture, v_uv).a); }\n";

// The background: a dark red, #4A0E0E.
constexpr float kFatalBackground[3] = {74.0f / 255.0f, 14.0f / 255.0f, 14.0f / 255.0f};

// Returns 0 when compilation fails, having deleted the shader object.
GLuint compileFatalShader(GLenum kind, const char* source)
{
    GlApi& g = gl();
    const GLuint shader = g.CreateShader(kind);
    g.ShaderSource(shader, 1, &source, nullptr);
    g.CompileShader(shader);
    GLint compiled = 0;
    g.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == 0) {
        g.DeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

FatalErrorScreen::~FatalErrorScreen()
{
    // The release goes through the GL table, so it is skipped when the table isn't loaded.
    if (glApiLoaded()) {
        release();
    }
}

bool FatalErrorScreen::makeProgram()
{
    if (m_program != 0) {
        return true;
    }
    GlApi& g = gl();
    const GLuint vertex = compileFatalShader(GL_VERTEX_SHADER, kFatalVertexShader);
    const GLuint fragment = compileFatalShader(GL_FRAGMENT_SHADER, kFatalFragmentShader);
    if (vertex == 0 || fragment == 0) {
        return false;
    }
    const GLuint program = g.CreateProgram();
    g.AttachShader(program, vertex);
    g.AttachShader(program, fragment);
    // Locations take effect at link time, so they must be bound before it; draw relies on 0 and 1.
    g.BindAttribLocation(program, 0, "a_position");
    g.BindAttribLocation(program, 1, "a_uv");
    g.LinkProgram(program);
    // The linked program keeps its attached shaders alive, so these handles can go now.
    g.DeleteShader(vertex);
    g.DeleteShader(fragment);
    GLint linked = 0;
    g.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        g.DeleteProgram(program);
        return false;
    }
    m_program = program;
    return true;
}

void FatalErrorScreen::draw(const std::string& text, int width, int height)
{
    // The size check also protects the divisions by width and height below.
    if (!glApiLoaded() || width <= 0 || height <= 0) {
        return;
    }
    GlApi& g = gl();
    g.BindFramebuffer(GL_FRAMEBUFFER, 0);
    g.Viewport(0, 0, width, height);
    g.Disable(GL_DEPTH_TEST);
    g.Disable(GL_CULL_FACE);
    // A scissor left on would limit the clear to its rectangle.
    g.Disable(GL_SCISSOR_TEST);
    g.ClearColor(kFatalBackground[0], kFatalBackground[1], kFatalBackground[2], 1.0f);
    g.Clear(GL_COLOR_BUFFER_BIT);
    // A point is a pixel: about fourteen lines fill the window's height.
    const int margin = std::max(4, height / 40);
    // A height of 720 gives a margin of 18 and a size of 45.
    const float pointSize = float(std::clamp(height / 16, 8, 48));
    if (text != m_drawnText || width != m_drawnWidth || height != m_drawnHeight) {
        m_drawnText = text;
        m_drawnWidth = width;
        m_drawnHeight = height;
        ImageBuffer coverage;
        const int drawn = Platform::drawSystemText(text.c_str(), coverage, pointSize, float(width - 2 * margin));
        if (m_texture == 0) {
            g.GenTextures(1, &m_texture);
        }
        // Zero marks "no picture": if rendering fails, the text is skipped, and isn't tried again
        // until the text or size changes.
        m_textureWidth = 0;
        m_textureHeight = 0;
        if (drawn > 0 && coverage.format == 4 && !coverage.empty()) {
            g.BindTexture(GL_TEXTURE_2D, m_texture);
            // Rows are packed at one byte per pixel; with the default alignment of 4, a width of 5
            // would be read in steps of 8.
            g.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
            g.TexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, coverage.width, coverage.height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                         coverage.pixels.data());
            g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            m_textureWidth = coverage.width;
            m_textureHeight = coverage.height;
        }
    }
    if (m_textureWidth <= 0 || !makeProgram()) {
        return;
    }
    // The text's pixels one to one, from the top-left margin.
    const float x0 = -1.0f + 2.0f * float(margin) / float(width);
    // Clip space spans 2 units with y upwards: height 720 and margin 18 give 1 - 36/720 = 0.95.
    const float y0 = 1.0f - 2.0f * float(margin) / float(height);
    const float x1 = x0 + 2.0f * float(m_textureWidth) / float(width);
    const float y1 = y0 - 2.0f * float(m_textureHeight) / float(height);
    // Strip order, x, y, u, v per corner; v is 0 at the top because the picture's first row is
    // uploaded first.
    const float quad[16] = {x0, y0, 0.0f, 0.0f, x1, y0, 1.0f, 0.0f, x0, y1, 0.0f, 1.0f, x1, y1, 1.0f, 1.0f};
    // With no buffer bound, the attribute pointers below are read as client memory, not as buffer
    // offsets.
    g.BindBuffer(GL_ARRAY_BUFFER, 0);
    g.UseProgram(m_program);
    g.ActiveTexture(GL_TEXTURE0);
    g.BindTexture(GL_TEXTURE_2D, m_texture);
    g.Uniform1i(g.GetUniformLocation(m_program, "u_texture"), 0);
    g.Enable(GL_BLEND);
    g.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    g.EnableVertexAttribArray(0);
    g.EnableVertexAttribArray(1);
    g.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), quad);
    g.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), quad + 2);
    g.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    g.DisableVertexAttribArray(0);
    g.DisableVertexAttribArray(1);
    g.Disable(GL_BLEND);
}

void FatalErrorScreen::release()
{
    GlApi& g = gl();
    if (m_texture != 0) {
        g.DeleteTextures(1, &m_texture);
        m_texture = 0;
    }
    if (m_program != 0) {
        g.DeleteProgram(m_program);
        m_program = 0;
    }
    // Forgetting the text makes the next draw of the same message rebuild its texture.
    m_drawnText.clear();
    m_textureWidth = 0;
    m_textureHeight = 0;
}

}  // namespace f
