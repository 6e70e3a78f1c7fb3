// The demo's shapes are closed the right way out: every triangle is a front face seen from outside (so back
// face culling keeps it), normals point out, and they fill the unit box.
#include "engine/platform/PrimitiveMesh.h"

#include <gtest/gtest.h>

#include <functional>

namespace ovalon {
namespace {

TEST(PrimitiveMesh, ShapesFaceOutwards) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    Vector3 size;
  } cases[] = {{"box", [] { return PrimitiveMesh::Box(); }, {1, 1, 1}},
               {"sphere", [] { return PrimitiveMesh::Sphere(); }, {1, 1, 1}},
               {"cylinder", [] { return PrimitiveMesh::Cylinder(); }, {1, 1, 1}},
               {"plane", [] { return PrimitiveMesh::Plane(4.0f); }, {4, 0, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = c.make();
    ASSERT_GT(mesh->vertexCount(), 0);
    EXPECT_NEAR(mesh->bounds().size().x, c.size.x, 1e-4f);
    EXPECT_NEAR(mesh->bounds().size().y, c.size.y, 1e-4f);
    EXPECT_NEAR(mesh->bounds().size().z, c.size.z, 1e-4f);
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    ASSERT_EQ(n.size(), v.size());
    const std::vector<int>& t = mesh->GetTriangles();
    for (size_t i = 0; i < t.size(); i += 3) {
      Vector3 a = v[t[i]], b = v[t[i + 1]], cc = v[t[i + 2]];
      Vector3 winding = Vector3::Cross(b - a, cc - a);
      Vector3 centre = (a + b + cc) * (1.0f / 3.0f);
      Vector3 out = c.size.y == 0 ? Vector3{0, 1, 0} : centre;
      EXPECT_GT(Vector3::Dot(winding, out), 0.0f) << "triangle " << i / 3 << " faces inwards";
      EXPECT_GT(Vector3::Dot(n[t[i]] + n[t[i + 1]] + n[t[i + 2]], winding), 0.0f) << "normals disagree with the winding";
    }
    // The engine's own normals from the winding agree with the shape's.
    Mesh copy;
    copy.SetVertices(v);
    copy.SetTriangles(t);
    copy.RecalculateNormals();
    for (size_t i = 0; i < v.size(); ++i)
      if (copy.normals()[i].sqrMagnitude() > 0) {
        EXPECT_GT(Vector3::Dot(copy.normals()[i], n[i]), 0.5f) << i;
      }
  }
}

}  // namespace
}  // namespace ovalon
