#pragma once

#include <string>

class vtkActor;

// The shaded look of the design stage on one actor: fixed coefficients, the
// environment texture from texturePath (a missing or unreadable file leaves
// the texture empty) and a reflection term added in the actor's OpenGL
// shaders. Tooth actors also get the tooth colour. Point normals are computed
// into a mesh that has none, since the shader reads them. Actors whose mapper
// is not an OpenGL poly-data mapper are left as they are (false). Shading an
// actor again gives the same look.
bool ShadeActor(vtkActor* actor, const std::string& texturePath, bool toothColour);

// "teeth.jpg" in the program folder.
std::string EnvironmentTexturePath(const std::string& programFolder);
