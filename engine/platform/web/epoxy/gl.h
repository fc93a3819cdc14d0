#pragma once
// The browser build's stand-in for libepoxy: WebGL2 is OpenGL ES 3.0 reached through emscripten's
// GLES3 headers, its functions are linked directly (nothing to load at run time), and the few
// queries the GL backend asks epoxy answer for WebGL2. The desktop build never sees this file.

#include <GLES3/gl3.h>

/// WebGL2 is OpenGL ES 3.0.
inline bool epoxy_is_desktop_gl() {
  return false;
}
inline int epoxy_gl_version() {
  return 30;
}
/// No OpenGL ES extension the backend asks for is reachable from WebGL2 (a browser compiles
/// shaders off the page's thread by itself).
inline bool epoxy_has_gl_extension(const char* /*name*/) {
  return false;
}
inline void glMaxShaderCompilerThreadsKHR(GLuint /*count*/) {}

/// WebGL2 caps a client wait's timeout at MAX_CLIENT_WAIT_TIMEOUT_WEBGL (0 in the browsers
/// checked) and rejects a longer one with an error every frame; the browser never queues frames
/// far ahead of its compositor, so the frame fence is only polled.
inline GLenum rr_web_client_wait_sync(GLsync sync, GLbitfield flags, GLuint64 /*timeout*/) {
  return glClientWaitSync(sync, flags, 0);
}
#define glClientWaitSync(sync, flags, timeout) rr_web_client_wait_sync(sync, flags, timeout)
