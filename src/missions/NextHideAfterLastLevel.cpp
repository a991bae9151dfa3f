/*
 * Each time its object is enabled, switches it off if the running level has reached LastLevel, and
 * recentres the partner once.
 */
#include "missions/NextHideAfterLastLevel.h"

#include "missions/GameManager.h"
#include "platform/ui/RectTransform.h"

namespace game {

RT_REGISTER(NextHideAfterLastLevel) {
  RT_FIELD(LastLevel);
  RT_FIELD(Partner);
}

void NextHideAfterLastLevel::OnEnable() {
  GameManager* manager = GameManager::Instance().Get();
  if (!manager || manager->CurrentLevel < LastLevel) return;
  gameObject().SetActive(false);
  // The partner takes the place halfway between the two.
  rt::RectTransform* own = GetComponent<rt::RectTransform>();
  rt::RectTransform* other = Partner ? Partner->GetComponent<rt::RectTransform>() : nullptr;
  if (!own || !other || partnerCentred_) return;
  // With the buttons at -100 and 300 the partner lands on 100; a second pass would drag it on to
  // 0.
  other->anchoredPosition.x = (own->anchoredPosition.x + other->anchoredPosition.x) / 2;
  partnerCentred_ = true;
}

}  // namespace game
