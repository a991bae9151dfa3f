#include "missions/NextHideAfterLastLevel.h"

#include "missions/GameManager.h"

namespace game {

RT_REGISTER(NextHideAfterLastLevel) { RT_FIELD(LastLevel); }

void NextHideAfterLastLevel::OnEnable() {
  GameManager* manager = GameManager::Instance().Get();
  if (manager && manager->CurrentLevel >= LastLevel) gameObject().SetActive(false);
}

}  // namespace game
