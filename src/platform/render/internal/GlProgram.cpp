/*
 * Compiles a vertex and a fragment shader and links them into a program, giving back 0 and a
 * message at the first step that fails. Each failure path deletes the GL objects made so far, so
 * the caller owns only a finished program.
 */
#include "platform/render/internal/GlProgram.h"

namespace rt::render {

namespace {

// The object's info log; the object is deleted, since it failed to build.
std::string TakeLog(GLuint object, PFNGLGETSHADERINFOLOGPROC getLog, void (*discard)(GLuint)) {
  char log[1024] = {};
  // The log has to be read before the object is deleted; text beyond 1023 characters is cut off.
  getLog(object, sizeof log, nullptr, log);
  discard(object);
  return log;
}

GLuint Compile(GLenum kind, std::initializer_list<const char*> parts, std::string_view what, std::string& whyNot) {
  GLuint shader = glCreateShader(kind);
  // Null lengths make GL read each part up to its terminating zero.
  glShaderSource(shader, static_cast<GLsizei>(parts.size()), parts.begin(), nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  whyNot = std::string(what) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader does not compile: " +
           TakeLog(shader, glGetShaderInfoLog, [](GLuint s) { glDeleteShader(s); });
  return 0;
}

}  // namespace

GLuint BuildProgram(std::initializer_list<const char*> vertexParts, std::initializer_list<const char*> fragmentParts,
                    std::string_view what, std::string& whyNot) {
  GLuint vertex = Compile(GL_VERTEX_SHADER, vertexParts, what, whyNot);
  if (!vertex) return 0;
  GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentParts, what, whyNot);
  if (!fragment) {
    glDeleteShader(vertex);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Attached shaders are only flagged here; GL frees them once the program is deleted.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  whyNot = std::string(what) + " program does not link: " +
           TakeLog(program, glGetProgramInfoLog, [](GLuint p) { glDeleteProgram(p); });
  return 0;
}

}  // namespace rt::render
