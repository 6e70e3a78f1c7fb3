/*
 * Reads the spawner's asset into a SpawnerTuning. The table of ranges is handed over when the
 * asset is opened, and Load then copies the fields group by group, adding the one check that
 * involves two fields.
 */
#include "game/scenes/SpawnerTuning.h"

#include "engine/core/AssetReader.h"
#include "game/scenes/SceneTuning.h"

namespace ovalon {

namespace {

// Speeds in m/s, lengths in metres, angles in radians. Every racer, powerup row and crate is built once at
// start-up, so the counts bound the pools.
constexpr AssetRange kSpawnerFields[] = {
    field::Number("racerCount", 0, 100),
    field::Number("minSpeedVariance", 0, 50),
    field::Number("maxSpeedVariance", 0, 50),
    field::Number("formationSpeed", 1, 200),
    field::Number("formationCount", 0, 200),
    field::Number("powerupCount", 1, 16),
    field::Number("crateCount", 0, 64),
    field::Number("pitLane.entranceBefore", 0.01, 3.1),
    field::Number("pitLane.exitAfter", 0.01, 3.1),
    field::Number("pitLane.entranceWidth", 0, 1),
    field::Number("pitLane.triggerDepth", 0.1, 50),
    field::Number("pitLane.stopLength", 1, 500),
    field::Number("pitLane.stopWidth", 0.5, 50),
    field::Numbers("pitLane.boxSize", 0.05, 20, 3, 3),
    field::Number("pitLane.boxBehind", -50, 50),
    field::Number("whoosh.depth", 0.1, 50),
    field::Number("whoosh.height", 0.1, 50),
};

}  // namespace

SpawnerTuning SpawnerTuning::Load(std::string_view asset) {
  AssetReader r = AssetReader::Open(asset, kSpawnerFields);
  SpawnerTuning t;
  t.racerCount = r.Int("racerCount");
  t.minSpeedVariance = r.Float("minSpeedVariance");
  t.maxSpeedVariance = r.Float("maxSpeedVariance");
  // The table bounds each field by itself, so the order of the pair is checked here: 5 and 3 fail,
  // 4 and 4 pass. The negated comparison would also refuse a NaN.
  if (!(t.minSpeedVariance <= t.maxSpeedVariance)) r.Fail("maxSpeedVariance", "must not be below minSpeedVariance");
  t.formationSpeed = r.Float("formationSpeed");
  t.formationCount = r.Int("formationCount");
  t.powerupCount = r.Int("powerupCount");
  t.crateCount = r.Int("crateCount");

  // A nested reader takes names relative to its object: "entranceBefore" here is
  // "pitLane.entranceBefore" in the table, and the two must be kept in step.
  AssetReader p = r.Object("pitLane");
  PitLane& pit = t.pitLane;
  pit.entranceBefore = p.Float("entranceBefore");
  pit.exitAfter = p.Float("exitAfter");
  pit.entranceWidth = p.Float("entranceWidth");
  pit.triggerDepth = p.Float("triggerDepth");
  pit.stopLength = p.Float("stopLength");
  pit.stopWidth = p.Float("stopWidth");
  // The table asks for exactly three numbers, one for each component of the vector.
  pit.boxSize = ReadVector3(p, "boxSize");
  pit.boxBehind = p.Float("boxBehind");

  AssetReader w = r.Object("whoosh");
  t.whoosh.depth = w.Float("depth");
  t.whoosh.height = w.Float("height");
  return t;
}

}  // namespace ovalon
