#pragma once
// The level numbers bundled with the game: the gameplay scene's root objects named "Level"
// and a number, in the scene's order. Empty when the scene cannot be read. Benchmarks that
// play every level register one case per number.

#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace benchsupport {

inline std::vector<int> BundledLevels() {
  std::ifstream in(std::string(WR_ASSETS_DIR) + "/scenes/GamePlay.json");
  const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  std::vector<int> levels;
  if (scene.is_discarded() || !scene.contains("objects")) return levels;
  const std::regex name("Level([0-9]+)");
  for (const auto& object : scene["objects"]) {
    std::smatch m;
    const std::string n = object.value("name", "");
    if (std::regex_match(n, m, name)) levels.push_back(std::stoi(m[1]));
  }
  return levels;
}

}  // namespace benchsupport
