#pragma once
// A path agent: moves its object along the scene's navigation mesh towards a destination.
//
// While enabled and active the agent belongs to the navigation system's crowd, which moves
// every agent once a frame, after Update (NavSystem::AfterUpdate): it follows the path to its
// destination at up to `speed`, speeding up and braking at `acceleration`, steering around the
// other agents, and slowing down to stop on the destination. The system then writes the
// object's world position (updatePosition) and turns it towards where it walks at
// `angularSpeed` (updateRotation), upright (updateUpAxis) or about its own tilt.
//
// The fields may be written at any time; the system reads them every frame. Moving the
// object's Transform in game code puts the agent where the object now is (a warp). An agent
// is placed on the mesh the first frame it is enabled, at the nearest walkable point (the
// mesh is baked then if the scene has none yet). Disabling takes it out of the crowd; enabling
// puts it back where its object stands, without a destination.
// Main thread only.

#include "platform/core/Engine.h"

#include <cstdint>
#include <limits>

namespace rt {

class NavSystem;

// Where an agent's path request stands.
enum class NavPathState : uint8_t {
  None,     // no destination (never set, reset, or the agent is off the mesh)
  Pending,  // a destination is set and its path is being searched
  Valid,    // following a path (it may end short of an unreachable destination)
  Failed,   // no path could be found
};

class NavMeshAgent : public Behaviour {
  RT_COMPONENT(NavMeshAgent, Behaviour)
 public:
  static constexpr float kUnknownDistance = std::numeric_limits<float>::infinity();

  float speed = 3.5f;          // top speed along the path (m/s)
  float angularSpeed = 120;    // turning rate of the object (degrees/s)
  float acceleration = 8;      // speeding up and braking (m/s²)
  float stoppingDistance = 0;  // stops this far from the end of its path (m)
  float radius = 0.5f;         // m, for steering around other agents
  float height = 2;            // m
  float baseOffset = 0;        // the object's origin above the mesh surface (m)
  bool obstacleAvoidance = true;  // steer around other agents
  bool updatePosition = true;  // the system writes the object's position
  bool updateRotation = true;  // the system turns the object to face its way
  bool updateUpAxis = true;    // turned objects are kept upright (else they keep their tilt)
  bool isStopped = false;      // brakes to a halt and holds; the path is kept for resuming

  // Sends the agent to the walkable point nearest `target` (world, m). False when there is
  // no mesh, the agent is not active and enabled, or nothing walkable is near either point;
  // the previous destination is kept then. Setting the same destination again does nothing.
  bool SetDestination(Vec3 target);
  // Drops the destination and the path; the agent brakes to a halt.
  void ResetPath();
  // Moves the agent (and its object) to the walkable point nearest `position` at once,
  // keeping its destination. False when nothing walkable is near.
  bool Warp(Vec3 position);

  // The walkable point the agent is heading for (world, m), or its position without one.
  Vec3 Destination() const;
  NavPathState PathState() const;
  bool PathPending() const { return PathState() == NavPathState::Pending; }
  bool HasPath() const { return PathState() == NavPathState::Valid; }
  bool IsOnNavMesh() const;
  // Distance along the path to its end (m). While the path is pending: the straight distance
  // to the destination. kUnknownDistance with no destination, off the mesh or when the path
  // failed.
  float RemainingDistance() const;
  // The crowd's position of the agent on the mesh (world, m), whether or not it is written
  // to the object.
  Vec3 NextPosition() const;
  Vec3 Velocity() const;         // m/s, world
  Vec3 DesiredVelocity() const;  // m/s, world: where the path asks it to go

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavSystem;
  int crowdIndex_ = -1;         // slot in the crowd; -1 while not placed
  bool wantsDestination_ = false;
  Vec3 requested_{0, 0, 0};     // the point last asked for (world, m)
  Vec3 destination_{0, 0, 0};   // the walkable point found for it, on the mesh
  uint64_t destinationRef_ = 0;  // polygon of destination_
  Vec3 lastWritten_{0, 0, 0};   // object position the system wrote last (world, m)
  // The heading read from the object's rotation last time, kept while that rotation stands:
  // an agent walking straight or standing does not work it out again each frame.
  Quat headingOf_{0, 0, 0, 0};  // the world rotation the heading was read from (none yet)
  float heading_ = 0;           // yaw of its forward (degrees)
  float headingUpY_ = 1;        // y of its up
  // Crowd parameters as last applied, to notice field changes.
  float appliedSpeed_ = -1, appliedAcceleration_ = -1, appliedRadius_ = -1, appliedHeight_ = -1;
  bool appliedAvoidance_ = false;
};

}  // namespace rt
