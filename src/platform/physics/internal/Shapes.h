#pragma once
// Builds Bullet shapes from collider descriptions. Internal to the physics layer.

#include "platform/physics/internal/WorldImpl.h"

namespace rt::phys {

// Builds the shape of `spec` scaled by `scale` (component-wise, object frame). A triangle mesh
// built `forBody` becomes its convex hull. Returns false (shape left empty) for a description
// that has no volume or no data; `problem` then says why.
bool BuildShape(const ShapeSpec& spec, Vec3 scale, bool forBody, ShapeData& out, std::string& problem);

// Nearest point of a built shape placed at `pose` to the world point `p`.
btVector3 NearestPointOnShape(const ShapeData& shape, const btTransform& pose, const btVector3& p);

}  // namespace rt::phys
