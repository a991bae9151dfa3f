/*
 * Keeps one process-wide event list, which tests must clear themselves.
 */
#include "PhysicsScene.h"

namespace physicstest {

std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

RT_REGISTER(ContactJournal) {}

}  // namespace physicstest
