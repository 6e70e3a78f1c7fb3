/*
 * Builds the stadium from one tuning: two interchangeable tracks, walls, infield, pit stalls,
 * booth and surroundings, nearly all as generated meshes. Build derives the concentric rings once
 * and hands them to the steps, so neighbouring bands meet on the same edges. Materials that change
 * with the mode are also registered with a ModeLook, together with a function or colour field to
 * repaint them from another set of colours. Collision shapes are made apart from the visible
 * meshes, and the TrackManager comes last because it takes the pit stalls and the booth spot made
 * before it.
 */
#include "game/scenes/TrackBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Lighting.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "game/core/TrackManager.h"
#include "game/scenes/Backdrop.h"
#include "game/scenes/MeshBuilder.h"
#include "game/scenes/ModeLook.h"
#include "game/scenes/SceneArt.h"
#include "game/scenes/SceneLayers.h"
#include "game/scenes/StadiumLights.h"

namespace ovalon {

namespace {

constexpr float kTwoPi = 2.0f * Mathf::PI;
// Markings lie this far above the surface they are painted on.
constexpr float kPaint = 0.03f;

// Vertices are in the parent's space, since the new object gets no offset here; a null parent puts
// it at the root of the scene. Each call makes a new Mesh, which is why repeated pieces such as
// stall markings and flares share one mesh instead of coming through here.
GameObject* Visual(Scene& scene, const char* name, Transform* parent, const MeshData& mesh,
                   std::shared_ptr<Material> material) {
  GameObject* go = scene.CreateGameObject(name, parent);
  go->AddComponent<MeshFilter>(mesh.ToMesh(name));
  go->AddComponent<MeshRenderer>(std::move(material));
  return go;
}

// friction: the surface's own (a pair of bodies averages both sides; the cars' boxes have none, their grip
// on the road is the car physics' own).
void AddCollider(GameObject* go, const MeshData& mesh, int layer, float friction = 0) {
  go->layer = layer;
  auto* collider = go->AddComponent<MeshCollider>();
  collider->SetMesh(mesh.vertices, mesh.triangles);
  collider->SetFriction(friction);
}

// Every point's uv is its x and z in units of `metres` (ground that tiles the same everywhere).
MeshData Planar(MeshData m, float metres) {
  // Overwrites the uv that the mesh builder gave, so the mesh must have one uv per vertex. With 9
  // metres, a vertex at x = 18 gets u = 2.
  for (size_t i = 0; i < m.vertices.size(); ++i) m.uv[i] = {m.vertices[i].x / metres, m.vertices[i].z / metres};
  return m;
}

// From the middle outwards: infieldBack, infield, inner, outer, outerWall, roadTo. The infield
// wall fills the space between infieldBack and infield, the racing surface lies between inner and
// outer, and the outer wall starts at outerWall.
struct Rings {
  OvalRing inner, outer, outerWall, infield, infieldBack, roadFrom, roadTo;
};

Rings RingsOf(const TrackTuning& t) {
  Rings r;
  r.inner = {t.minXRadius, t.minZRadius};
  r.outer = {t.maxXRadius, t.maxZRadius};
  r.outerWall = {t.outerWallXRadius(), t.outerWallZRadius()};
  r.infield = {t.infieldXRadius(), t.infieldZRadius()};
  r.infieldBack = r.infield.Grown(-t.wallThickness);
  // The road runs under both walls, so a car scraping along a wall still has ground under it.
  r.roadFrom = r.infieldBack;
  // One wall thickness further out is the back of the outer wall, where the surrounding grass
  // begins.
  r.roadTo = r.outerWall.Grown(t.wallThickness);
  return r;
}

// The collision road has its own, coarser grid, independent of the visible bands. Each track has a
// copy under its root, so switching a track on or off takes its ground along.
GameObject* RoadCollision(Scene& scene, Transform* parent, const Rings& r, int segments) {
  GameObject* road = scene.CreateGameObject("RoadCollision", parent);
  // The road is flat: cells of about a car's length each way keep the triangles under a car few.
  const float cell = 10.0f;
  // Rounded up so that no cell is wider than 10 units along x: a road 35 across gets 4 rings of
  // 8.75.
  const int rings = std::max(1, static_cast<int>(std::ceil((r.roadTo.xRadius - r.roadFrom.xRadius) / cell)));
  const OvalRing& edge = r.roadTo;
  // Root-mean-square estimate of an ellipse's perimeter. It is exact for a circle and slightly
  // long otherwise, which errs towards more cells: radii of 100 and 100 give about 628, hence 63
  // cells.
  const float perimeter = 2 * Mathf::PI * std::sqrt((edge.xRadius * edge.xRadius + edge.zRadius * edge.zRadius) / 2);
  // At least a quarter of the visual segments, so that a small oval keeps a round enough edge.
  const int around = std::max(segments / 4, static_cast<int>(std::ceil(perimeter / cell)));
  AddCollider(road, MeshBuilder::FineBand(r.roadFrom, r.roadTo, around, rings, 0), SceneLayers::Ground);
  return road;
}

// Used by both tracks. It crosses the racing surface only, not the aprons, and the paint height
// keeps it from flickering against the surface at height 0.
GameObject* StartLine(Scene& scene, Transform* parent, const TrackTuning& t, const Rings& r) {
  return Visual(scene, "StartLine", parent,
                MeshBuilder::CrossStrip(r.inner, r.outer, t.startLineAngle, t.startLineWidth, kPaint),
                SceneArt::Lit("Start line", Color::white(), SceneArt::Checker(16, 2)));
}

GameObject* BuildStandardTrack(Scene& scene, const TrackTuning& t, const Rings& r, ModeLook& look) {
  GameObject* root = scene.CreateGameObject("StandardTrack");
  const TrackTuning::Colors& c = t.colors;
  const float width = t.maxXRadius - t.minXRadius;
  // The picture wants the line width as a share of the track's width, measured on the x radii: a
  // line of 0.2 on a track 20 wide becomes 0.01.
  const float lines = t.laneLineWidth / width;
  auto asphalt = SceneArt::Lit("Asphalt", Color::white(), SceneArt::Asphalt(c.asphalt, c.line, lines));
  // The function runs after this one has returned, so it captures the line width by value; the
  // colours arrive as its argument.
  look.AddPicture(asphalt, [lines](const TrackTuning::Colors& k) { return SceneArt::Asphalt(k.asphalt, k.line, lines); });
  Visual(scene, "RacingSurface", root->transform(), MeshBuilder::Band(r.inner, r.outer, t.segments, 0, 0, 1, 16),
         asphalt);
  // The apron inside the inner edge carries the pit lane's two lines.
  const float apronWidth = t.minXRadius - t.infieldXRadius();
  const float pitHalf = 2.2f;
  // Edges of the pit lane as shares of the apron, 0 at the infield wall and 1 at the inner edge.
  // With the infield at 40, the inner edge at 60 and the pit lane at 50, they are 0.39 and 0.61.
  const float u0 = (t.pitLaneXRadius - pitHalf - t.infieldXRadius()) / apronWidth;
  const float u1 = (t.pitLaneXRadius + pitHalf - t.infieldXRadius()) / apronWidth;
  const float pitLines = 0.25f / apronWidth;
  auto apron = SceneArt::Lit("Apron", Color::white(), SceneArt::Apron(c.apron, c.pitLine, u0, u1, pitLines));
  look.AddPicture(apron, [u0, u1, pitLines](const TrackTuning::Colors& k) {
    return SceneArt::Apron(k.apron, k.pitLine, u0, u1, pitLines);
  });
  Visual(scene, "Apron", root->transform(), MeshBuilder::Band(r.infield, r.inner, t.segments, 0, 0, 1, 8), apron);
  // Positions of -1 lie off the 0 to 1 picture and the line width is 0, so this apron shows no pit
  // lane.
  auto outer = SceneArt::Lit("Outer apron", Color::white(), SceneArt::Apron(c.apron, c.pitLine, -1, -1, 0));
  look.AddPicture(outer, [](const TrackTuning::Colors& k) { return SceneArt::Apron(k.apron, k.pitLine, -1, -1, 0); });
  Visual(scene, "OuterApron", root->transform(), MeshBuilder::Band(r.outer, r.outerWall, t.segments, 0, 0, 1, 8), outer);
  RoadCollision(scene, root->transform(), r, t.segments);
  StartLine(scene, root->transform(), t, r);
  return root;
}

// A single band runs from wall to wall, with no separate aprons. It takes no ModeLook, so its dirt
// keeps the colour of the base tuning in every mode.
GameObject* BuildDirtTrack(Scene& scene, const TrackTuning& t, const Rings& r) {
  GameObject* root = scene.CreateGameObject("DirtTrack");
  Visual(scene, "DirtSurface", root->transform(),
         Planar(MeshBuilder::Band(r.infield, r.outerWall, t.segments, 0, 0, 1, 8), 9.0f),
         SceneArt::Lit("Dirt", Color::white(), SceneArt::Dirt(t.colors.dirt)));
  RoadCollision(scene, root->transform(), r, t.segments);
  StartLine(scene, root->transform(), t, r);
  return root;
}

// A wall with the catch fence on its track side; the collider stands as high as both.
GameObject* BuildWall(Scene& scene, const char* name, OvalRing inner, bool trackOutside, const TrackTuning& t,
                      ModeLook& look) {
  // `inner` is the edge nearer the middle, and the wall grows outwards from it. For the outer wall
  // that edge faces the track; for the infield wall it is the back.
  MeshData wall = MeshBuilder::Wall(inner, t.wallThickness, t.wallHeight, t.segments, 12.0f);
  auto material = SceneArt::Lit(name, Color::white(), SceneArt::Wall(t.colors.wall, t.colors.wallStripe));
  look.AddPicture(material, [](const TrackTuning::Colors& k) { return SceneArt::Wall(k.wall, k.wallStripe); });
  GameObject* go = Visual(scene, name, nullptr, wall, material);
  // The fence stands on the face towards the cars: the grown ring for the infield wall, the given
  // ring for the outer one.
  OvalRing face = trackOutside ? inner.Grown(t.wallThickness) : inner;
  // Begins where the wall ends, so the two meet without overlapping.
  MeshData fence = MeshBuilder::RingFace(face, t.segments, t.wallHeight, t.wallHeight + t.fenceHeight, !trackOutside,
                                         0, kTwoPi, 3.0f);
  Visual(scene, "Fence", go->transform(), fence, SceneArt::SeeThrough("Fence", SceneArt::Fence()));
  // One shape covers both heights, so the fence needs no collider: a wall of 1 with a fence of 3
  // blocks up to 4.
  AddCollider(go, MeshBuilder::Wall(inner, t.wallThickness, t.wallHeight + t.fenceHeight, t.segments, 12.0f),
              SceneLayers::Wall, t.wallFriction);
  return go;
}

Transform* BuildPitStalls(Scene& scene, const TrackTuning& t) {
  GameObject* pits = scene.CreateGameObject("PitLane");
  const TrackTuning::Stalls& s = t.stalls;
  OvalRing ring{t.minXRadius - s.inset, t.minZRadius - s.inset};
  // Spaced evenly along the ring round the centre angle.
  const float speed = std::sqrt(std::pow(ring.xRadius * std::sin(s.centreAngle), 2.0f) +
                                std::pow(ring.zRadius * std::cos(s.centreAngle), 2.0f));
  const float step = s.spacing / speed;
  MeshData marking;
  // Centred on the stall's origin, with the depth along local z, the way the nose points. All
  // stalls share this mesh and its material.
  marking.AddQuad({-s.width / 2, kPaint, -s.depth / 2}, {-s.width / 2, kPaint, s.depth / 2},
                  {s.width / 2, kPaint, s.depth / 2}, {s.width / 2, kPaint, -s.depth / 2}, Vector3::up(), {0, 0},
                  {0, 1}, {1, 1}, {1, 0});
  std::shared_ptr<Mesh> markingMesh = marking.ToMesh("Stall marking");
  auto material = SceneArt::Lit("Stall", Color::white(), SceneArt::StallMarking(t.colors.stall, t.colors.line));
  for (int i = 0; i < s.count; ++i) {
    // Centres the row on the centre angle: 5 stalls get offsets of -2 to 2 steps, 4 stalls get
    // -1.5 to 1.5. A count of 0 leaves an empty parent.
    float theta = s.centreAngle + (static_cast<float>(i) - (s.count - 1) / 2.0f) * step;
    GameObject* stall = scene.CreateGameObject("Stall " + std::to_string(i + 1), pits->transform());
    // Nose towards the pit lane, ready to pull out.
    stall->transform()->SetPositionAndRotation(ring.Point(theta), Quaternion::LookRotation(ring.Outward(theta)));
    GameObject* mark = scene.CreateGameObject("Marking", stall->transform());
    mark->AddComponent<MeshFilter>(markingMesh);
    mark->AddComponent<MeshRenderer>(material);
  }
  return pits->transform();
}

GameObject* Block(Scene& scene, const char* name, Transform* parent, Vector3 center, Vector3 size,
                  std::shared_ptr<Material> material) {
  return Visual(scene, name, parent, MeshBuilder::Box(center, size), std::move(material));
}

// The booth's pieces, one mesh per material (a few draws for the whole booth).
struct BoothMeshes {
  MeshData walls, trim, glass;
};

// A wall of the booth, 8 m long along x or z, 4 m high, with a window of lit glass between the sill and the
// lintel, parted in the middle by a mullion.
void BoothWall(BoothMeshes& m, Vector3 centre, bool alongX) {
  const float length = 8.0f, thick = 0.3f, sill = 1.3f, lintel = 3.0f, post = 1.2f;
  // `at` and `len` run along the wall and `depth` through it, so one description serves both
  // directions by swapping x and z. Heights are absolute: the y of `centre` is not used.
  auto box = [&](MeshData& into, float at, float y, float len, float height, float depth) {
    const Vector3 c = alongX ? Vector3{centre.x + at, y, centre.z} : Vector3{centre.x, y, centre.z + at};
    const Vector3 size = alongX ? Vector3{len, height, depth} : Vector3{depth, height, len};
    into.Append(MeshBuilder::Box(c, size));
  };
  // Starts at 0.1, below the floor's top at 0.15, so no gap shows at the foot.
  box(m.walls, 0, (0.1f + sill) / 2, length, sill - 0.1f, thick);
  // Ends at 4.1, just inside the roof slab, whose underside is at 4.05.
  box(m.walls, 0, (lintel + 4.1f) / 2, length, 4.1f - lintel, thick);
  // Piers at both ends, centred at 3.4 from the middle and reaching the wall's ends at 4. Between
  // them is an opening 5.6 wide, which the glass below fills exactly.
  for (float side : {-1.0f, 1.0f}) box(m.walls, side * (length - post) / 2, (sill + lintel) / 2, post, lintel - sill, thick);
  // A little thinner than the wall but thicker than the glass, so the mullion stands out from the
  // pane on both sides.
  box(m.walls, 0, (sill + lintel) / 2, 0.18f, lintel - sill, thick * 0.8f);
  box(m.glass, 0, (sill + lintel) / 2, length - 2 * post, lintel - sill, 0.06f);
}

// Besides the booth it returns, this sets `spot` to the point on the floor where a car stands.
// Everything is laid out in the booth's own space, with the open front towards +z, and turns with
// the tuned yaw.
GameObject* BuildBooth(Scene& scene, const TrackTuning& t, Transform*& spot, ModeLook& look) {
  GameObject* booth = scene.CreateGameObject("CustomizationBooth");
  booth->transform()->SetPositionAndRotation(t.boothPosition, Quaternion::Euler(0, t.boothYawDegrees, 0));
  Transform* b = booth->transform();
  auto floor = SceneArt::Lit("Booth floor", {0.75f, 0.76f, 0.8f, 1});
  auto trim = SceneArt::Lit("Booth trim", t.colors.boothTrim);
  auto glass = SceneArt::Glow("Booth windows", t.colors.boothWindow);
  look.AddColor(trim, &TrackTuning::Colors::boothTrim);
  look.AddColor(glass, &TrackTuning::Colors::boothWindow);
  GameObject* base = Block(scene, "Floor", b, {0, 0.075f, 0}, {8, 0.15f, 8}, floor);
  base->layer = SceneLayers::Infield;
  auto* collider = base->AddComponent<BoxCollider>();
  // Matches the visible floor block, so its top is at 0.15, the height of the spot below.
  collider->SetCenter({0, 0.075f, 0});
  collider->SetSize({8, 0.15f, 8});
  // Three walls with windows and the roof; the front stays open to the camera.
  BoothMeshes m;
  // Centred at 3.85 with a thickness of 0.3, the walls have their outer faces at 4, flush with the
  // edge of the 8 by 8 floor.
  BoothWall(m, {0, 0, -3.85f}, true);
  BoothWall(m, {-3.85f, 0, 0}, false);
  BoothWall(m, {3.85f, 0, 0}, false);
  m.walls.Append(MeshBuilder::Box({0, 4.2f, 0}, {8.6f, 0.3f, 8.6f}));
  // A coloured fascia round the roof, corner posts at the open front and a sign on top.
  m.trim.Append(MeshBuilder::Box({0, 4.25f, 4.35f}, {8.8f, 0.55f, 0.12f}));
  m.trim.Append(MeshBuilder::Box({0, 4.25f, -4.35f}, {8.8f, 0.55f, 0.12f}));
  for (float side : {-1.0f, 1.0f}) {
    m.trim.Append(MeshBuilder::Box({side * 4.35f, 4.25f, 0}, {0.12f, 0.55f, 8.8f}));
    m.trim.Append(MeshBuilder::Box({side * 3.85f, 2.1f, 3.95f}, {0.42f, 4.0f, 0.3f}));
  }
  m.trim.Append(MeshBuilder::Box({0, 5.05f, 3.6f}, {4.4f, 1.0f, 0.25f}));
  Visual(scene, "Walls", b, m.walls, SceneArt::Lit("Booth", t.colors.booth));
  Visual(scene, "Trim", b, m.trim, trim);
  Visual(scene, "Windows", b, m.glass, glass);
  // The sign's backing ends at z = 3.6 + 0.125 = 3.725, exactly where this thin panel begins, so
  // the glow sits on its face.
  Block(scene, "Sign panel", b, {0, 5.05f, 3.75f}, {3.9f, 0.62f, 0.05f}, SceneArt::Glow("Booth sign", {1, 0.97f, 0.88f, 1}));
  // Its top at 4.055 just enters the roof, so the light hangs from the ceiling without a gap.
  Block(scene, "Lights", b, {0, 4.03f, 0}, {6, 0.05f, 6}, SceneArt::Glow("Booth lights", {1, 0.97f, 0.9f, 1}));
  GameObject* spotObject = scene.CreateGameObject("BoothSpot", b);
  spotObject->transform()->SetLocalPosition({0, 0.15f, 0});
  spot = spotObject->transform();
  return booth;
}

// Builds a stepped stand along the arc `from` to `to`, outside the ring `front`. All rows go into
// one mesh for the crowd and the back wall into another, so a stand costs two objects whatever its
// number of rows.
void BuildStand(Scene& scene, Transform* parent, const TrackTuning& t, OvalRing front, float from, float to, int rows) {
  const TrackTuning::Grandstand& g = t.grandstand;
  auto crowd = SceneArt::Lit("Crowd", Color::white(), SceneArt::Crowd(t.colors.grandstand));
  auto concrete = SceneArt::Lit("Stand", t.colors.grandstand);
  MeshData seats, risers;
  const int segments = 48;
  for (int k = 0; k < rows; ++k) {
    // Each row starts where the last one ended. With a gap of 4, a depth of 2 and a height of 1,
    // row 2 reaches from 8 to 10 beyond the front, its tread at height 3 and its front face from 2
    // to 3.
    OvalRing a = front.Grown(g.gap + k * g.rowDepth), b = a.Grown(g.rowDepth);
    seats.Append(MeshBuilder::BandArc(a, b, from, to, segments, (k + 1) * g.rowHeight, 0, 1, 20));
    // The spectators face the track from every row.
    seats.Append(MeshBuilder::RingFace(a, segments, k * g.rowHeight, (k + 1) * g.rowHeight, true, from, to, 40));
  }
  OvalRing back = front.Grown(g.gap + rows * g.rowDepth);
  const float top = rows * g.rowHeight;
  // The back wall rises 2.5 above the last tread. Its outer side goes down to the ground; the
  // inner side starts at the tread, since the rows cover what is below.
  risers.Append(MeshBuilder::RingFace(back, segments, 0, top + 2.5f, false, from, to, 8));
  risers.Append(MeshBuilder::RingFace(back, segments, top, top + 2.5f, true, from, to, 8));
  Visual(scene, "Seats", parent, seats, crowd);
  Visual(scene, "Terraces", parent, risers, concrete);
}

void BuildSurroundings(Scene& scene, const TrackTuning& t, const Rings& r, ModeLook& look, TrackObjects& out) {
  GameObject* root = scene.CreateGameObject("Surroundings");
  Transform* p = root->transform();
  auto grass = SceneArt::Lit("Grass", Color::white(), SceneArt::Grass(t.colors.grass));
  look.AddPicture(grass, [](const TrackTuning::Colors& k) { return SceneArt::Grass(k.grass); });
  // The grass begins where the road collision ends, and the backdrop is built from the grass's
  // outer edge, so all three use the same rings.
  const OvalRing groundEdge = r.roadTo.Grown(220);
  Visual(scene, "Ground", p, Planar(MeshBuilder::Band(r.roadTo, groundEdge, 128, 0, 0, 1, 10), 8), grass);

  // The sky, the hills and the mountains round it all.
  const Backdrop::Materials backdrop = Backdrop::Build(scene, t.colors, groundEdge);
  out.sky = backdrop.sky;
  look.AddPicture(backdrop.hills, [](const TrackTuning::Colors& k) { return Backdrop::Hills(k.hills, k.sky, 0.35f); });
  look.AddPicture(backdrop.mountains,
                  [](const TrackTuning::Colors& k) { return Backdrop::Hills(k.mountains, k.sky, 0.6f); });
  look.AddColor(backdrop.fields, &TrackTuning::Colors::fields);

  const TrackTuning::Grandstand& g = t.grandstand;
  BuildStand(scene, p, t, r.roadTo, g.arcStart, g.arcEnd, g.rows);
  // The stand opposite is half a turn away with half the rows, rounded down but at least one: 7
  // rows become 3.
  BuildStand(scene, p, t, r.roadTo, g.arcStart + Mathf::PI, g.arcEnd + Mathf::PI, std::max(1, g.rows / 2));

  auto steel = SceneArt::Lit("Steel", {0.55f, 0.57f, 0.6f, 1});
  auto lamp = SceneArt::Glow("Lamp", {1, 0.98f, 0.86f, 1});
  OvalRing poles = r.roadTo.Grown(3);
  // The lamps' glow at night, just in front of them.
  auto flare = StadiumLights::FlareMaterial();
  auto flareMesh = StadiumLights::Square("Flare", 18.0f);
  for (int i = 0; i < t.floodlights; ++i) {
    // The half step sets the masts off from angle 0: with 4 of them they stand at 45, 135, 225 and
    // 315 degrees.
    float theta = (static_cast<float>(i) + 0.5f) * kTwoPi / static_cast<float>(t.floodlights);
    GameObject* light = scene.CreateGameObject("Floodlight", p);
    // Local z points inwards to the track, so the lamps and flare, offset along +z, sit on the
    // side that lights it.
    light->transform()->SetPositionAndRotation(poles.Point(theta), Quaternion::LookRotation(-poles.Outward(theta)));
    Block(scene, "Pole", light->transform(), {0, 12, 0}, {0.5f, 24, 0.5f}, steel);
    Block(scene, "Lamps", light->transform(), {0, 24.5f, 0.3f}, {4, 1.8f, 0.5f}, lamp);
    GameObject* glow = scene.CreateGameObject("Flare", light->transform());
    // The lamp block's front is at 0.3 + 0.25 = 0.55, so the glow clears it by 0.35.
    glow->transform()->SetLocalPosition({0, 24.5f, 0.9f});
    glow->AddComponent<MeshFilter>(flareMesh);
    glow->AddComponent<MeshRenderer>(flare)->shadowCastingMode = ShadowCastingMode::Off;
  }

  // The start gantry over the line.
  const float theta = t.startLineAngle;
  // The feet stand clear of the racing surface: 2 inside its inner edge, and 1 beyond the back of
  // the outer wall.
  Vector3 a = r.inner.Grown(-2.0f).Point(theta), b = r.roadTo.Grown(1.0f).Point(theta);
  Vector3 across = b - a;
  // Direction of increasing angle along the outer edge, from the derivative of the ellipse. Facing
  // the gantry this way lays its banner's length, local x, across the track.
  Vector3 tangent = Vector3{-std::sin(theta) * t.maxXRadius, 0, std::cos(theta) * t.maxZRadius}.normalized();
  GameObject* gantry = scene.CreateGameObject("StartGantry", p);
  gantry->transform()->SetPositionAndRotation((a + b) * 0.5f, Quaternion::LookRotation(tangent));
  const float span = across.magnitude();
  Block(scene, "Banner", gantry->transform(), {0, 7.5f, 0}, {span, 1.4f, 0.4f},
        SceneArt::Lit("Banner", Color::white(), SceneArt::Checker(24, 2)));
  // The posts are children of the gantry, so the world direction across the track is turned into
  // its space before the two ends are placed half a span either way.
  Vector3 side = gantry->transform()->InverseTransformDirection(across.normalized());
  for (float s : {-0.5f, 0.5f}) {
    Vector3 foot = side * (span * s);
    // Reaches height 7.5, the middle of the banner, whose lower edge is at 6.8, so post and banner
    // overlap.
    Block(scene, "Post", gantry->transform(), {foot.x, 3.75f, foot.z}, {0.4f, 7.5f, 0.4f}, steel);
  }
}

}  // namespace

// Sets the scene-wide light from the tuning's base values; it touches no objects, so it can be
// called apart from Build.
void TrackBuilder::ApplyLight(const TrackTuning& t) {
  Lighting::SetDirectionalLight(t.lightDirection, t.lightColor);
  Lighting::SetAmbient(t.ambientColor);
}

TrackObjects TrackBuilder::Build(Scene& scene, const TrackTuning& t) {
  TrackObjects out;
  const Rings r = RingsOf(t);
  ApplyLight(t);
  // The modes' own looks: every material below that a look repaints is handed to it.
  ModeLook& look = *scene.CreateGameObject("ModeLook")->AddComponent<ModeLook>();
  // These are the tuned looks; the steps below add the materials that the looks repaint.
  look.looks = t.looks;
  out.standardTrack = BuildStandardTrack(scene, t, r, look);
  out.dirtTrack = BuildDirtTrack(scene, t, r);
  // Both tracks lie on the same ground, so one is switched off; the walls, pit stalls and
  // surroundings are outside both roots and stay for either.
  out.dirtTrack->SetActive(false);
  out.wall = BuildWall(scene, "WallCollision", r.outerWall, false, t, look);
  // Takes the back ring, because the wall grows outwards from there to its track face at the
  // infield ring.
  out.infieldWall = BuildWall(scene, "InfieldWall", r.infieldBack, true, t, look);

  // Grass only: no car gets past the infield wall, and the booth has a floor of its own.
  auto infield = SceneArt::Lit("Infield", Color::white(), SceneArt::Grass(t.colors.grass));
  look.AddPicture(infield, [](const TrackTuning::Colors& k) { return SceneArt::Grass(k.grass); });
  Visual(scene, "Infield", nullptr, MeshBuilder::Disc(r.infieldBack, t.segments, 0, 8), infield);

  out.pitLaneParent = BuildPitStalls(scene, t);
  // Fills out.booth through its reference parameter, which the TrackManager below relies on.
  out.boothObject = BuildBooth(scene, t, out.booth, look);
  BuildSurroundings(scene, t, r, look, out);

  auto* track = scene.CreateGameObject("TrackManager")->AddComponent<TrackManager>();
  // The manager gets the same radii the meshes were built from, so its idea of the track agrees
  // with what is drawn.
  track->minXRadius = t.minXRadius;
  track->maxXRadius = t.maxXRadius;
  track->minZRadius = t.minZRadius;
  track->maxZRadius = t.maxZRadius;
  track->outerWallXRadius = t.outerWallXRadius();
  track->outerWallZRadius = t.outerWallZRadius();
  track->pitLaneXRadius = t.pitLaneXRadius;
  track->pitLaneZRadius = t.pitLaneZRadius;
  track->startLineAngle = t.startLineAngle;
  track->pitLaneParent = out.pitLaneParent;
  track->customizationBooth = out.booth;
  out.track = track;
  return out;
}

}  // namespace ovalon
