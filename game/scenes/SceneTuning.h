#pragma once
// The gameplay scene's tuning, read from the data assets: the oval (assets/track.json), the car body
// styles (assets/bodies.json) and the managers' values (assets/tuning.json). A missing or malformed asset
// throws AssetError naming the file and the field, so a bad edit is caught when the scene loads.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "game/scenes/MeshBuilder.h"

namespace ovalon {

class AssetReader;

struct TrackTuning {
  // The racing surface between the inner and the outer ellipse, and the pit lane inside it.
  float minXRadius = 0, maxXRadius = 0, minZRadius = 0, maxZRadius = 0;
  float pitLaneXRadius = 0, pitLaneZRadius = 0;
  float startLineAngle = 0;
  // Segments round the oval of every ring mesh.
  int segments = 256;
  // The outer wall stands this far beyond the outer edge; the infield wall this far inside the inner edge.
  float outerApron = 1.5f;
  float infieldInset = 16.0f;
  float wallHeight = 1.4f, wallThickness = 0.8f, fenceHeight = 2.4f;
  float laneLineWidth = 0.3f, startLineWidth = 2.0f;
  struct Stalls {
    int count = 0;
    float centreAngle = 0;
    float spacing = 5, inset = 11.5f, width = 4.2f, depth = 5.2f;
  } stalls;
  Vector3 boothPosition;
  float boothYawDegrees = 0;
  struct Grandstand {
    int rows = 8;
    float rowDepth = 1.6f, rowHeight = 0.9f, gap = 6, arcStart = 0.5f, arcEnd = 2.6f;
  } grandstand;
  int floodlights = 8;
  // The dirt the wheels throw up on the dirt surface.
  struct Dust {
    Color color = Color::white();
    float minSize = 0.3f, maxSize = 0.8f, minLifetime = 0.7f, maxLifetime = 1.3f;
  } dust;
  Vector3 lightDirection{0.3f, -1, 0.5f};
  Color lightColor = Color::white(), ambientColor{0.4f, 0.4f, 0.45f, 1};
  struct Colors {
    Color sky, asphalt, apron, dirt, grass, wall, wallStripe, line, pitLine, stall, booth, grandstand;
  } colors;

  float outerWallXRadius() const { return maxXRadius + outerApron; }
  float outerWallZRadius() const { return maxZRadius + outerApron; }
  float infieldXRadius() const { return minXRadius - infieldInset; }
  float infieldZRadius() const { return minZRadius - infieldInset; }

  static TrackTuning Load(std::string_view asset = "track");
};

// One body style: its shape, paint, wheels, engine note and mass.
struct BodyStyle {
  using ProfilePoint = MeshBuilder::ProfilePoint;
  struct Part {
    Vector3 center, size;
    bool paint = false;
    bool glow = false;  // a lamp: lit by itself
    Color color = Color::white();
  };
  std::string name;
  float mass = 1000;
  Color color = Color::white();
  std::vector<ProfilePoint> hull, cabin;
  Part roof;
  std::vector<Part> extras;
  float frontAxle = 1.4f, rearAxle = -1.4f, halfTrack = 0.8f, wheelRadius = 0.35f, wheelWidth = 0.25f;
  float engineHz = 90, engineMaxVolume = 0.8f, engineMaxPitch = 1.7f;
  Vector3 smokePosition{0, 1, 2};
  Vector3 pitOffset;

  // The physics box: from the ground to the top of the hull, as wide and as long as the hull.
  Vector3 boxCenter() const;
  Vector3 boxSize() const;
};

struct BodyCatalog {
  std::vector<BodyStyle> bodies;
  // The body of that name, or null.
  const BodyStyle* Find(std::string_view name) const;
  static BodyCatalog Load(std::string_view asset = "bodies");
};

struct GameTuning {
  struct Car {
    std::string body;
    bool wreckIfSpeedLow = false;
    float wreckIfAirborne = -1;
    float angularAcceleration = 0.05f;
  } playerCar, racer;
  struct Menu {
    float orbitDegreesPerSecond = 3, orbitHeight = 70, orbitDistance = 180, returnDelay = 3;
  } menu;
  struct CameraRig {
    float chaseHeight = 2.7f, chaseDistance = 7.5f, chasePitch = 9, chaseFov = 62, pivotHeight = 1.6f,
          pivotDistance = 6.5f;
  } camera;
  Color playerColor = Color::red();
  std::vector<Color> racerColors;

  static GameTuning Load(std::string_view asset = "tuning");
};

// Typed readers of the assets' arrays: [x, y, z] and [r, g, b, a]. Throw AssetError naming the field.
Vector3 ReadVector3(const AssetReader& reader, std::string_view field);
Color ReadColor(const AssetReader& reader, std::string_view field);

}  // namespace ovalon
