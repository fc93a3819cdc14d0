#pragma once
// OpenGL for the gl_* files: libepoxy opened when the OpenGL backend is first made, not linked,
// so that a run without a window (which draws nothing) never loads it nor binds its thousands of
// symbols. Include this instead of <epoxy/gl.h>: the OpenGL functions the backend calls (and
// epoxy's three queries) are then read from the library's table, and the rest of each file stays
// as it was. A function missing from the list fails at link time, naming it. The browser build's
// OpenGL is linked (its <epoxy/gl.h> is a stand-in) and goes through nothing here.

#include <epoxy/gl.h>

#ifndef __EMSCRIPTEN__

#include <string>

namespace engine::gl {

// The OpenGL functions the backend calls, without their "gl" prefix.
// clang-format off
#define RR_GL_FUNCTIONS(X) \
  X(ActiveTexture) \
  X(AttachShader) \
  X(BindAttribLocation) \
  X(BindBuffer) \
  X(BindFramebuffer) \
  X(BindRenderbuffer) \
  X(BindTexture) \
  X(BindVertexArray) \
  X(BlendFuncSeparate) \
  X(BlitFramebuffer) \
  X(BufferData) \
  X(CheckFramebufferStatus) \
  X(Clear) \
  X(ClearColor) \
  X(ClientWaitSync) \
  X(CompileShader) \
  X(CreateProgram) \
  X(CreateShader) \
  X(CullFace) \
  X(DeleteBuffers) \
  X(DeleteFramebuffers) \
  X(DeleteProgram) \
  X(DeleteRenderbuffers) \
  X(DeleteShader) \
  X(DeleteSync) \
  X(DeleteTextures) \
  X(DeleteVertexArrays) \
  X(DepthFunc) \
  X(DepthMask) \
  X(Disable) \
  X(DrawArrays) \
  X(DrawElementsInstanced) \
  X(Enable) \
  X(EnableVertexAttribArray) \
  X(FenceSync) \
  X(FramebufferRenderbuffer) \
  X(FramebufferTexture2D) \
  X(FrontFace) \
  X(GenBuffers) \
  X(GenFramebuffers) \
  X(GenRenderbuffers) \
  X(GenTextures) \
  X(GenVertexArrays) \
  X(GetError) \
  X(GetIntegerv) \
  X(GetProgramBinary) \
  X(GetProgramInfoLog) \
  X(GetProgramiv) \
  X(GetShaderInfoLog) \
  X(GetShaderiv) \
  X(GetString) \
  X(GetUniformLocation) \
  X(IsEnabled) \
  X(LinkProgram) \
  X(MaxShaderCompilerThreadsKHR) \
  X(PixelStorei) \
  X(ProgramBinary) \
  X(ProgramParameteri) \
  X(ReadPixels) \
  X(RenderbufferStorage) \
  X(Scissor) \
  X(ShaderSource) \
  X(TexImage2D) \
  X(TexParameteri) \
  X(TexSubImage2D) \
  X(Uniform1i) \
  X(Uniform2f) \
  X(Uniform3f) \
  X(UniformMatrix4fv) \
  X(UseProgram) \
  X(VertexAttribDivisor) \
  X(VertexAttribPointer) \
  X(Viewport)
#define RR_EPOXY_FUNCTIONS(X) \
  X(gl_version) \
  X(has_gl_extension) \
  X(is_desktop_gl)
// clang-format on

/// libepoxy's functions, read from the library the first time this is called. `error` says why
/// the library could not be used ("" when it could); then every entry is null, and no OpenGL may
/// be called.
struct GlLibrary {
  // Where the library keeps each OpenGL function's pointer: epoxy fills it in at the first call.
#define RR_GL_MEMBER(name) decltype(epoxy_gl##name)* name = nullptr;
  RR_GL_FUNCTIONS(RR_GL_MEMBER)
#undef RR_GL_MEMBER
#define RR_EPOXY_MEMBER(name) decltype(&::epoxy_##name) name = nullptr;
  RR_EPOXY_FUNCTIONS(RR_EPOXY_MEMBER)
#undef RR_EPOXY_MEMBER
  std::string error;
};
const GlLibrary& gl_library();

}  // namespace engine::gl

