#pragma once
// The main menu's controller. For now it holds the process-wide selected level number that
// the gameplay scene reads; the menu screens themselves come with the main menu.

namespace game {

class MainMenuManager {
 public:
  // Selected level number, 1-based, written by the menu and read by the mission controller.
  // A run that starts in the gameplay scene without the menu plays level 1.
  static int LevelNumber;
};

}  // namespace game
