#include "game/scenes/SceneTuning.h"

#include <algorithm>
#include <string>

#include "engine/core/Resources.h"
#include "game/core/GameMode.h"

namespace ovalon {

namespace {

float Number(const AssetReader& r, const nlohmann::json& v, std::string_view field) {
  if (!v.is_number()) r.Fail(field, "must be an array of numbers");
  return v.get<float>();
}

std::vector<BodyStyle::ProfilePoint> ReadProfile(const AssetReader& r, std::string_view field) {
  const nlohmann::json& a = r.Array(field);
  if (a.size() < 3) r.Fail(field, "must hold at least three points");
  std::vector<BodyStyle::ProfilePoint> points;
  for (const nlohmann::json& p : a) {
    if (!p.is_array() || p.size() != 3) r.Fail(field, "must hold points [z, y, half width]");
    BodyStyle::ProfilePoint point{Number(r, p[0], field), Number(r, p[1], field), Number(r, p[2], field)};
    if (point.halfWidth <= 0) r.Fail(field, "half widths must be positive");
    points.push_back(point);
  }
  return points;
}

BodyStyle::Part ReadPart(const AssetReader& r) {
  BodyStyle::Part part;
  part.center = ReadVector3(r, "center");
  part.size = ReadVector3(r, "size");
  part.paint = r.Bool("paint", false);
  part.glow = r.Bool("glow", false);
  if (!part.paint) part.color = r.Has("color") ? ReadColor(r, "color") : Color::white();
  return part;
}

// The colour table; with a base, every colour is optional and falls back on the base's.
TrackTuning::Colors ReadColors(const AssetReader& c, const TrackTuning::Colors* base) {
  TrackTuning::Colors k = base ? *base : TrackTuning::Colors{};
  auto read = [&](const char* field, Color& into) {
    if (!base || c.Has(field)) into = ReadColor(c, field);
  };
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

void Positive(const AssetReader& r, std::string_view field, float value) {
  if (!(value > 0)) r.Fail(field, "must be positive");
}

}  // namespace

Vector3 ReadVector3(const AssetReader& r, std::string_view field) {
  const nlohmann::json& a = r.Array(field);
  if (a.size() != 3) r.Fail(field, "must be [x, y, z]");
  return {Number(r, a[0], field), Number(r, a[1], field), Number(r, a[2], field)};
}

Color ReadColor(const AssetReader& r, std::string_view field) {
  const nlohmann::json& a = r.Array(field);
  if (a.size() != 3 && a.size() != 4) r.Fail(field, "must be [r, g, b] or [r, g, b, a]");
  return {Number(r, a[0], field), Number(r, a[1], field), Number(r, a[2], field),
          a.size() == 4 ? Number(r, a[3], field) : 1.0f};
}

TrackTuning TrackTuning::Load(std::string_view asset) {
  AssetReader r = AssetReader::Open(asset);
  TrackTuning t;
  t.minXRadius = r.Float("minXRadius");
  t.maxXRadius = r.Float("maxXRadius");
  t.minZRadius = r.Float("minZRadius");
  t.maxZRadius = r.Float("maxZRadius");
  t.pitLaneXRadius = r.Float("pitLaneXRadius");
  t.pitLaneZRadius = r.Float("pitLaneZRadius");
  if (!(t.minXRadius < t.maxXRadius)) r.Fail("maxXRadius", "must be larger than minXRadius");
  if (!(t.minZRadius < t.maxZRadius)) r.Fail("maxZRadius", "must be larger than minZRadius");
  if (!(t.pitLaneXRadius < t.minXRadius && t.pitLaneZRadius < t.minZRadius))
    r.Fail("pitLaneXRadius", "the pit lane must lie inside the inner edge");
  t.startLineAngle = r.Float("startLineAngle");
  t.segments = r.Int("segments");
  if (t.segments < 16) r.Fail("segments", "must be at least 16");
  t.outerApron = r.Float("outerApron");
  t.infieldInset = r.Float("infieldInset");
  t.wallFriction = r.Float("wallFriction");
  if (!(t.wallFriction >= 0)) r.Fail("wallFriction", "must not be negative");
  if (!(t.minXRadius - t.infieldInset < t.pitLaneXRadius && t.minZRadius - t.infieldInset < t.pitLaneZRadius))
    r.Fail("infieldInset", "the infield wall must lie inside the pit lane");
  if (!(t.infieldXRadius() > 0 && t.infieldZRadius() > 0)) r.Fail("infieldInset", "leaves no infield");
  t.wallHeight = r.Float("wallHeight");
  t.wallThickness = r.Float("wallThickness");
  Positive(r, "wallHeight", t.wallHeight);
  Positive(r, "wallThickness", t.wallThickness);
  t.fenceHeight = r.Float("fenceHeight");
  t.laneLineWidth = r.Float("laneLineWidth");
  t.startLineWidth = r.Float("startLineWidth");

  AssetReader s = r.Object("stalls");
  t.stalls.count = s.Int("count");
  if (t.stalls.count < 1) s.Fail("count", "must be at least 1");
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
  t.floodlights = r.Int("floodlights");
  AssetReader d = r.Object("dust");
  t.dust.color = ReadColor(d, "color");
  const nlohmann::json& size = d.Array("size");
  const nlohmann::json& life = d.Array("lifetime");
  if (size.size() != 2 || life.size() != 2) d.Fail("size", "size and lifetime must be [min, max]");
  t.dust.minSize = Number(d, size[0], "size");
  t.dust.maxSize = Number(d, size[1], "size");
  t.dust.minLifetime = Number(d, life[0], "lifetime");
  t.dust.maxLifetime = Number(d, life[1], "lifetime");

  AssetReader l = r.Object("light");
  t.lightDirection = ReadVector3(l, "direction");
  t.lightColor = ReadColor(l, "color");
  t.ambientColor = ReadColor(l, "ambient");

  t.colors = ReadColors(r.Object("colors"), nullptr);
  for (Look& look : t.looks) look = {false, t.colors, t.lightDirection, t.lightColor, t.ambientColor};
  if (r.Has("modeLooks")) {
    AssetReader looks = r.Object("modeLooks");
    for (const auto& [name, value] : looks.json().items()) {
      const std::optional<GameMode> mode = GameModes::FromName(name);
      if (!mode) looks.Fail(name, "is not a game mode");
      AssetReader m = looks.Object(name);
      Look& look = t.looks[static_cast<size_t>(*mode)];
      look.own = true;
      if (m.Has("colors")) look.colors = ReadColors(m.Object("colors"), &t.colors);
      if (m.Has("light")) {
        AssetReader ml = m.Object("light");
        if (ml.Has("direction")) look.lightDirection = ReadVector3(ml, "direction");
        if (ml.Has("color")) look.lightColor = ReadColor(ml, "color");
        if (ml.Has("ambient")) look.ambientColor = ReadColor(ml, "ambient");
      }
    }
  }
  return t;
}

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

Vector3 BodyStyle::boxCenter() const {
  float minZ = hull.front().z, maxZ = minZ;
  for (const ProfilePoint& p : hull) {
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  return {0, boxSize().y / 2, (minZ + maxZ) / 2};
}

const BodyStyle* BodyCatalog::Find(std::string_view name) const {
  for (const BodyStyle& b : bodies)
    if (b.name == name) return &b;
  return nullptr;
}

BodyCatalog BodyCatalog::Load(std::string_view asset) {
  AssetReader r = AssetReader::Open(asset);
  BodyCatalog catalog;
  for (const AssetReader& b : r.Objects("bodies")) {
    BodyStyle style;
    style.name = b.String("name");
    if (catalog.Find(style.name)) b.Fail("name", "is used by two bodies");
    style.mass = b.Float("mass");
    Positive(b, "mass", style.mass);
    style.color = ReadColor(b, "color");
    style.hull = ReadProfile(b, "hull");
    style.cabin = ReadProfile(b, "cabin");
    style.roof = ReadPart(b.Object("roof"));
    style.roof.paint = true;
    if (b.Has("extras"))
      for (const AssetReader& e : b.Objects("extras")) style.extras.push_back(ReadPart(e));
    AssetReader w = b.Object("wheels");
    style.frontAxle = w.Float("front");
    style.rearAxle = w.Float("rear");
    if (!(style.rearAxle < style.frontAxle)) w.Fail("front", "the front axle must lie ahead of the rear one");
    style.halfTrack = w.Float("halfTrack");
    style.wheelRadius = w.Float("radius");
    style.wheelWidth = w.Float("width");
    Positive(w, "halfTrack", style.halfTrack);
    Positive(w, "radius", style.wheelRadius);
    Positive(w, "width", style.wheelWidth);
    AssetReader e = b.Object("engine");
    style.engineHz = e.Float("baseHz");
    style.engineMaxVolume = e.Float("maxVolume");
    style.engineMaxPitch = e.Float("maxPitch");
    Positive(e, "baseHz", style.engineHz);
    style.smokePosition = ReadVector3(b, "smokePosition");
    style.pitOffset = ReadVector3(b, "pitOffset");
    catalog.bodies.push_back(std::move(style));
  }
  if (catalog.bodies.empty()) r.Fail("bodies", "must hold at least one body");
  return catalog;
}

GameTuning GameTuning::Load(std::string_view asset) {
  AssetReader r = AssetReader::Open(asset);
  GameTuning t;
  // The modes' records are read by GameModes, from the same asset.
  GameModes::Load(asset);

  auto car = [](const AssetReader& c) {
    Car out;
    out.body = c.String("body");
    out.wreckIfSpeedLow = c.Bool("wreckIfSpeedLow");
    out.wreckIfAirborne = c.Float("wreckIfAirborne");
    out.angularAcceleration = c.Float("angularAcceleration");
    out.angularDrag = c.Float("angularDrag");
    if (!(out.angularDrag >= 0)) c.Fail("angularDrag", "must not be negative");
    return out;
  };
  t.playerCar = car(r.Object("playerCar"));
  t.playerWallScrape = r.Object("playerCar").Float("wallScrapePerSecond");
  if (!(t.playerWallScrape >= 0)) r.Object("playerCar").Fail("wallScrapePerSecond", "must not be negative");
  t.racer = car(r.Object("racer"));

  AssetReader m = r.Object("menu");
  t.menu.orbitDegreesPerSecond = m.Float("orbitDegreesPerSecond");
  t.menu.orbitHeight = m.Float("orbitHeight");
  t.menu.orbitDistance = m.Float("orbitDistance");
  t.menu.returnDelay = m.Float("returnDelay");

  AssetReader c = r.Object("camera");
  t.camera.chaseHeight = c.Float("chaseHeight");
  t.camera.chaseDistance = c.Float("chaseDistance");
  t.camera.chasePitch = c.Float("chasePitch");
  t.camera.chaseFov = c.Float("chaseFov");
  t.camera.pivotHeight = c.Float("pivotHeight");
  t.camera.pivotDistance = c.Float("pivotDistance");

  AssetReader k = r.Object("colors");
  t.playerColor = ReadColor(k, "player");
  const nlohmann::json& racers = k.Array("racers");
  for (const nlohmann::json& v : racers) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) k.Fail("racers", "must hold colours [r, g, b, a]");
    t.racerColors.push_back({Number(k, v[0], "racers"), Number(k, v[1], "racers"), Number(k, v[2], "racers"),
                             v.size() == 4 ? Number(k, v[3], "racers") : 1.0f});
  }
  if (t.racerColors.empty()) k.Fail("racers", "must hold at least one colour");
  return t;
}

}  // namespace ovalon
