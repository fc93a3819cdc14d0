// first_triangle: a bare SDL2 window with an OpenGL 3.3 core context that compiles one trivial
// shader program and draws one triangle over the whole window, swaps, reads a pixel back (which
// waits for the frame) and quits. It is what any program pays before its first shaded pixel: a
// baseline for the game's windowed start (`round-rush --frames 1`) beside a window that only
// clears. On a software driver the first draw builds the driver's pipeline code, which a
// clear-only window never does.
//
// Usage: first_triangle [width height]   (540 x 960 by default); bench/README.md says how to time
// it beside the game's start.

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>

namespace {

GLuint shader(GLenum stage, const char* source) {
  const GLuint id = glCreateShader(stage);
  glShaderSource(id, 1, &source, nullptr);
  glCompileShader(id);
  return id;
}

}  // namespace

int main(int argc, char** argv) {
  const int width = argc > 2 ? std::atoi(argv[1]) : 540;
  const int height = argc > 2 ? std::atoi(argv[2]) : 960;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "first_triangle: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("first triangle", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "first_triangle: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  const GLuint program = glCreateProgram();
  const GLuint vertex = shader(GL_VERTEX_SHADER,
                               "#version 330 core\n"
                               "void main() {\n"
                               "  vec2 corner[3] =\n"
                               "      vec2[](vec2(-1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));\n"
                               "  gl_Position = vec4(corner[gl_VertexID], 0.0, 1.0);\n"
                               "}\n");
  const GLuint fragment = shader(GL_FRAGMENT_SHADER,
                                 "#version 330 core\n"
                                 "out vec4 color;\n"
                                 "void main() { color = vec4(1.0, 0.5, 0.2, 1.0); }\n");
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glUseProgram(program);
  glClearColor(0.5f, 0.7f, 0.9f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  SDL_GL_SwapWindow(window);
  unsigned char pixel[4] = {};
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  std::printf("%s %dx%d linked %d pixel %d,%d,%d\n",
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)), width, height, linked,
              pixel[0], pixel[1], pixel[2]);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return linked ? 0 : 1;
}
