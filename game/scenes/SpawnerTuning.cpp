#include "game/scenes/SpawnerTuning.h"

#include "engine/core/Resources.h"
#include "game/scenes/SceneTuning.h"

namespace ovalon {

namespace {

void Positive(const AssetReader& r, std::string_view field, float value) {
  if (!(value > 0)) r.Fail(field, "must be positive");
}

void AtLeast(const AssetReader& r, std::string_view field, int value, int least) {
  if (value < least) r.Fail(field, least == 0 ? "must not be negative" : "must be at least 1");
}

}  // namespace

SpawnerTuning SpawnerTuning::Load(std::string_view asset) {
  AssetReader r = AssetReader::Open(asset);
  SpawnerTuning t;
  t.racerCount = r.Int("racerCount");
  AtLeast(r, "racerCount", t.racerCount, 0);
  t.minSpeedVariance = r.Float("minSpeedVariance");
  t.maxSpeedVariance = r.Float("maxSpeedVariance");
  if (!(t.minSpeedVariance >= 0)) r.Fail("minSpeedVariance", "must not be negative");
  if (!(t.minSpeedVariance <= t.maxSpeedVariance)) r.Fail("maxSpeedVariance", "must not be below minSpeedVariance");
  t.formationSpeed = r.Float("formationSpeed");
  Positive(r, "formationSpeed", t.formationSpeed);
  t.formationCount = r.Int("formationCount");
  AtLeast(r, "formationCount", t.formationCount, 0);
  t.powerupCount = r.Int("powerupCount");
  AtLeast(r, "powerupCount", t.powerupCount, 1);
  t.crateCount = r.Int("crateCount");
  AtLeast(r, "crateCount", t.crateCount, 0);

  AssetReader p = r.Object("pitLane");
  PitLane& pit = t.pitLane;
  pit.entranceBefore = p.Float("entranceBefore");
  pit.exitAfter = p.Float("exitAfter");
  Positive(p, "entranceBefore", pit.entranceBefore);
  Positive(p, "exitAfter", pit.exitAfter);
  pit.entranceWidth = p.Float("entranceWidth");
  if (!(pit.entranceWidth >= 0 && pit.entranceWidth <= 1)) p.Fail("entranceWidth", "must lie in [0, 1]");
  pit.triggerDepth = p.Float("triggerDepth");
  Positive(p, "triggerDepth", pit.triggerDepth);
  pit.stopLength = p.Float("stopLength");
  pit.stopWidth = p.Float("stopWidth");
  Positive(p, "stopLength", pit.stopLength);
  Positive(p, "stopWidth", pit.stopWidth);
  pit.boxSize = ReadVector3(p, "boxSize");
  if (!(pit.boxSize.x > 0 && pit.boxSize.y > 0 && pit.boxSize.z > 0)) p.Fail("boxSize", "must be positive");
  pit.boxBehind = p.Float("boxBehind");

  AssetReader w = r.Object("whoosh");
  t.whoosh.depth = w.Float("depth");
  t.whoosh.height = w.Float("height");
  Positive(w, "depth", t.whoosh.depth);
  Positive(w, "height", t.whoosh.height);
  return t;
}

}  // namespace ovalon
