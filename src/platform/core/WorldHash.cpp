/*
 * Folds each object ForEachObject visits, then the frame count, into one running 64-bit hash, so
 * the order of the visits counts as well as the content.
 */
#include "platform/core/WorldHash.h"

#include "platform/core/Engine.h"

#include <cstring>

namespace rt {

namespace {
// FNV-1a over raw bytes: floats are hashed by their bits, so any difference shows.
struct Hasher {
  uint64_t h = 1469598103934665603ULL;
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ULL;
  }
  template <class T>
  void Value(const T& v) {
    // Hashes padding bytes too if T has them, so pass only types without gaps.
    Bytes(&v, sizeof v);
  }
};
}  // namespace

uint64_t WorldHash(const Engine& engine) {
  Hasher hash;
  engine.Settle();
  engine.ForEachObject([&](GameObject& o) {
    hash.Bytes(o.name.data(), o.name.size());
    const Transform& t = o.transform();
    Vec3 p = t.LocalPosition();
    Quat q = t.LocalRotation();
    Vec3 s = t.LocalScale();
    // Ten floats side by side leave no padding to hash.
    float values[] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z, s.x, s.y, s.z};
    hash.Bytes(values, sizeof values);
    hash.Value(o.ActiveSelf());
    return true;
  });
  hash.Value(engine.FrameCount());
  return hash.h;
}

}  // namespace rt