// Calls in the including file go through the library's table.
#ifndef RR_GL_LIBRARY_TABLE
// clang-format off
#define epoxy_glActiveTexture (*::engine::gl::gl_library().ActiveTexture)
#define epoxy_glAttachShader (*::engine::gl::gl_library().AttachShader)
#define epoxy_glBindAttribLocation (*::engine::gl::gl_library().BindAttribLocation)
#define epoxy_glBindBuffer (*::engine::gl::gl_library().BindBuffer)
#define epoxy_glBindFramebuffer (*::engine::gl::gl_library().BindFramebuffer)
#define epoxy_glBindRenderbuffer (*::engine::gl::gl_library().BindRenderbuffer)
#define epoxy_glBindTexture (*::engine::gl::gl_library().BindTexture)
#define epoxy_glBindVertexArray (*::engine::gl::gl_library().BindVertexArray)
#define epoxy_glBlendFuncSeparate (*::engine::gl::gl_library().BlendFuncSeparate)
#define epoxy_glBlitFramebuffer (*::engine::gl::gl_library().BlitFramebuffer)
#define epoxy_glBufferData (*::engine::gl::gl_library().BufferData)
#define epoxy_glCheckFramebufferStatus (*::engine::gl::gl_library().CheckFramebufferStatus)
#define epoxy_glClear (*::engine::gl::gl_library().Clear)
#define epoxy_glClearColor (*::engine::gl::gl_library().ClearColor)
#define epoxy_glClientWaitSync (*::engine::gl::gl_library().ClientWaitSync)
#define epoxy_glCompileShader (*::engine::gl::gl_library().CompileShader)
#define epoxy_glCreateProgram (*::engine::gl::gl_library().CreateProgram)
#define epoxy_glCreateShader (*::engine::gl::gl_library().CreateShader)
#define epoxy_glCullFace (*::engine::gl::gl_library().CullFace)
#define epoxy_glDeleteBuffers (*::engine::gl::gl_library().DeleteBuffers)
#define epoxy_glDeleteFramebuffers (*::engine::gl::gl_library().DeleteFramebuffers)
#define epoxy_glDeleteProgram (*::engine::gl::gl_library().DeleteProgram)
#define epoxy_glDeleteRenderbuffers (*::engine::gl::gl_library().DeleteRenderbuffers)
#define epoxy_glDeleteShader (*::engine::gl::gl_library().DeleteShader)
#define epoxy_glDeleteSync (*::engine::gl::gl_library().DeleteSync)
#define epoxy_glDeleteTextures (*::engine::gl::gl_library().DeleteTextures)
#define epoxy_glDeleteVertexArrays (*::engine::gl::gl_library().DeleteVertexArrays)
#define epoxy_glDepthFunc (*::engine::gl::gl_library().DepthFunc)
#define epoxy_glDepthMask (*::engine::gl::gl_library().DepthMask)
#define epoxy_glDisable (*::engine::gl::gl_library().Disable)
#define epoxy_glDrawArrays (*::engine::gl::gl_library().DrawArrays)
#define epoxy_glDrawElementsInstanced (*::engine::gl::gl_library().DrawElementsInstanced)
#define epoxy_glEnable (*::engine::gl::gl_library().Enable)
#define epoxy_glEnableVertexAttribArray (*::engine::gl::gl_library().EnableVertexAttribArray)
#define epoxy_glFenceSync (*::engine::gl::gl_library().FenceSync)
#define epoxy_glFramebufferRenderbuffer (*::engine::gl::gl_library().FramebufferRenderbuffer)
#define epoxy_glFramebufferTexture2D (*::engine::gl::gl_library().FramebufferTexture2D)
#define epoxy_glFrontFace (*::engine::gl::gl_library().FrontFace)
#define epoxy_glGenBuffers (*::engine::gl::gl_library().GenBuffers)
#define epoxy_glGenFramebuffers (*::engine::gl::gl_library().GenFramebuffers)
#define epoxy_glGenRenderbuffers (*::engine::gl::gl_library().GenRenderbuffers)
#define epoxy_glGenTextures (*::engine::gl::gl_library().GenTextures)
#define epoxy_glGenVertexArrays (*::engine::gl::gl_library().GenVertexArrays)
#define epoxy_glGetError (*::engine::gl::gl_library().GetError)
#define epoxy_glGetIntegerv (*::engine::gl::gl_library().GetIntegerv)
#define epoxy_glGetProgramBinary (*::engine::gl::gl_library().GetProgramBinary)
#define epoxy_glGetProgramInfoLog (*::engine::gl::gl_library().GetProgramInfoLog)
#define epoxy_glGetProgramiv (*::engine::gl::gl_library().GetProgramiv)
#define epoxy_glGetShaderInfoLog (*::engine::gl::gl_library().GetShaderInfoLog)
#define epoxy_glGetShaderiv (*::engine::gl::gl_library().GetShaderiv)
#define epoxy_glGetString (*::engine::gl::gl_library().GetString)
#define epoxy_glGetUniformLocation (*::engine::gl::gl_library().GetUniformLocation)
#define epoxy_glIsEnabled (*::engine::gl::gl_library().IsEnabled)
#define epoxy_glLinkProgram (*::engine::gl::gl_library().LinkProgram)
#define epoxy_glMaxShaderCompilerThreadsKHR (*::engine::gl::gl_library().MaxShaderCompilerThreadsKHR)
#define epoxy_glPixelStorei (*::engine::gl::gl_library().PixelStorei)
#define epoxy_glProgramBinary (*::engine::gl::gl_library().ProgramBinary)
#define epoxy_glProgramParameteri (*::engine::gl::gl_library().ProgramParameteri)
#define epoxy_glReadPixels (*::engine::gl::gl_library().ReadPixels)
#define epoxy_glRenderbufferStorage (*::engine::gl::gl_library().RenderbufferStorage)
#define epoxy_glScissor (*::engine::gl::gl_library().Scissor)
#define epoxy_glShaderSource (*::engine::gl::gl_library().ShaderSource)
#define epoxy_glTexImage2D (*::engine::gl::gl_library().TexImage2D)
#define epoxy_glTexParameteri (*::engine::gl::gl_library().TexParameteri)
#define epoxy_glTexSubImage2D (*::engine::gl::gl_library().TexSubImage2D)
#define epoxy_glUniform1i (*::engine::gl::gl_library().Uniform1i)
#define epoxy_glUniform2f (*::engine::gl::gl_library().Uniform2f)
#define epoxy_glUniform3f (*::engine::gl::gl_library().Uniform3f)
#define epoxy_glUniformMatrix4fv (*::engine::gl::gl_library().UniformMatrix4fv)
#define epoxy_glUseProgram (*::engine::gl::gl_library().UseProgram)
#define epoxy_glVertexAttribDivisor (*::engine::gl::gl_library().VertexAttribDivisor)
#define epoxy_glVertexAttribPointer (*::engine::gl::gl_library().VertexAttribPointer)
#define epoxy_glViewport (*::engine::gl::gl_library().Viewport)
#define epoxy_gl_version (::engine::gl::gl_library().gl_version)
#define epoxy_has_gl_extension (::engine::gl::gl_library().has_gl_extension)
#define epoxy_is_desktop_gl (::engine::gl::gl_library().is_desktop_gl)
// clang-format on
#endif

#endif  // __EMSCRIPTEN__
