#pragma once
// Procedural geometry of the gameplay scene: the oval's rings (flat bands between two ellipses, walls along
// an ellipse, filled ellipses), boxes, wheels and extruded car profiles. A MeshData holds plain vertex and
// index lists; it becomes a render Mesh or the vertex and triangle lists of a MeshCollider.
//
// Faces are wound clockwise as seen from the side they face (the engine's front-face rule); every builder
// takes the wanted facing and orders the corners to match, so a face never shows its back.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace ovalon {

class Mesh;

struct MeshData {
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<int> triangles;

  int vertexCount() const { return static_cast<int>(vertices.size()); }
  int AddVertex(Vector3 position, Vector3 normal, Vector2 uv);
  // A triangle facing `facing` (the corners are reordered when they run the other way).
  void AddTriangle(int a, int b, int c, Vector3 facing);
  // A quad a-b-c-d (in order round its edge) facing `facing`, its own four vertices.
  void AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 facing, Vector2 uvA, Vector2 uvB, Vector2 uvC,
               Vector2 uvD);
  void Append(const MeshData& other);
  std::shared_ptr<Mesh> ToMesh(std::string name) const;
};

// A ring of the oval: an ellipse with radii (x, z), optionally offset outwards by a fixed distance.
struct OvalRing {
  float xRadius = 0, zRadius = 0;
  Vector3 Point(float theta, float y = 0) const;
  // The unit normal of the ellipse pointing away from the centre.
  Vector3 Outward(float theta) const;
  OvalRing Grown(float metres) const { return {xRadius + metres, zRadius + metres}; }
};

namespace MeshBuilder {

// The flat band between two rings at height y, `segments` round, facing up. u runs from uInner at the
// inner ring to uOuter at the outer ring; v along the oval in metres of the middle ring divided by
// vMetres (rounded so the pattern closes seamlessly).
MeshData Band(OvalRing inner, OvalRing outer, int segments, float y, float uInner, float uOuter, float vMetres);
// The part of such a band between two angles (fromTheta < toTheta), for a run of seats or markings.
MeshData BandArc(OvalRing inner, OvalRing outer, float fromTheta, float toTheta, int segments, float y,
                 float uInner, float uOuter, float vMetres);
// The same band cut into `rings` strips across (small triangles: a collider finds the few under a car
// quickly), with u running 0..1 across every strip.
MeshData FineBand(OvalRing inner, OvalRing outer, int segments, int rings, float y);
// A vertical face along a ring from height y0 to y1, facing the centre (inward) or away from it.
MeshData RingFace(OvalRing ring, int segments, float y0, float y1, bool inward, float fromTheta = 0,
                  float toTheta = 6.2831853f, float vMetres = 10.0f);
// A solid wall: its inner face on `inner`, `thickness` thick, `height` high, with its top. u runs along
// (metres / uMetres), v up the faces (0 at the bottom, 1 at the top).
MeshData Wall(OvalRing inner, float thickness, float height, int segments, float uMetres);
// The filled ellipse at height y, facing up; uv is the point's x and z divided by uvMetres.
MeshData Disc(OvalRing ring, int segments, float y, float uvMetres);
// A strip across the oval at angle theta from the inner to the outer ring, `width` long along the track,
// at height y, facing up; u across (0..1), v along (0..1).
MeshData CrossStrip(OvalRing inner, OvalRing outer, float theta, float width, float y);
// A box with its own vertices per face (flat shading), uv 0..1 on every face.
MeshData Box(Vector3 center, Vector3 size);
// A wheel: a cylinder of diameter 1 and width 1 along x, `segments` round; the tread takes u round the
// wheel and the side faces a disc.
MeshData Wheel(int segments);
// A convex side profile (points (z, y) going round it, each with its half width) extruded across x.
struct ProfilePoint {
  float z = 0, y = 0, halfWidth = 0;
};
MeshData Extrude(const std::vector<ProfilePoint>& profile);

}  // namespace MeshBuilder

}  // namespace ovalon
