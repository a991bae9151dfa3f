/*
 * Passes an agent's calls on to the navigation system, which owns the crowd and does the path
 * work; the agent holds its settings and the state that system keeps in it. Enabling just enlists
 * the agent: placement waits for the system's frame pass or for a call that needs a place on the
 * mesh. Queries and teardown look the system up with Find and fall back to a neutral answer when
 * there is none.
 */
#include "platform/nav/NavMeshAgent.h"

#include "platform/nav/NavSystem.h"

namespace rt {

RT_REGISTER(NavMeshAgent) {
  RT_FIELD(speed);
  RT_FIELD(angularSpeed);
  RT_FIELD(acceleration);
  RT_FIELD(stoppingDistance);
  RT_FIELD(radius);
  RT_FIELD(height);
  RT_FIELD(baseOffset);
  RT_FIELD(obstacleAvoidance);
  RT_FIELD(updatePosition);
  RT_FIELD(updateRotation);
  RT_FIELD(updateUpAxis);
  RT_FIELD(isStopped);
  RT_OP(ResetPath);
}

void NavMeshAgent::OnEnable() {
  // A fresh start: re-enabled agents stand where their object is, with no destination.
  wantsDestination_ = false;
  NavSystem::Current().Register(*this);
}

void NavMeshAgent::OnDisable() {
  if (auto* nav = Engine::Current().Find<NavSystem>()) nav->Unregister(*this);
  // Reset here as well as in Unregister, so the agent reads as off the mesh even when no system is
  // left.
  crowdIndex_ = -1;
}

bool NavMeshAgent::SetDestination(Vec3 target) { return NavSystem::Current().SetDestination(*this, target); }

void NavMeshAgent::ResetPath() {
  if (auto* nav = Engine::Current().Find<NavSystem>()) nav->ResetPath(*this);
  wantsDestination_ = false;
}

bool NavMeshAgent::Warp(Vec3 position) { return NavSystem::Current().Warp(*this, position); }

Vec3 NavMeshAgent::Destination() const {
  const auto* nav = Engine::Current().Find<NavSystem>();
  // destination_ is a raw mesh point, so it goes through Ground like the positions the system
  // hands out.
  return wantsDestination_ && nav ? nav->Ground(destination_) : NextPosition();
}

NavPathState NavMeshAgent::PathState() const {
  const auto* nav = Engine::Current().Find<NavSystem>();
  return nav ? nav->PathState(*this) : NavPathState::None;
}

bool NavMeshAgent::IsOnNavMesh() const { return crowdIndex_ >= 0; }

float NavMeshAgent::RemainingDistance() const {
  const auto* nav = Engine::Current().Find<NavSystem>();
  return nav ? nav->RemainingDistance(*this) : kUnknownDistance;
}

Vec3 NavMeshAgent::NextPosition() const {
  if (const auto* nav = Engine::Current().Find<NavSystem>()) return nav->AgentPosition(*this);
  return transform().Position() - Vec3(0, baseOffset, 0);
}

Vec3 NavMeshAgent::Velocity() const {
  const auto* nav = Engine::Current().Find<NavSystem>();
  return nav ? nav->AgentVelocity(*this, false) : Vec3(0, 0, 0);
}

Vec3 NavMeshAgent::DesiredVelocity() const {
  const auto* nav = Engine::Current().Find<NavSystem>();
  return nav ? nav->AgentVelocity(*this, true) : Vec3(0, 0, 0);
}

}  // namespace rt
