/*
 * Turns three tuning assets into plain structs: the track, the car bodies and the game's settings.
 * Each Load opens its asset together with a table of fields and ranges, then copies the values
 * across. The track and body loaders also check relations between fields that a range can't
 * express, such as one radius being smaller than another, and these checks come after the fields
 * they use have been read. After a call to Fail the code goes on to use the value just rejected,
 * so it counts on Fail not returning.
 */
#include "game/scenes/SceneTuning.h"

#include <algorithm>
#include <string>

#include "engine/core/AssetReader.h"
#include "game/core/GameMode.h"

namespace ovalon {

namespace {

// Reads a list of points, three numbers each, and keeps their order.
std::vector<BodyStyle::ProfilePoint> ReadProfile(const AssetReader& r, std::string_view field) {
  std::vector<BodyStyle::ProfilePoint> points;
  for (const std::vector<float>& p : r.FloatLists(field, 3, 3)) {
    BodyStyle::ProfilePoint point{p[0], p[1], p[2]};
    // The range table gives one range, -10 to 10, for all three numbers of a point, so it can't
    // demand a positive width. Zero is refused as well.
    if (point.halfWidth <= 0) r.Fail(field, "half widths must be positive");
    points.push_back(point);
  }
  return points;
}

// Reads one box of a body; BodyCatalog::Load uses it for the roof and for the extras.
BodyStyle::Part ReadPart(const AssetReader& r) {
  BodyStyle::Part part;
  part.center = ReadVector3(r, "center");
  part.size = ReadVector3(r, "size");
  part.paint = r.Bool("paint", false);
  part.glow = r.Bool("glow", false);
  // A painted part ignores any colour in the asset and leaves part.color at its default. An
  // unpainted part without a colour becomes white.
  if (!part.paint) part.color = r.Has("color") ? ReadColor(r, "color") : Color::white();
  return part;
}

// The colour table; with a base, every colour is optional and falls back on the base's.
TrackTuning::Colors ReadColors(const AssetReader& c, const TrackTuning::Colors* base) {
  // Starting from a copy of the base means a mode that names just "sky" keeps the other 17 colours
  // of the track.
  TrackTuning::Colors k = base ? *base : TrackTuning::Colors{};
  auto read = [&](const char* field, Color& into) {
    // Without a base the field is read even when it is absent, which leaves the complaint to the
    // reader; that is how the track's own table is made compulsory.
    if (!base || c.Has(field)) into = ReadColor(c, field);
  };
  // Each name in this list also stands twice in kTrackFields, once under "colors" and once, as
  // optional, under "modeLooks", so a new colour touches three places besides the struct.
  read("sky", k.sky);
  read("asphalt", k.asphalt);
  read("apron", k.apron);
  read("dirt", k.dirt);
  read("grass", k.grass);
  read("wall", k.wall);
  read("wallStripe", k.wallStripe);
  read("line", k.line);
  read("pitLine", k.pitLine);
  read("stall", k.stall);
  read("booth", k.booth);
  read("grandstand", k.grandstand);
  read("skyTop", k.skyTop);
  read("hills", k.hills);
  read("mountains", k.mountains);
  read("fields", k.fields);
  read("boothTrim", k.boothTrim);
  read("boothWindow", k.boothWindow);
  return k;
}

}  // namespace

Vector3 ReadVector3(const AssetReader& r, std::string_view field) {
  const std::vector<float> v = r.Floats(field);
  // The length is checked before the indexing below, so the helper does not depend on the caller's
  // range table having fixed the count.
  if (v.size() != 3) r.Fail(field, "must be [x, y, z]");
  return {v[0], v[1], v[2]};
}

Color ReadColor(const AssetReader& r, std::string_view field) {
  const std::vector<float> v = r.Floats(field);
  if (v.size() != 3 && v.size() != 4) r.Fail(field, "must be [r, g, b] or [r, g, b, a]");
  // Alpha is optional and defaults to opaque: [0.2, 0.4, 0.6] gives an alpha of 1.
  return {v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
}

namespace {

// A full turn is about 6.2832, so a rounded 6.283 or -6.283 still passes.
constexpr double kAngle = 6.3;  // radians, a little over a turn either way

// Lengths in metres. The radii keep the oval's meshes and its road grid (cells of 10 m) a few thousand
// triangles; the counts keep the stadium's objects a few hundred.
constexpr AssetRange kTrackFields[] = {
    field::Number("minXRadius", 10, 1000),
    field::Number("maxXRadius", 10, 1000),
    field::Number("minZRadius", 10, 1000),
    field::Number("maxZRadius", 10, 1000),
    field::Number("pitLaneXRadius", 1, 1000),
    field::Number("pitLaneZRadius", 1, 1000),
    field::Number("startLineAngle", -kAngle, kAngle),
    field::Number("segments", 16, 4096),
    field::Number("outerApron", 0, 50),
    field::Number("infieldInset", 0, 500),
    field::Number("wallHeight", 0.1, 20),
    field::Number("wallThickness", 0.05, 10),
    field::Number("fenceHeight", 0, 20),
    field::Number("wallFriction", 0, 2),
    field::Number("laneLineWidth", 0, 5),
    field::Number("startLineWidth", 0.1, 20),
    field::Number("stalls.count", 1, 64),
    field::Number("stalls.centreAngle", -kAngle, kAngle),
    field::Number("stalls.spacing", 0.5, 50),
    field::Number("stalls.inset", 0, 100),
    field::Number("stalls.width", 0.5, 50),
    field::Number("stalls.depth", 0.5, 50),
    field::Numbers("booth.position", -1000, 1000, 3, 3),
    field::Number("booth.yawDegrees", -360, 360),
    field::Number("grandstand.rows", 1, 64),
    field::Number("grandstand.rowDepth", 0.1, 10),
    field::Number("grandstand.rowHeight", 0.05, 5),
    field::Number("grandstand.gap", 0, 100),
    field::Number("grandstand.arcStart", -kAngle, kAngle),
    field::Number("grandstand.arcEnd", -kAngle, kAngle),
    field::Number("floodlights", 0, 64),
    field::Numbers("dust.color", 0, 1, 3, 4),
    field::Numbers("dust.size", 0.01, 10, 2, 2),
    field::Numbers("dust.lifetime", 0.05, 20, 2, 2),
    // A light's colour may be brighter than white.
    field::Numbers("light.direction", -10, 10, 3, 3),
    field::Numbers("light.color", 0, 4, 3, 4),
    field::Numbers("light.ambient", 0, 4, 3, 4),
    field::Numbers("colors.sky", 0, 1, 3, 4),
    field::Numbers("colors.skyTop", 0, 1, 3, 4),
    field::Numbers("colors.hills", 0, 1, 3, 4),
    field::Numbers("colors.mountains", 0, 1, 3, 4),
    field::Numbers("colors.fields", 0, 1, 3, 4),
    field::Numbers("colors.boothTrim", 0, 1, 3, 4),
    field::Numbers("colors.boothWindow", 0, 1, 3, 4),
    field::Numbers("colors.asphalt", 0, 1, 3, 4),
    field::Numbers("colors.apron", 0, 1, 3, 4),
    field::Numbers("colors.dirt", 0, 1, 3, 4),
    field::Numbers("colors.grass", 0, 1, 3, 4),
    field::Numbers("colors.wall", 0, 1, 3, 4),
    field::Numbers("colors.wallStripe", 0, 1, 3, 4),
    field::Numbers("colors.line", 0, 1, 3, 4),
    field::Numbers("colors.pitLine", 0, 1, 3, 4),
    field::Numbers("colors.stall", 0, 1, 3, 4),
    field::Numbers("colors.booth", 0, 1, 3, 4),
    field::Numbers("colors.grandstand", 0, 1, 3, 4),
    // A mode's own look: any of the colours and lights above.
    field::Numbers("modeLooks.*.colors.sky", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.skyTop", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.hills", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.mountains", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.fields", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.boothTrim", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.boothWindow", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.asphalt", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.apron", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.dirt", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.grass", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.wall", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.wallStripe", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.line", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.pitLine", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.stall", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.booth", 0, 1, 3, 4, field::optional),
    field::Numbers("modeLooks.*.colors.grandstand", 0, 1, 3, 4, field::optional),
};

// A light shining from nowhere has no direction.
Vector3 ReadDirection(const AssetReader& r, std::string_view field) {
  const Vector3 d = ReadVector3(r, field);
  // The table's range lets [0, 0, 0] through, so the length is tested here. Written as a negated
  // comparison, the test also refuses a NaN length. The vector is returned as given, not
  // normalised.
  if (!(d.magnitude() >= 0.01f)) r.Fail(field, "must point somewhere (length at least 0.01)");
  return d;
}

}  // namespace

// Loads the track in the order its checks need: radii, infield, walls, then the separate sections,
// and the modes' looks last because they build on the track's colours.
TrackTuning TrackTuning::Load(std::string_view asset) {
  AssetReader r = AssetReader::Open(asset, kTrackFields);
  TrackTuning t;
  t.minXRadius = r.Float("minXRadius");
  t.maxXRadius = r.Float("maxXRadius");
  t.minZRadius = r.Float("minZRadius");
  t.maxZRadius = r.Float("maxZRadius");
  t.pitLaneXRadius = r.Float("pitLaneXRadius");
  t.pitLaneZRadius = r.Float("pitLaneZRadius");
  // The checks below are negations of what must hold, so a NaN, which fails every comparison, is
  // refused too. Equal radii are refused because they would leave a track of no width.
  if (!(t.minXRadius < t.maxXRadius)) r.Fail("maxXRadius", "must be larger than minXRadius");
  if (!(t.minZRadius < t.maxZRadius)) r.Fail("maxZRadius", "must be larger than minZRadius");
  // Both axes must pass, but the error names pitLaneXRadius even when it is the z radius that is
  // too large.
  if (!(t.pitLaneXRadius < t.minXRadius && t.pitLaneZRadius < t.minZRadius))
    r.Fail("pitLaneXRadius", "the pit lane must lie inside the inner edge");
  t.startLineAngle = r.Float("startLineAngle");
  t.segments = r.Int("segments");
  t.outerApron = r.Float("outerApron");
  t.infieldInset = r.Float("infieldInset");
  t.wallFriction = r.Float("wallFriction");
  // The inset is measured inwards from the inner edge and must pass the pit lane. With minXRadius
  // 100 and pitLaneXRadius 90, an inset of 10 is refused, since 90 < 90 is false, and 12 passes on
  // that axis.
  if (!(t.minXRadius - t.infieldInset < t.pitLaneXRadius && t.minZRadius - t.infieldInset < t.pitLaneZRadius))
    r.Fail("infieldInset", "the infield wall must lie inside the pit lane");
  // An inset that is too large meets the check above with ease, as a negative radius is smaller
  // than the pit lane's, so it needs this one as well.
  if (!(t.infieldXRadius() > 0 && t.infieldZRadius() > 0)) r.Fail("infieldInset", "leaves no infield");
  t.wallHeight = r.Float("wallHeight");
  t.wallThickness = r.Float("wallThickness");
  // This has to wait for wallThickness. An infield radius of 0.3 passes the check for a positive
  // radius but fails here with a wall 0.5 thick.
  if (!(t.infieldXRadius() > t.wallThickness && t.infieldZRadius() > t.wallThickness))
    r.Fail("infieldInset", "leaves no room for the infield wall");
  t.fenceHeight = r.Float("fenceHeight");
  t.laneLineWidth = r.Float("laneLineWidth");
  t.startLineWidth = r.Float("startLineWidth");

  // The nested reader takes names relative to its section, so "count" here is "stalls.count" in
  // kTrackFields.
  AssetReader s = r.Object("stalls");
  t.stalls.count = s.Int("count");
  t.stalls.centreAngle = s.Float("centreAngle");
  t.stalls.spacing = s.Float("spacing");
  t.stalls.inset = s.Float("inset");
  t.stalls.width = s.Float("width");
  t.stalls.depth = s.Float("depth");

  AssetReader b = r.Object("booth");
  t.boothPosition = ReadVector3(b, "position");
  t.boothYawDegrees = b.Float("yawDegrees");

  AssetReader g = r.Object("grandstand");
  t.grandstand.rows = g.Int("rows");
  t.grandstand.rowDepth = g.Float("rowDepth");
  t.grandstand.rowHeight = g.Float("rowHeight");
  t.grandstand.gap = g.Float("gap");
  t.grandstand.arcStart = g.Float("arcStart");
  t.grandstand.arcEnd = g.Float("arcEnd");
  // Start and end may not coincide, and the limit is just above pi so that half a turn written as
  // 3.1416 is accepted. Angles may be negative, so an arc across zero is written as, say, -0.5 to
  // 0.5 and still runs upwards.
  if (!(t.grandstand.arcStart < t.grandstand.arcEnd && t.grandstand.arcEnd - t.grandstand.arcStart <= 3.1416f))
    g.Fail("arcEnd", "must lie after arcStart, at most half a turn further");
  t.floodlights = r.Int("floodlights");
  AssetReader d = r.Object("dust");
  t.dust.color = ReadColor(d, "color");
  // The indexing below relies on kTrackFields asking for exactly two numbers in each of these
  // fields; loosening that count there would need a length check here.
  const std::vector<float> size = d.Floats("size"), life = d.Floats("lifetime");
  t.dust.minSize = size[0];
  t.dust.maxSize = size[1];
  t.dust.minLifetime = life[0];
  t.dust.maxLifetime = life[1];
  // Equal ends are allowed and give dust of one fixed size.
  if (!(t.dust.minSize <= t.dust.maxSize)) d.Fail("size", "must be [min, max]");
  if (!(t.dust.minLifetime <= t.dust.maxLifetime)) d.Fail("lifetime", "must be [min, max]");

  AssetReader l = r.Object("light");
  t.lightDirection = ReadDirection(l, "direction");
  t.lightColor = ReadColor(l, "color");
  t.ambientColor = ReadColor(l, "ambient");

  // With no base to fall back on, all the colours must be present.
  t.colors = ReadColors(r.Object("colors"), nullptr);
  // Every look is first filled with the track's colours, so a mode the asset does not mention
  // still has a complete set. It must run after t.colors is read and before the modes' own entries
  // are applied.
  for (Look& look : t.looks) look = {false, t.colors};
  if (r.Has("modeLooks")) {
    for (const auto& [name, m] : r.Members("modeLooks")) {
      const std::optional<GameMode> mode = GameModes::FromName(name);
      // The name has to be known before the optional is dereferenced below.
      if (!mode) r.Object("modeLooks").Fail(name, "is not a game mode");
      // The mode's numeric value is the index, so looks needs a slot for each value that FromName
      // can return.
      Look& look = t.looks[static_cast<size_t>(*mode)];
      // The flag is set by the entry's presence alone: an entry without "colors" counts as the
      // mode's own look but keeps the track's colours.
      look.own = true;
      if (m.Has("colors")) look.colors = ReadColors(m.Object("colors"), &t.colors);
    }
  }
  return t;
}

// Measures a box round the hull; the cabin, roof and extras are left out. The hull must hold at
// least one point, because front() is called without a check. The top starts at 0, so the height
// is counted from y = 0 and points below that don't add to it. A hull from z = -2.2 to 2.3, at
// most 0.7 high and 0.9 in half width, gives (1.8, 0.7, 4.5).
Vector3 BodyStyle::boxSize() const {
  float minZ = hull.front().z, maxZ = minZ, top = 0, halfWidth = 0;
  for (const ProfilePoint& p : hull) {
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
    top = std::max(top, p.y);
    halfWidth = std::max(halfWidth, p.halfWidth);
  }
  return {2 * halfWidth, top, maxZ - minZ};
}

// Gives the centre that belongs to boxSize: half the height up, so the box stands on y = 0, and
// midway between the hull's ends. For z from -2.2 to 2.3 and a height of 0.7 that is (0, 0.35,
// 0.05). The same non-empty hull is needed.
Vector3 BodyStyle::boxCenter() const {
  float minZ = hull.front().z, maxZ = minZ;
  for (const ProfilePoint& p : hull) {
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  return {0, boxSize().y / 2, (minZ + maxZ) / 2};
}

// Compares names exactly, case included, and returns null when none fits, so callers must test the
// result. The pointer refers to an element of this catalog and must not outlive it.
const BodyStyle* BodyCatalog::Find(std::string_view name) const {
  for (const BodyStyle& b : bodies)
    if (b.name == name) return &b;
  return nullptr;
}

namespace {

// Lengths in metres in the body's frame, mass in kg: cars, not buildings.
constexpr AssetRange kBodyFields[] = {
    field::List("bodies", 1, 32),
    field::Text("bodies[].name", 1, 32),
    field::Number("bodies[].mass", 50, 20000),
    field::Numbers("bodies[].color", 0, 1, 3, 4),
    field::Numbers("bodies[].hull", -10, 10, 3, 64),
    field::Numbers("bodies[].cabin", -10, 10, 3, 64),
    field::Numbers("bodies[].roof.center", -10, 10, 3, 3),
    field::Numbers("bodies[].roof.size", 0, 20, 3, 3),
    field::Flag("bodies[].roof.paint", field::optional),
    field::Flag("bodies[].roof.glow", field::optional),
    field::Numbers("bodies[].roof.color", 0, 1, 3, 4, field::optional),
    field::List("bodies[].extras", 0, 64, field::optional),
    field::Numbers("bodies[].extras[].center", -10, 10, 3, 3),
    field::Numbers("bodies[].extras[].size", 0, 20, 3, 3),
    field::Flag("bodies[].extras[].paint", field::optional),
    field::Flag("bodies[].extras[].glow", field::optional),
    field::Numbers("bodies[].extras[].color", 0, 1, 3, 4, field::optional),
    field::Number("bodies[].wheels.front", -10, 10),
    field::Number("bodies[].wheels.rear", -10, 10),
    field::Number("bodies[].wheels.halfTrack", 0.05, 5),
    field::Number("bodies[].wheels.radius", 0.05, 3),
    field::Number("bodies[].wheels.width", 0.01, 3),
    field::Number("bodies[].engine.baseHz", 10, 2000),
    field::Number("bodies[].engine.maxVolume", 0, 1),
    field::Number("bodies[].engine.maxPitch", 0.1, 10),
    field::Numbers("bodies[].smokePosition", -10, 10, 3, 3),
    field::Numbers("bodies[].pitOffset", -10, 10, 3, 3),
};

// Speeds in m/s, times in seconds, angles in degrees.
constexpr AssetRange kGameFields[] = {
    field::Section("modes"),
    field::Text("playerCar.body", 1, 32),
    field::Number("playerCar.wallScrapePerSecond", 0, 10),
    field::Flag("playerCar.wreckIfSpeedLow"),
    field::Number("playerCar.wreckIfAirborne", 0, 60),
    field::Number("playerCar.angularAcceleration", 0, 10),
    field::Number("playerCar.angularDrag", 0, 100),
    field::Text("racer.body", 1, 32),
    field::Flag("racer.wreckIfSpeedLow"),
    field::Number("racer.wreckIfAirborne", 0, 60),
    field::Number("racer.angularAcceleration", 0, 10),
    field::Number("racer.angularDrag", 0, 100),
    field::Number("menu.orbitDegreesPerSecond", -360, 360),
    field::Number("menu.orbitHeight", 0, 1000),
    field::Number("menu.orbitDistance", 1, 2000),
    field::Number("camera.chaseHeight", 0, 100),
    field::Number("camera.chaseDistance", 0, 200),
    field::Number("camera.chasePitch", -89, 89),
    field::Number("camera.chaseFov", 10, 150),
    field::Number("camera.pivotHeight", 0, 100),
    field::Number("camera.pivotDistance", 0.1, 200),
    field::Numbers("colors.player", 0, 1, 3, 4),
    field::Numbers("colors.racers", 0, 1, 1, 64),
};

}  // namespace

BodyCatalog BodyCatalog::Load(std::string_view asset) {
  AssetReader r = AssetReader::Open(asset, kBodyFields);
  BodyCatalog catalog;
  for (const AssetReader& b : r.Objects("bodies")) {
    BodyStyle style;
    style.name = b.String("name");
    // The new style is added at the end of the loop, so this search sees the earlier bodies and
    // can't find the style itself.
    if (catalog.Find(style.name)) b.Fail("name", "is used by two bodies");
    style.mass = b.Float("mass");
    style.color = ReadColor(b, "color");
    style.hull = ReadProfile(b, "hull");
    style.cabin = ReadProfile(b, "cabin");
    style.roof = ReadPart(b.Object("roof"));
    // The roof is painted whatever the asset says. This has to follow ReadPart, which would
    // otherwise overwrite the flag.
    style.roof.paint = true;
    if (b.Has("extras"))
      for (const AssetReader& e : b.Objects("extras")) style.extras.push_back(ReadPart(e));
    AssetReader w = b.Object("wheels");
    style.frontAxle = w.Float("front");
    style.rearAxle = w.Float("rear");
    // Forwards is the direction of growing z, so the front axle needs the larger value; equal
    // values are refused.
    if (!(style.rearAxle < style.frontAxle)) w.Fail("front", "the front axle must lie ahead of the rear one");
    style.halfTrack = w.Float("halfTrack");
    style.wheelRadius = w.Float("radius");
    style.wheelWidth = w.Float("width");
    AssetReader e = b.Object("engine");
    style.engineHz = e.Float("baseHz");
    style.engineMaxVolume = e.Float("maxVolume");
    style.engineMaxPitch = e.Float("maxPitch");
    style.smokePosition = ReadVector3(b, "smokePosition");
    style.pitOffset = ReadVector3(b, "pitOffset");
    catalog.bodies.push_back(std::move(style));
  }
  return catalog;
}

GameTuning GameTuning::Load(std::string_view asset) {
  AssetReader r = AssetReader::Open(asset, kGameFields);
  GameTuning t;
  // The modes' records are read by GameModes, from the same asset.
  GameModes::Load(asset);

  // Reads the fields that the player's car and the AI cars share, so a new shared field is added
  // once here and twice in kGameFields. The body stays a name and is not looked up in a
  // BodyCatalog here.
  auto car = [](const AssetReader& c) {
    Car out;
    out.body = c.String("body");
    out.wreckIfSpeedLow = c.Bool("wreckIfSpeedLow");
    out.wreckIfAirborne = c.Float("wreckIfAirborne");
    out.angularAcceleration = c.Float("angularAcceleration");
    out.angularDrag = c.Float("angularDrag");
    return out;
  };
  t.playerCar = car(r.Object("playerCar"));
  // Read apart from the shared fields because kGameFields lists it for the player's car alone.
  t.playerWallScrape = r.Object("playerCar").Float("wallScrapePerSecond");
  t.racer = car(r.Object("racer"));

  AssetReader m = r.Object("menu");
  t.menu.orbitDegreesPerSecond = m.Float("orbitDegreesPerSecond");
  t.menu.orbitHeight = m.Float("orbitHeight");
  t.menu.orbitDistance = m.Float("orbitDistance");

  AssetReader c = r.Object("camera");
  t.camera.chaseHeight = c.Float("chaseHeight");
  t.camera.chaseDistance = c.Float("chaseDistance");
  t.camera.chasePitch = c.Float("chasePitch");
  t.camera.chaseFov = c.Float("chaseFov");
  t.camera.pivotHeight = c.Float("pivotHeight");
  t.camera.pivotDistance = c.Float("pivotDistance");

  AssetReader k = r.Object("colors");
  t.playerColor = ReadColor(k, "player");
  // Colours are appended in the asset's order, and the alpha is filled in by the same rule as in
  // ReadColor. ReadColor itself takes a named field, not an entry of a list, so the rule is
  // repeated here.
  for (const std::vector<float>& v : k.FloatLists("racers", 3, 4))
    t.racerColors.push_back({v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f});
  return t;
}

}  // namespace ovalon
