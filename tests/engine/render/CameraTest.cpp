/*
 * Renders small scenes into tiny textures and compares single pixels with values worked out by
 * hand, covering placement, draw order, lighting, blending, culling and the frame loop's choice of
 * cameras. The two helpers make disabled cameras that draw into a texture owned by the test, so a
 * picture changes only on Render, unless the test enables the camera and runs Engine::Frame. Pixel
 * rows count from the bottom. Tests that set shader globals clear them again, because those are
 * shared beyond one scene.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/Lighting.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

namespace ovalon::test {
namespace {

// Both camera helpers clear to zero alpha by default, so a pixel's alpha tells whether something
// was drawn there. The cameras keep a pointer to the target, which must live as long as they may
// render.
class CameraTest : public RenderSceneTest {
 protected:
  // An orthographic camera like the livery compositor's: at (0, -200, 0) looking along +z, seeing the square
  // (-0.5, -0.5)..(0.5, 0.5) of its x-y plane.
  Camera* MakeCompositorCamera(RenderTexture& target) {
    GameObject* go = Make("Texture Camera");
    go->transform()->SetPosition({0, -200, 0});
    Camera* cam = go->AddComponent<Camera>();
    // Keeps Engine::Frame from drawing this camera; Render still works on a disabled one.
    cam->SetEnabled(false);
    cam->orthographic = true;
    // Half the height of the view. The width follows from the target's shape: 1 unit for a square
    // target, 2 for 16 x 8, 4 for 32 x 8.
    cam->orthographicSize = 0.5f;
    cam->nearClipPlane = 0.5f;
    // With the camera at z = 0, the tests' quads have to lie between z = 0.5 and 53.5 to be seen.
    cam->farClipPlane = 53.5f;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::clear();
    cam->targetTexture = &target;
    return cam;
  }
  // Leaves field of view and clip planes at the camera's defaults, so tests using it compare
  // halves of the image or round trips rather than exact positions.
  Camera* MakePerspectiveCamera(RenderTexture& target, Vector3 position, Quaternion rotation = Quaternion::identity()) {
    GameObject* go = Make("Camera");
    go->transform()->SetPositionAndRotation(position, rotation);
    Camera* cam = go->AddComponent<Camera>();
    cam->SetEnabled(false);
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::clear();
    cam->targetTexture = &target;
    return cam;
  }
};

TEST_F(CameraTest, TexturedTintedQuadLandsOnTheExpectedTexels) {
  RenderTexture target(16, 16, 24);
  Camera* cam = MakeCompositorCamera(target);
  // 4 x 4 texels, each with its own colour; the quad covers the upper-right quarter of the view.
  auto tex = MakeTexture(4, 4, [](int x, int y) {
    return Color32{static_cast<uint8_t>(40 + 60 * x), static_cast<uint8_t>(40 + 60 * y), 200, 255};
  });
  auto mat = MakeMaterial("Sprites/Default", Color(0.5f, 1.0f, 1.0f, 1.0f));
  mat->SetMainTexture(tex);
  // The camera sits at y = -200, so the quad is moved there too. One unit spans 16 pixels: 0 to
  // 0.5 fills pixels 8 to 15 both ways.
  MakeRenderer("layer", QuadMesh(0.0f, 0.0f, 0.5f, 0.5f), mat, {0, -200, 10});
  cam->Render();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      Color32 p = target.GetPixel32(x, y);
      if (x < 8 || y < 8) {
        ASSERT_EQ(p, (Color32{0, 0, 0, 0})) << x << ", " << y;
        continue;
      }
      int tx = (x - 8) / 2, ty = (y - 8) / 2;  // each texel covers 2 x 2 pixels
      // The tint halves red alone, and the + 1 rounds the division to nearest. Pixel (10, 13)
      // shows texel (1, 2): red 100 becomes 50, green stays 160.
      ASSERT_EQ(p, (Color32{static_cast<uint8_t>((40 + 60 * tx + 1) / 2), static_cast<uint8_t>(40 + 60 * ty), 200, 255}))
          << x << ", " << y;
    }
}

// Runs both creation orders, so the result can only come from depth. The far quad is shifted by
// 0.5 but still covers the middle pixel, where both compete.
TEST_F(CameraTest, TheNearerOfTwoOverlappingQuadsShows) {
  for (bool nearFirst : {true, false}) {
    // Empties the scene between rounds; quads left from the first order would otherwise be drawn
    // in the second as well.
    Engine::Reset();
    RenderTexture target(32, 32, 24);
    Camera* cam = MakePerspectiveCamera(target, Vector3::zero());
    auto nearQuad = [&] { MakeRenderer("near", QuadMesh(-1, -1, 1, 1), MakeMaterial("Unlit/Color", Color::red()), {0, 0, 4}); };
    auto farQuad = [&] { MakeRenderer("far", QuadMesh(-1, -1, 1, 1), MakeMaterial("Unlit/Color", Color::blue()), {0.5f, 0, 6}); };
    if (nearFirst) { nearQuad(); farQuad(); } else { farQuad(); nearQuad(); }
    cam->Render();
    EXPECT_EQ(target.GetPixel32(16, 16), (Color32{255, 0, 0, 255})) << nearFirst;
  }
}

// The near quad is created first, so painting in creation order would end with blue. Without a
// depth test, only sorting by distance leaves red on top.
TEST_F(CameraTest, WithoutADepthBufferOpaqueObjectsArePaintedBackToFront) {
  RenderTexture target(8, 8);  // no depth buffer
  Camera* cam = MakeCompositorCamera(target);
  MakeRenderer("near", QuadMesh(-0.5f, -0.5f, 0.5f, 0.5f), MakeMaterial("Unlit/Color", Color::red()), {0, -200, 5});
  MakeRenderer("far", QuadMesh(-0.5f, -0.5f, 0.5f, 0.5f), MakeMaterial("Unlit/Color", Color::blue()), {0, -200, 15});
  cam->Render();
  EXPECT_EQ(target.GetPixel32(4, 4), (Color32{255, 0, 0, 255}));
}

// Brightness is ambient plus the light scaled by how squarely it meets the face. Facing it, 0.2 +
// 0.5 = 0.7 gives 178.5 of 255; edge-on, the light's share is zero and 0.2 gives 51.
TEST_F(CameraTest, StandardIsLitByTheGlobalDirectionalLight) {
  RenderTexture target(16, 8, 24);
  Camera* cam = MakeCompositorCamera(target);
  Shader::SetGlobalVector("_LightDirection", {0, 0, 1, 0});  // travelling along +z: onto faces seen by the camera
  Shader::SetGlobalColor("_LightColor", {0.5f, 0.5f, 0.5f, 1});
  Lighting::SetAmbient(Color{0.2f, 0.2f, 0.2f, 1});
  auto facing = QuadMesh(-0.5f, -0.5f, 0.0f, 0.5f);
  // The computed normals point to -z, against the light's direction of travel, which gives the
  // full 0.5.
  facing->RecalculateNormals();
  auto edgeOn = QuadMesh(0.0f, -0.5f, 0.5f, 0.5f);
  std::vector<Vector3> sideways(4, Vector3::right());  // lit from the side: only the ambient light
  edgeOn->SetNormals(sideways);
  MakeRenderer("facing", facing, MakeMaterial("Standard", Color::white()), {0, -200, 5});
  MakeRenderer("edge-on", edgeOn, MakeMaterial("Standard", Color::white()), {0, -200, 5});
  cam->Render();
  // The pixels are already rendered, so the globals can go before the checks; left set, they would
  // reach later tests' materials.
  Shader::ClearGlobals();
  EXPECT_NEAR(target.GetPixel32(6, 4).r, 179, 1);  // 0.2 + 0.5 (the view is 2 units wide)
  EXPECT_NEAR(target.GetPixel32(10, 4).r, 51, 1);  // 0.2
}

// Each normal picks one ambient colour: up the sky's red, sideways the equator's green, down the
// ground's blue. As each has a single channel, a mix-up shows at once: 0.8, 0.6 and 0.4 become
// 204, 153 and 102.
TEST_F(CameraTest, StandardTakesTheAmbientLightFromSkyEquatorAndGroundAndTheFloodlightInItsArea) {
  RenderTexture target(32, 8, 24);
  Camera* cam = MakeCompositorCamera(target);
  Lighting::SetDirectionalLight({0, 0, 1}, {0, 0, 0, 1});  // no sun: the ambient light alone
  Lighting::SetAmbient({0.8f, 0, 0, 1}, {0, 0.6f, 0, 1}, {0, 0, 0.4f, 1});
  // Three quads across the view (4 units wide): facing up, sideways and down.
  const Vector3 normals[] = {Vector3::up(), Vector3::right(), Vector3::down()};
  for (int i = 0; i < 3; ++i) {
    // At 8 pixels per unit and x = 0 in the middle, the quads fill pixels 8 to 11, 12 to 15 and 16
    // to 19. The checks read pixels 10, 14 and 18, one in each.
    auto quad = QuadMesh(-1.0f + 0.5f * i, -0.5f, -0.5f + 0.5f * i, 0.5f);
    quad->SetNormals(std::vector<Vector3>(4, normals[i]));
    MakeRenderer("quad", quad, MakeMaterial("Standard", Color::white()), {0, -200, 5});
  }
  // Allows one step of rounding per colour channel; alpha is not compared.
  auto near = [](Color32 got, Color32 want) {
    return std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 && std::abs(got.b - want.b) <= 1;
  };
  cam->Render();
  EXPECT_TRUE(near(target.GetPixel32(10, 4), {204, 0, 0, 255}));
  EXPECT_TRUE(near(target.GetPixel32(14, 4), {0, 153, 0, 255}));
  EXPECT_TRUE(near(target.GetPixel32(18, 4), {0, 0, 102, 255}));
  // The floodlight adds to what lies inside its area, most to what faces up; nothing outside it.
  Lighting::SetFloodlight({0, 0.5f, 0, 1}, {400, 400, 1.5f, 0});
  cam->Render();
  // Facing up takes the floodlight's full 0.5, adding 128 green to the ambient red. The sideways
  // quad gains only 57, from 153 to 210.
  EXPECT_TRUE(near(target.GetPixel32(10, 4), {204, 128, 0, 255}));
  EXPECT_TRUE(near(target.GetPixel32(14, 4), {0, 210, 0, 255}));
  // The same light with a smaller area no longer reaches the quads at y = -200, so the upward one
  // falls back to its ambient value.
  Lighting::SetFloodlight({0, 0.5f, 0, 1}, {1, 1, 1.5f, 0});
  cam->Render();
  EXPECT_TRUE(near(target.GetPixel32(10, 4), {204, 0, 0, 255}));
  Shader::ClearGlobals();
}

// Each channel below is multiplied by the colour on top: 204, 153, 255 under 0.5 become 102, 77,
// 128, halves rounded up. White multiplies by one and changes nothing, which shows that the pass
// itself adds no error.
TEST_F(CameraTest, MultiplyBlendingDarkensWhatLiesBelow) {
  CpuProgram multiply;
  // The transparent queue makes this draw after the opaque quad, which must already be in the
  // target for its colours to be multiplied.
  multiply.renderQueue = RenderQueue::Transparent;
  multiply.blend = BlendMode::Multiply;
  multiply.zWrite = false;
  multiply.useMainTexture = false;
  // Has to come before the materials are made, since a material finds its shader by name.
  ShaderLibrary::Register("Test/Multiply", multiply);
  RenderTexture target(8, 8);
  Camera* cam = MakeCompositorCamera(target);
  MakeRenderer("below", QuadMesh(-0.5f, -0.5f, 0.5f, 0.5f), MakeMaterial("Unlit/Color", {0.8f, 0.6f, 1.0f, 1}),
               {0, -200, 10});
  MakeRenderer("shade", QuadMesh(-0.5f, -0.5f, 0.0f, 0.5f), MakeMaterial("Test/Multiply", {0.5f, 0.5f, 0.5f, 1}),
               {0, -200, 5});
  MakeRenderer("white", QuadMesh(0.0f, -0.5f, 0.5f, 0.5f), MakeMaterial("Test/Multiply", Color::white()),
               {0, -200, 5});
  cam->Render();
  EXPECT_EQ(target.GetPixel32(2, 4), (Color32{102, 77, 128, 255}));
  EXPECT_EQ(target.GetPixel32(6, 4), (Color32{204, 153, 255, 255}));
}

TEST_F(CameraTest, RenderQueue2999DrawsBefore3000) {
  // Both transparent and in the same place; distance alone would draw the farther 3000 first.
  RenderTexture target(8, 8);
  Camera* cam = MakeCompositorCamera(target);
  auto shadow = MakeMaterial("Sprites/Default", Color::blue());
  // A queue set on the material takes the place of its shader's own, so two materials of one
  // shader can be ordered against each other.
  shadow->SetRenderQueue(2999);
  auto digit = MakeMaterial("Sprites/Default", Color::red());
  digit->SetRenderQueue(3000);
  MakeRenderer("digit", QuadMesh(-0.5f, -0.5f, 0.5f, 0.5f), digit, {0, -200, 20});
  MakeRenderer("shadow", QuadMesh(-0.5f, -0.5f, 0.5f, 0.5f), shadow, {0, -200, 10});
  cam->Render();
  EXPECT_EQ(target.GetPixel32(4, 4), (Color32{255, 0, 0, 255}));
}

TEST_F(CameraTest, TransparentQueueDrawsBackToFront) {
  RenderTexture target(8, 8);
  Camera* cam = MakeCompositorCamera(target);
  // Opaque black gives the half-transparent quads a known colour to mix with, in place of the
  // helper's clear background.
  cam->backgroundColor = Color::black();
  // Created near first: sorting, not creation order, must put the far one underneath.
  MakeRenderer("near", QuadMesh(-0.5f, -0.5f, 0.5f, 0.5f), MakeMaterial("Sprites/Default", {1, 0, 0, 0.5f}), {0, -200, 5});
  MakeRenderer("far", QuadMesh(-0.5f, -0.5f, 0.5f, 0.5f), MakeMaterial("Sprites/Default", {0, 0, 1, 0.5f}), {0, -200, 15});
  cam->Render();
  Color32 p = target.GetPixel32(3, 3);
  // Blue over black gives 128, then red at half strength halves that to 64 and adds 128 red. The
  // reverse order would swap the two numbers.
  EXPECT_NEAR(p.r, 128, 1);  // red over (blue over black)
  EXPECT_NEAR(p.b, 64, 1);
  EXPECT_EQ(p.a, 255);
}

// The clear colour is stored unchanged, not scaled by its alpha: 0.2, 0.4, 0.6 stay 51, 102, 153
// at alpha 0. The quad has the same colour, so only alpha tells drawn pixels from cleared ones.
TEST_F(CameraTest, ClearColourWithZeroAlphaStaysWhereNothingDraws) {
  RenderTexture target(16, 16);
  Camera* cam = MakeCompositorCamera(target);
  cam->backgroundColor = {0.2f, 0.4f, 0.6f, 0.0f};
  // z = 53 is just inside the far plane at 53.5. The quad covers pixels 4 to 11 each way, so the
  // corners stay clear.
  MakeRenderer("underlay", QuadMesh(-0.25f, -0.25f, 0.25f, 0.25f), MakeMaterial("Unlit/Color", {0.2f, 0.4f, 0.6f, 1.0f}), {0, -200, 53});
  cam->Render();
  EXPECT_EQ(target.GetPixel32(0, 0), (Color32{51, 102, 153, 0}));
  EXPECT_EQ(target.GetPixel32(15, 15), (Color32{51, 102, 153, 0}));
  EXPECT_EQ(target.GetPixel32(8, 8), (Color32{51, 102, 153, 255}));
}

// Where a marker quad lands: +x of the camera's view is on the right of the image, +y at the top (rows
// counted from the bottom), and WorldToScreenPoint says the same.
TEST_F(CameraTest, TheViewsRightAndUpAppearOnTheImagesRightAndTop) {
  // One view with a marker in front of it; right and top name the half of the image where it must
  // appear. Turned by 180 degrees the camera has world +x on its left, and turned by 90 degrees it
  // has -z on its right.
  struct Case {
    const char* what;
    Vector3 cameraPosition;
    Quaternion cameraRotation;
    Vector3 marker;
    bool right, top;
  } cases[] = {
      {"looking along +z, marker at +x +y", {0, 0, 0}, Quaternion::identity(), {2, 1, 10}, true, true},
      {"looking along +z, marker at -x -y", {0, 0, 0}, Quaternion::identity(), {-2, -1, 10}, false, false},
      {"looking back along -z, marker at +x", {0, 0, 20}, Quaternion::Euler(0, 180, 0), {2, 1, 10}, false, true},
      {"looking along +x, marker at -z", {0, 0, 0}, Quaternion::Euler(0, 90, 0), {10, 1, -2}, true, true},
  };
  for (const Case& c : cases) {
    Engine::Reset();
    RenderTexture target(40, 30, 24);
    Camera* cam = MakePerspectiveCamera(target, c.cameraPosition, c.cameraRotation);
    GameObject* marker = MakeRenderer("marker", QuadMesh(-0.3f, -0.3f, 0.3f, 0.3f), MakeMaterial("Sprites/Default"), c.marker);
    // Unturned, the quad would be seen edge-on by the camera at 90 degrees and cover no pixels.
    marker->transform()->SetRotation(c.cameraRotation);  // facing the camera
    cam->Render();
    int sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        if (target.GetPixel32(x, y).a) {
          sumX += x;
          sumY += y;
          ++count;
        }
    // Stops the test here when nothing was drawn, before the averages below divide by zero.
    ASSERT_GT(count, 0) << c.what;
    // Averages the drawn pixels and adds 0.5 to get from a pixel's index to its middle. The image
    // is 40 x 30, so its centre is (20, 15).
    float cx = static_cast<float>(sumX) / count + 0.5f, cy = static_cast<float>(sumY) / count + 0.5f;
    EXPECT_EQ(cx > 20, c.right) << c.what;
    EXPECT_EQ(cy > 15, c.top) << c.what;
    Vector3 s = cam->WorldToScreenPoint(c.marker);
    EXPECT_NEAR(s.x, cx, 1.0f) << c.what;
    EXPECT_NEAR(s.y, cy, 1.0f) << c.what;
  }
}

// Leaves two quads out for different reasons, then swaps the conditions. In the second pass the
// right one is enabled again, so only its layer can keep it away.
TEST_F(CameraTest, CullingMaskAndDisabledRenderersLeaveObjectsOut) {
  RenderTexture target(8, 8);
  Camera* cam = MakeCompositorCamera(target);
  GameObject* onLayer = MakeRenderer("layer 9", QuadMesh(-0.5f, -0.5f, 0.0f, 0.5f), MakeMaterial("Unlit/Color"), {0, -200, 5});
  onLayer->layer = 9;
  GameObject* hidden = MakeRenderer("hidden", QuadMesh(0.0f, -0.5f, 0.5f, 0.5f), MakeMaterial("Unlit/Color"), {0, -200, 5});
  hidden->GetComponent<MeshRenderer>()->SetEnabled(false);
  // Every layer except 9; the right quad passes this mask and is missing only because its renderer
  // is disabled.
  cam->cullingMask = ~(1 << 9);
  cam->Render();
  EXPECT_EQ(target.GetPixel32(2, 4).a, 0);
  EXPECT_EQ(target.GetPixel32(6, 4).a, 0);
  cam->cullingMask = 1 << 9;
  hidden->GetComponent<MeshRenderer>()->SetEnabled(true);
  cam->Render();
  EXPECT_EQ(target.GetPixel32(2, 4).a, 255);
  EXPECT_EQ(target.GetPixel32(6, 4).a, 0);  // on layer 0, outside the mask now
}

// Both cameras clear to green, so a green pixel proves that a camera ran without any object in the
// scene.
TEST_F(CameraTest, EnabledCamerasRenderEachFrameDisabledOnesOnlyOnDemand) {
  RenderTexture a(4, 4), b(4, 4);
  Camera* onDemand = MakeCompositorCamera(a);
  Camera* everyFrame = MakeCompositorCamera(b);
  everyFrame->SetEnabled(true);
  onDemand->backgroundColor = everyFrame->backgroundColor = Color::green();
  Engine::Frame(kDt);
  EXPECT_EQ(a.GetPixel32(0, 0).g, 0);
  EXPECT_EQ(b.GetPixel32(0, 0).g, 255);
  // The second frame paints the same green again, so only the version can show that the target was
  // rendered anew.
  uint64_t version = b.version();
  Engine::Frame(kDt);
  EXPECT_GT(b.version(), version);  // the window re-uploads what changed
  onDemand->Render();
  EXPECT_EQ(a.GetPixel32(0, 0).g, 255);
}

// Both cameras clear one shared target, so the last to run decides its colour. The one with the
// higher depth is created and enabled first, which rules out that order as the reason.
TEST_F(CameraTest, CamerasRenderInAscendingDepth) {
  RenderTexture shared(4, 4);
  Camera* late = MakeCompositorCamera(shared);
  Camera* early = MakeCompositorCamera(shared);
  late->depth = 1.0f;
  late->backgroundColor = Color::red();
  early->depth = -1.0f;
  early->backgroundColor = Color::blue();
  late->SetEnabled(true);
  early->SetEnabled(true);
  ASSERT_EQ(Camera::allCameras().size(), 2u);
  EXPECT_EQ(Camera::allCameras()[0], early);
  Engine::Frame(kDt);
  EXPECT_EQ(shared.GetPixel32(0, 0), (Color32{255, 0, 0, 255}));  // the later camera cleared over the earlier
  // Depth is read again for the next frame: 2 now exceeds the other camera's 1, so blue comes last
  // without enabling anything anew.
  early->depth = 2.0f;
  Engine::Frame(kDt);
  EXPECT_EQ(shared.GetPixel32(0, 0), (Color32{0, 0, 255, 255}));
}

// The third component of a screen point is its depth in front of the camera; without it a pixel
// would name a whole line of world points. The points include a corner pixel and the middle of the
// 64 x 48 image, in both projections.
TEST_F(CameraTest, ScreenAndWorldPointsConvertBothWays) {
  RenderTexture target(64, 48);
  for (bool ortho : {false, true}) {
    Engine::Reset();
    Camera* cam = MakePerspectiveCamera(target, {1, 2, -3}, Quaternion::Euler(10, 30, 0));
    cam->orthographic = ortho;
    for (Vector3 screen : {Vector3{10, 20, 5}, Vector3{63, 0, 12}, Vector3{32, 24, 1}}) {
      Vector3 world = cam->ScreenToWorldPoint(screen);
      Vector3 back = cam->WorldToScreenPoint(world);
      EXPECT_NEAR(back.x, screen.x, 1e-3f) << ortho;
      EXPECT_NEAR(back.y, screen.y, 1e-3f) << ortho;
      EXPECT_NEAR(back.z, screen.z, 1e-3f) << ortho;
      Ray ray = cam->ScreenPointToRay(screen);
      // The ray passes through the point.
      Vector3 toPoint = world - ray.origin;
      // A cross product of zero means the point lies on the ray's line, and the positive dot
      // product below puts it ahead of the origin, not behind.
      EXPECT_NEAR(Vector3::Cross(toPoint, ray.direction).magnitude(), 0.0f, 1e-3f) << ortho;
      EXPECT_GT(Vector3::Dot(toPoint, ray.direction), 0.0f) << ortho;
    }
  }
}

// Tag, enabled camera and active object must all hold. The enabled but untagged camera never
// stands in, and each change shows in the next call without a frame.
TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  RenderTexture t(4, 4);
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* other = MakeCompositorCamera(t);
  other->SetEnabled(true);
  Camera* main = MakeCompositorCamera(t);
  main->gameObject()->tag = "MainCamera";
  EXPECT_EQ(Camera::main(), nullptr);  // disabled
  main->SetEnabled(true);
  EXPECT_EQ(Camera::main(), main);
  main->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace ovalon::test
