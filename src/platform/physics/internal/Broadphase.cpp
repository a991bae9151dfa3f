#include "platform/physics/internal/Broadphase.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <new>
#include <utility>

namespace rt::phys {

namespace {

// Hands each overlap of `proxy`'s leaf to the pair cache, the proxy with the smaller id first,
// as Bullet's own trees do.
class PairFinder final : public btDbvt::ICollide {
 public:
  PairFinder(btDbvtBroadphase& broadphase, btDbvtProxy& proxy) : broadphase_(broadphase), proxy_(proxy) {}
  void Process(const btDbvtNode* a, const btDbvtNode* b) override {
    if (a == b) return;
    auto* pa = static_cast<btDbvtProxy*>(a->data);
    auto* pb = static_cast<btDbvtProxy*>(b->data);
    if (pa->m_uniqueId > pb->m_uniqueId) std::swap(pa, pb);
    broadphase_.m_paircache->addOverlappingPair(pa, pb);
    ++broadphase_.m_newpairs;
  }
  void Process(const btDbvtNode* leaf) override { Process(leaf, proxy_.leaf); }

 private:
  btDbvtBroadphase& broadphase_;
  btDbvtProxy& proxy_;
};

// Hands each leaf a walk meets to a ray's or a box's callback.
template <class Callback>
class LeafVisitor final : public btDbvt::ICollide {
 public:
  explicit LeafVisitor(Callback& callback) : callback_(callback) {}
  void Process(const btDbvtNode* leaf) override { callback_.process(static_cast<btBroadphaseProxy*>(leaf->data)); }

 private:
  Callback& callback_;
};

}  // namespace

void Broadphase::PairWith(btDbvt& tree, btDbvtProxy& proxy) {
  if (!tree.m_root) return;
  PairFinder finder(*this, proxy);
  tree.collideTTpersistentStack(tree.m_root, proxy.leaf, finder);
}

btBroadphaseProxy* Broadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                           void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                           btDispatcher* dispatcher) {
  if (collisionFilterGroup != kZoneGroup) {
    auto* proxy = static_cast<btDbvtProxy*>(btDbvtBroadphase::createProxy(
        aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher));
    if (zones_.m_root && Meets(*proxy)) PairWith(zones_, *proxy);
    return proxy;
  }
  void* room = btAlignedAlloc(sizeof(btDbvtProxy), 16);
  auto* proxy = new (room) btDbvtProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
  proxy->stage = kZoneStage;
  proxy->m_uniqueId = ++m_gid;
  proxy->leaf = zones_.insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
  // A new zone may already touch something resting as well as something moving.
  PairWith(m_sets[DYNAMIC_SET], *proxy);
  PairWith(m_sets[FIXED_SET], *proxy);
  return proxy;
}

void Broadphase::destroyProxy(btBroadphaseProxy* absproxy, btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  if (!IsZone(*proxy)) {
    btDbvtBroadphase::destroyProxy(absproxy, dispatcher);
    return;
  }
  zones_.remove(proxy->leaf);
  m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
  proxy->~btDbvtProxy();
  btAlignedFree(proxy);
  m_needcleanup = true;
}

void Broadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                         btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  if (!IsZone(*proxy)) {
    if (!zones_.m_root) {
      btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
      return;
    }
    // Bullet searches its own trees when the leaf had to move (it came out of the resting tree
    // or left its margin); the zones are searched then too.
    const bool resting = proxy->stage == STAGECOUNT;
    const btDbvtVolume before = proxy->leaf->volume;
    btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
    if ((resting || NotEqual(before, proxy->leaf->volume)) && Meets(*proxy)) PairWith(zones_, *proxy);
    return;
  }
  // A zone's leaf is kept while its bounds stay inside; else it is grown by a margin and by
  // a few more steps of the way it moved since the last, so that a walking animal's zones
  // find new leaves every few steps rather than every one or two. Only partners' searches
  // meet the larger leaves, and there are few of those.
  btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
  bool moved = true;
  if (Intersect(proxy->leaf->volume, volume)) {
    const btVector3 ahead = (aabbMin - proxy->m_aabbMin) * kZoneStepsAhead;
    moved = zones_.update(proxy->leaf, volume, ahead, kZoneMargin);
  } else {
    zones_.update(proxy->leaf, volume);
  }
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  if (!moved) return;
  m_needcleanup = true;
  PairWith(m_sets[DYNAMIC_SET], *proxy);
}

void Broadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                         const btVector3& aabbMin, const btVector3& aabbMax) {
  btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
  if (!zones_.m_root) return;
  LeafVisitor<btBroadphaseRayCallback> visit(rayCallback);
  zones_.rayTestInternal(zones_.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                         rayCallback.m_lambda_max, aabbMin, aabbMax, m_rayTestStacks[0], visit);
}

void Broadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
  btDbvtBroadphase::aabbTest(aabbMin, aabbMax, callback);
  if (!zones_.m_root) return;
  LeafVisitor<btBroadphaseAabbCallback> visit(callback);
  zones_.collideTV(zones_.m_root, btDbvtVolume::FromMM(aabbMin, aabbMax), visit);
}

void Broadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  // Kept as well balanced as Bullet keeps its moving tree.
  zones_.optimizeIncremental(1 + (zones_.m_leaves * m_dupdates) / 100);
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

void Broadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  btDbvtBroadphase::getBroadphaseAabb(aabbMin, aabbMax);
  if (!zones_.m_root) return;
  aabbMin.setMin(zones_.m_root->volume.Mins());
  aabbMax.setMax(zones_.m_root->volume.Maxs());
}

}  // namespace rt::phys
