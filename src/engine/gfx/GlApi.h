/*
 * Turns two lists of GL functions into a struct of function pointers, plus the calls that fill,
 * empty and reach it. Each list row serves twice: here it declares a member with the right
 * signature, and in GlApi.cpp it yields the lookup of that same name, so adding an entry point
 * takes one new row. The list a row sits in decides whether its absence makes loading fail or just
 * leaves a null pointer. loadGlApi must succeed before the first call through gl(), because until
 * then, and again after unloadGlApi, the pointers are null. With GL_GLES_PROTOTYPES set to 0 ahead
 * of the include, the GL header supplies its types and constants but no gl* declarations.
 */
#pragma once

// The OpenGL ES 2.0 entry points the engine calls, as one process-wide table
// filled from a loader the shell hands in at start-up: the engine links no GL
// or windowing library, and a test can wrap the table to see every call.
// Engine sources call through f::gl(), never the gl* symbols directly.

#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <string>

// X(return type, name without the gl prefix, parameter list). Required: the
// table is unusable without them.
#define KV_GL_REQUIRED_FUNCTIONS(X)                                                                      \
    X(void, ActiveTexture, (GLenum))                                                                     \
    X(void, AttachShader, (GLuint, GLuint))                                                              \
    X(void, BindAttribLocation, (GLuint, GLuint, const GLchar*))                                         \
    X(void, BindBuffer, (GLenum, GLuint))                                                                \
    X(void, BindFramebuffer, (GLenum, GLuint))                                                           \
    X(void, BindRenderbuffer, (GLenum, GLuint))                                                          \
    X(void, BindTexture, (GLenum, GLuint))                                                               \
    X(void, BlendEquation, (GLenum))                                                                     \
    X(void, BlendFunc, (GLenum, GLenum))                                                                 \
    X(void, BufferData, (GLenum, GLsizeiptr, const void*, GLenum))                                       \
    X(void, BufferSubData, (GLenum, GLintptr, GLsizeiptr, const void*))                                  \
    X(GLenum, CheckFramebufferStatus, (GLenum))                                                          \
    X(void, Clear, (GLbitfield))                                                                         \
    X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                            \
    X(void, ClearDepthf, (GLfloat))                                                                      \
    X(void, ColorMask, (GLboolean, GLboolean, GLboolean, GLboolean))                                     \
    X(void, CompileShader, (GLuint))                                                                     \
    X(void, CompressedTexImage2D, (GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*)) \
    X(GLuint, CreateProgram, ())                                                                         \
    X(GLuint, CreateShader, (GLenum))                                                                    \
    X(void, CullFace, (GLenum))                                                                          \
    X(void, DeleteBuffers, (GLsizei, const GLuint*))                                                     \
    X(void, DeleteFramebuffers, (GLsizei, const GLuint*))                                                \
    X(void, DeleteProgram, (GLuint))                                                                     \
    X(void, DeleteRenderbuffers, (GLsizei, const GLuint*))                                               \
    X(void, DeleteShader, (GLuint))                                                                      \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                                    \
    X(void, DepthFunc, (GLenum))                                                                         \
    X(void, DepthMask, (GLboolean))                                                                      \
    X(void, Disable, (GLenum))                                                                           \
    X(void, DisableVertexAttribArray, (GLuint))                                                          \
    X(void, DrawArrays, (GLenum, GLint, GLsizei))                                                        \
    X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))                                        \
    X(void, Enable, (GLenum))                                                                            \
    X(void, EnableVertexAttribArray, (GLuint))                                                           \
    X(void, Finish, ())                                                                                  \
    X(void, FramebufferRenderbuffer, (GLenum, GLenum, GLenum, GLuint))                                   \
    X(void, FramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint))                               \
    X(void, GenBuffers, (GLsizei, GLuint*))                                                              \
    X(void, GenFramebuffers, (GLsizei, GLuint*))                                                         \
    X(void, GenRenderbuffers, (GLsizei, GLuint*))                                                        \
    X(void, GenTextures, (GLsizei, GLuint*))                                                             \
    X(void, GetBooleanv, (GLenum, GLboolean*))                                                           \
    X(GLenum, GetError, ())                                                                              \
    X(void, GetFloatv, (GLenum, GLfloat*))                                                               \
    X(void, GetIntegerv, (GLenum, GLint*))                                                               \
    X(void, GetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                     \
    X(void, GetProgramiv, (GLuint, GLenum, GLint*))                                                      \
    X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                      \
    X(void, GetShaderiv, (GLuint, GLenum, GLint*))                                                       \
    X(const GLubyte*, GetString, (GLenum))                                                               \
    X(void, GetTexParameteriv, (GLenum, GLenum, GLint*))                                                 \
    X(GLint, GetUniformLocation, (GLuint, const GLchar*))                                                \
    X(void, GetUniformiv, (GLuint, GLint, GLint*))                                                       \
    X(void, GetVertexAttribiv, (GLuint, GLenum, GLint*))                                                 \
    X(void, GetVertexAttribPointerv, (GLuint, GLenum, void**))                                           \
    X(GLboolean, IsEnabled, (GLenum))                                                                    \
    X(GLboolean, IsTexture, (GLuint))                                                                    \
    X(GLboolean, IsProgram, (GLuint))                                                                    \
    X(GLboolean, IsShader, (GLuint))                                                                     \
    X(GLboolean, IsBuffer, (GLuint))                                                                     \
    X(GLboolean, IsFramebuffer, (GLuint))                                                                \
    X(void, LineWidth, (GLfloat))                                                                        \
    X(void, LinkProgram, (GLuint))                                                                       \
    X(void, PixelStorei, (GLenum, GLint))                                                                \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                         \
    X(void, RenderbufferStorage, (GLenum, GLenum, GLsizei, GLsizei))                                     \
    X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                                   \
    X(void, ShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))                          \
    X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))    \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                                      \
    X(void, Uniform1f, (GLint, GLfloat))                                                                 \
    X(void, Uniform1i, (GLint, GLint))                                                                   \
    X(void, Uniform2f, (GLint, GLfloat, GLfloat))                                                        \
    X(void, Uniform2fv, (GLint, GLsizei, const GLfloat*))                                                \
    X(void, Uniform3f, (GLint, GLfloat, GLfloat, GLfloat))                                               \
    X(void, Uniform3fv, (GLint, GLsizei, const GLfloat*))                                                \
    X(void, Uniform4f, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))                                      \
    X(void, UniformMatrix4fv, (GLint, GLsizei, GLboolean, const GLfloat*))                               \
    X(void, UseProgram, (GLuint))                                                                        \
    X(void, VertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))               \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))

