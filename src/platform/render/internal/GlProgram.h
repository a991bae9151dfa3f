#pragma once
// Building GLSL programs, for every pass that draws (the scene, the widgets). A context must
// be current. Main thread only.

#include <epoxy/gl.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace rt::render {

// Compiles the vertex and fragment shaders (each the concatenation of its parts) and links
// them. 0, with `whyNot` naming `what` and holding the driver's log, when either shader does
// not compile or the program does not link; nothing is left behind then.
GLuint BuildProgram(std::initializer_list<const char*> vertexParts, std::initializer_list<const char*> fragmentParts,
                    std::string_view what, std::string& whyNot);

}  // namespace rt::render
