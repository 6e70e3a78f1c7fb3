#pragma once
// The gameplay scene's tuning, read from the data assets: the oval (assets/track.json), the car body
// styles (assets/bodies.json) and the managers' values (assets/tuning.json). A missing or malformed asset
// throws AssetError naming the file and the field, so a bad edit is caught when the scene loads.
// Every value is the asset's: the fields start at 0 and no default here can disagree with it.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "game/core/GameMode.h"
#include "game/scenes/MeshBuilder.h"

namespace ovalon {

class AssetReader;

struct TrackTuning {
  // The racing surface between the inner and the outer ellipse, and the pit lane inside it.
  float minXRadius = 0, maxXRadius = 0, minZRadius = 0, maxZRadius = 0;
  float pitLaneXRadius = 0, pitLaneZRadius = 0;
  float startLineAngle = 0;
  // Segments round the oval of every ring mesh.
  int segments = 0;
  // The outer wall stands this far beyond the outer edge; the infield wall this far inside the inner edge.
  float outerApron = 0;
  float infieldInset = 0;
  float wallHeight = 0, wallThickness = 0, fenceHeight = 0;
  // The walls' and fences' surface friction: a car scraping along one loses speed.
  float wallFriction = 0;
  float laneLineWidth = 0, startLineWidth = 0;
  struct Stalls {
    int count = 0;
    float centreAngle = 0;
    float spacing = 0, inset = 0, width = 0, depth = 0;
  } stalls;
  Vector3 boothPosition;
  float boothYawDegrees = 0;
  struct Grandstand {
    int rows = 0;
    float rowDepth = 0, rowHeight = 0, gap = 0, arcStart = 0, arcEnd = 0;
  } grandstand;
  int floodlights = 0;
  // The dirt the wheels throw up on the dirt surface.
  struct Dust {
    Color color = Color::white();
    float minSize = 0, maxSize = 0, minLifetime = 0, maxLifetime = 0;
  } dust;
  Vector3 lightDirection{0.3f, -1, 0.5f};
  Color lightColor = Color::white(), ambientColor{0.4f, 0.4f, 0.45f, 1};
  struct Colors {
    Color sky, asphalt, apron, dirt, grass, wall, wallStripe, line, pitLine, stall, booth, grandstand;
    // The backdrop: the sky's zenith (sky is its horizon), the hills round the stadium, the mountains
    // beyond them, the fields between; the booth's trim and its lit windows.
    Color skyTop, hills, mountains, fields, boothTrim, boothWindow;
  } colors;
  // A mode's own look ("modeLooks" by mode name): its colours, each falling back on the ones above (the
  // light is the time of day's).
  struct Look {
    bool own = false;  // false: the mode looks like the base
    Colors colors;
  };
  std::array<Look, kGameModeCount> looks;  // by GameMode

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
  float mass = 0;
  Color color = Color::white();
  std::vector<ProfilePoint> hull, cabin;
  Part roof;
  std::vector<Part> extras;
  float frontAxle = 0, rearAxle = 0, halfTrack = 0, wheelRadius = 0, wheelWidth = 0;
  float engineHz = 0, engineMaxVolume = 0, engineMaxPitch = 0;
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
    float wreckIfAirborne = 0;
    float angularAcceleration = 0;
    // The rigid body's angular drag: how fast a spin, a roll or a tumble dies away by itself.
    float angularDrag = 0;
  } playerCar, racer;
  // Health a second of scraping along a wall costs the player's car.
  float playerWallScrape = 0;
  struct Menu {
    float orbitDegreesPerSecond = 0, orbitHeight = 0, orbitDistance = 0;
  } menu;
  struct CameraRig {
    float chaseHeight = 0, chaseDistance = 0, chasePitch = 0, chaseFov = 0, pivotHeight = 0,
          pivotDistance = 0;
  } camera;
  Color playerColor = Color::red();
  std::vector<Color> racerColors;

  static GameTuning Load(std::string_view asset = "tuning");
};

// Typed readers of the assets' arrays: [x, y, z] and [r, g, b, a]. Throw AssetError naming the field.
Vector3 ReadVector3(const AssetReader& reader, std::string_view field);
Color ReadColor(const AssetReader& reader, std::string_view field);

}  // namespace ovalon
