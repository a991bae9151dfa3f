#pragma once
// Collider shapes on the Bullet side. Internal to the physics layer.
//
// A collider's shape goes through two plain steps: its settings are read from the component
// and its object (ShapeSettings, see ReadShapeSettings in WorldImpl.h), then BuildShape turns
// them into a Bullet shape and the data that shape points into (ShapeData). Neither step
// touches the world; placing the shape in it (an own object or a body's child) is the world's.

#include "platform/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

namespace rt::phys {

// What a collider's shape is built from and what goes into the world with it. The geometry
// fields (spec, scale, forBody) decide whether a built shape is still good; the switches
// (trigger, layer, material) change without rebuilding it.
struct ShapeSettings {
  // The switches first: the pair filter and the contacts read them all the time.
  bool trigger = false;   // reports overlaps instead of colliding
  int layer = 0;          // the object's layer (0..31)
  float friction = 0.6f;  // 0 ice .. 1 rubber
  float bounciness = 0;   // 0 no bounce .. 1 keeps all speed
  ShapeSpec spec;         // kind, sizes and offset (object frame, before scaling)
  Vec3 scale{1, 1, 1};    // component-wise, object frame (the object's lossy scale)
  bool forBody = false;   // moves with a body: a triangle mesh is built as its convex hull
};

// A collider's Bullet shape and the data it points into.
struct ShapeData {
  btTransform offset = btTransform::getIdentity();  // shape placement in the object frame (m)
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  std::vector<btScalar> vertices;  // x, y, z per vertex, scaled (m)
  std::vector<int> indices;
  std::vector<float> heights;                       // height field (m)
  float volume = 0;                                 // m³, spreads a body's mass
  // Analytic size, for nearest points (explosions).
  ShapeSpec::Kind kind = ShapeSpec::Kind::None;
  btVector3 halfExtents{0, 0, 0};
  float radius = 0, halfLength = 0;
  int axis = 1;
};

// Builds the shape the geometry of `settings` describes. Returns false (shape left empty)
// for a description that has no volume or no data; `problem` then says why.
bool BuildShape(const ShapeSettings& settings, ShapeData& out, std::string& problem);

// Nearest point of a built shape placed at `pose` to the world point `p`.
btVector3 NearestPointOnShape(const ShapeData& shape, const btTransform& pose, const btVector3& p);

}  // namespace rt::phys