// Extensions: vertex array objects, buffer mapping and framebuffer discard.
// Any may be missing; the engine then takes a path without it.
#define KV_GL_EXTENSION_FUNCTIONS(X)                        \
    X(void, GenVertexArraysOES, (GLsizei, GLuint*))         \
    X(void, BindVertexArrayOES, (GLuint))                   \
    X(void, DeleteVertexArraysOES, (GLsizei, const GLuint*)) \
    X(void*, MapBufferOES, (GLenum, GLenum))                \
    X(GLboolean, UnmapBufferOES, (GLenum))                  \
    X(void, DiscardFramebufferEXT, (GLenum, GLsizei, const GLenum*))

// Joins both lists for uses that treat required and optional functions alike, such as declaring
// the members. The loader expands the two lists separately, since a null result counts as a
// failure only for the first. Rows are pasted one after another with no separator, so the macro
// passed as X has to end its own declaration or statement. The parameter list travels in its own
// parentheses, which keeps its commas from splitting it into extra macro arguments. Extension rows
// keep their suffix in the name: GenVertexArraysOES is looked up as "glGenVertexArraysOES", so a
// driver that offers the function only under an unsuffixed name leaves the member null.
#define KV_GL_ALL_FUNCTIONS(X) KV_GL_REQUIRED_FUNCTIONS(X) KV_GL_EXTENSION_FUNCTIONS(X)

namespace f {

// A plain value made of pointers: copying it copies addresses, and it has no destructor work, as
// the functions belong to the driver and not to the table. GlApi{} is the empty state that
// unloadGlApi assigns back. Calls go straight through a member, as in gl().Clear(mask), with no
// null check on the way, so code using an extension member has to test it first, directly or
// through the has... queries. Those queries only look at pointers and make no GL call, so they can
// be asked of an empty table, where they answer false. Nothing here locks, so loading or unloading
// must not overlap with use from another thread.
struct GlApi {
// Makes one member from one row: X(void, Clear, (GLbitfield)) becomes void(GL_APIENTRY*
// Clear)(GLbitfield) = nullptr. GL_APIENTRY carries the platform's calling convention and has to
// match the cast in loadGlApi, otherwise the call through the pointer would be made the wrong way
// on platforms where it matters. The null initialiser means that a table declared without braces,
// like the local one in the loader, starts out empty instead of holding indeterminate pointers.
#define KV_GL_MEMBER(ret, name, params) ret(GL_APIENTRY* name) params = nullptr;
    // Required members come first, then the extensions, in row order. A function listed twice,
    // even once in each list, fails to compile as a duplicate member. The helper macro is
    // undefined straight afterwards so that it does not leak into including sources, while the
    // list macros stay defined because GlApi.cpp expands them again.
    KV_GL_ALL_FUNCTIONS(KV_GL_MEMBER)
#undef KV_GL_MEMBER

    bool hasVertexArrays() const { return GenVertexArraysOES && BindVertexArrayOES && DeleteVertexArraysOES; }
    // Both halves are needed, as a buffer that was mapped but could not be unmapped would be
    // unusable for drawing. With only MapBufferOES found, the answer is therefore false and
    // callers should treat mapping as absent. As with the vertex array query, the answer is worked
    // out from the current pointers at each call, so it follows a reload or an entry replaced
    // through gl(). Framebuffer discard is a single function, so testing DiscardFramebufferEXT
    // itself is enough.
    bool hasBufferMapping() const { return MapBufferOES && UnmapBufferOES; }
};

// Finds an entry point by its full name ("glClear"); null when absent.
using GlProcLoader = void* (*)(const char* name, void* user);

// Fills the process-wide table. False (and the table left empty) when a
// required function is missing; `missing` then lists them.
bool loadGlApi(GlProcLoader loader, void* user, std::string* missing = nullptr);

// Empties the table: nothing may call GL afterwards.
void unloadGlApi();

// True once loadGlApi succeeded.
bool glApiLoaded();

// The table the engine calls through.
GlApi& gl();

}  // namespace f
