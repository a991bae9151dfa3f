#pragma once
// The world's broadphase: Bullet's tree of moving proxies and its tree of resting ones, and a
// third tree of hit zones. A hit zone is a body-less solid collider that moves (an animal's
// body and head, carried by the animal's Transform): it can only ever pair with a dynamic body
// or a trigger carried by a body or a character. A herd's zones overlap one another densely,
// and in Bullet's tree of moving proxies each zone's new bounds would be searched against all
// its neighbours only for the pair filter to turn every one of those pairs down. Here:
//   - a zone that leaves its margin is searched against the moving tree alone, where every
//     possible partner stands (each is placed every step, so none comes to rest in the other);
//   - a proxy that may meet zones (MeetsZones) is searched against the zones too, when it
//     enters and whenever it leaves its margin;
//   - rays, box tests and the world's own walks (Walk) see all three trees.
// A proxy is a zone when its collision filter group is kZoneGroup; it keeps that part until it
// leaves the broadphase. Pairs are found, kept and cleaned up as Bullet does for its own.

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

class btCollisionObject;

namespace rt::phys {

class Broadphase final : public btDbvtBroadphase {
 public:
  // The default group with a bit Bullet leaves unused.
  static constexpr int kZoneGroup = btBroadphaseProxy::DefaultFilter | 0x40;
  // Whether the object may pair with a hit zone; asked as its proxy enters or moves.
  using MeetsZones = bool (*)(const btCollisionObject& object);

  explicit Broadphase(MeetsZones meets) : meets_(meets) {}
  ~Broadphase() override = default;
  Broadphase(const Broadphase&) = delete;
  Broadphase& operator=(const Broadphase&) = delete;

  // The three trees, in the order the walks take them.
  const btDbvt* Trees(int i) const { return i < 2 ? &m_sets[i] : &zones_; }
  btDbvt* Trees(int i) { return i < 2 ? &m_sets[i] : &zones_; }
  static constexpr int kTrees = 3;
  int Leaves() const { return m_sets[0].m_leaves + m_sets[1].m_leaves + zones_.m_leaves; }

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;

 private:
  static constexpr btScalar kZoneMargin = 0.1f;   // m around a zone's new leaf
  static constexpr btScalar kZoneStepsAhead = 8;  // moves like the last one a new leaf holds
  // Zones stand in no stage list of Bullet's: they never move between its two trees.
  static constexpr int kZoneStage = -1;
  static bool IsZone(const btDbvtProxy& p) { return p.stage == kZoneStage; }
  bool Meets(const btDbvtProxy& p) const { return meets_(*static_cast<const btCollisionObject*>(p.m_clientObject)); }
  // Adds the pairs of `proxy` with the leaves of `tree` its leaf overlaps.
  void PairWith(btDbvt& tree, btDbvtProxy& proxy);

  MeetsZones meets_;
  btDbvt zones_;
};

}  // namespace rt::phys
