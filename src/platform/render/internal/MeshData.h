#pragma once
// Geometry the frame renderer uploads: triangle lists with a normal per vertex, built on the
// CPU once per context (the primitives) or when a terrain's heights change.
//
// Winding: every triangle is stored with cross(b - a, c - a) along its outward normal. In the
// runtime's y-up, +z-forward world that is clockwise on screen, so the renderer culls with
// clockwise front faces. Coordinates in metres.

#include "platform/math/Math.h"
#include "platform/render/Renderer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace rt::render {

struct MeshVertex {
  Vec3 position;  // m
  Vec3 normal;    // unit length
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // three per triangle, into `vertices`
  void Clear() {
    vertices.clear();
    indices.clear();
  }
};

// Replaces `out` with the unit primitive described in Renderer.h. The capsule's vertices all
// lie at |y| >= 0.5 (its caps start there), so moving every vertex along y by sign(y) * s
// lengthens its straight part by 2 s without bending the caps: limbs are drawn that way.
void BuildPrimitive(PrimitiveMesh mesh, MeshData& out);

// Replaces `out` with a height field of samplesX x samplesZ samples (heights: fractions of
// size.y, row by row along +z) spanning size.x along +x and size.z along +z from the origin.
void BuildHeightField(int samplesX, int samplesZ, std::span<const float> heights, Vec3 size, MeshData& out);

}  // namespace rt::render
