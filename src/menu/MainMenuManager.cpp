#include "menu/MainMenuManager.h"

namespace game {

int MainMenuManager::LevelNumber = 1;

}  // namespace game
