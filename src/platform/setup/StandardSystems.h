#pragma once
// Puts a runtime together for a program: the asset kinds that scene files can name
// ("AudioClip", "Sprite", next to "Template"), and the systems every run has: input, the
// pointer bridge that feeds input's pointer to the UI event system, audio output and the
// application services.

namespace rt {

class Engine;

void InstallStandardSystems(Engine& engine);

}  // namespace rt
