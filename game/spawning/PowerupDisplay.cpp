/*
 * Turns the manager's powerup slots into widgets: badges are painted in code on first use, a row
 * of icons and time bars is built round them, and the manager's state is copied into that row
 * while the game runs. Entry i of the image, bar and fill lists stands for the manager's slot i,
 * and both building and updating rely on that pairing. Data flows one way, from the manager's
 * type, timer and duration to the widgets. A badge starts as a yes-or-no test of a point, which is
 * then sampled into a texture and wrapped in a sprite.
 */
#include "game/spawning/PowerupDisplay.h"

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Mathf.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/customization/ColorHelpers.h"
#include "game/scoring/ScoreManager.h"
#include "game/spawning/PickupLooks.h"
#include "game/spawning/PowerupManager.h"

namespace ovalon {

namespace {

// ---- Generated icons: a round badge in the powerup's colour with a white sign on it ----

constexpr int kIconPixels = 64;
// A point of the icon, both coordinates in [-1, 1], y up.
using Shape = std::function<bool(float x, float y)>;

// Projects the point onto the line through a and b and clamps the projection to the segment, which
// gives strokes round ends. For a segment from (0, 0) to (1, 0) and the point (2, 0), the raw t of
// 2 clamps to 1 and the distance is 1. A segment of no length skips the division and measures to
// a.
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  const float t = len2 > 0 ? Mathf::Clamp01((px * dx + py * dy) / len2) : 0.0f;
  const float ex = px - dx * t, ey = py - dy * t;
  return std::sqrt(ex * ex + ey * ey);
}

bool OnSegment(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
  return SegmentDistance(x, y, ax, ay, bx, by) <= halfWidth;
}

// A 3 x 5 pixel font for the multiplier's "x2", "x4" and "x8".
bool GlyphPixel(char c, int column, int row) {
  // Row 0 is the top one. The x leaves its first and last rows empty, so it reads as a small
  // letter beside the full-height digits.
  static const char* const kX[5] = {"...", "#.#", ".#.", "#.#", "..."};
  static const char* const k2[5] = {"##.", "..#", ".#.", "#..", "###"};
  static const char* const k4[5] = {"#.#", "#.#", "###", "..#", "..#"};
  static const char* const k8[5] = {"###", "#.#", "###", "#.#", "###"};
  // A character other than x, 2 or 4 is drawn as an 8.
  const char* const* g = c == 'x' ? kX : c == '2' ? k2 : c == '4' ? k4 : k8;
  return g[row][column] == '#';
}

// Two characters side by side, centred.
Shape Text2(char first, char second) {
  // Both characters are captured by value because the returned shape outlives this call.
  return [first, second](float x, float y) {
    constexpr float cell = 0.2f;
    // Seven columns (3, a gap, 3) and five rows.
    const float gx = (x + 3.5f * cell) / cell, gy = (2.5f * cell - y) / cell;
    // The range is tested before the casts, since a cast truncates towards zero and would pull
    // -0.5 into column 0. For a point inside, x = 0.2 and y = 0 give gx = 4.5 and gy = 2.5: column
    // 0 and row 2 of the second character.
    if (gx < 0 || gy < 0 || gx >= 7 || gy >= 5) return false;
    const int col = static_cast<int>(gx), row = static_cast<int>(gy);
    if (col == 3) return false;
    return col < 3 ? GlyphPixel(first, col, row) : GlyphPixel(second, col - 4, row);
  };
}

// The case numbers must keep the order of kNames in GeneratedIcons: 0 to 7 are the powerup types
// and 8 the x4 badge. Other numbers fall through to x8.
Shape SignOf(int icon) {
  switch (icon) {
    case 0:  // repair: a cross
      return [](float x, float y) {
        return (std::fabs(x) < 0.16f && std::fabs(y) < 0.55f) || (std::fabs(y) < 0.16f && std::fabs(x) < 0.55f);
      };
    case 1:  // metal: a shield
      return [](float x, float y) {
        if (y > 0.5f || y < -0.62f) return false;
        // The sides run straight down to y = -0.05, then narrow evenly to a point at -0.62, a drop
        // of 0.57. At y = -0.335 half of that drop is left, so the half width is 0.225.
        const float half = y > -0.05f ? 0.45f : 0.45f * (y + 0.62f) / 0.57f;
        // The second test hollows out the right half alone, leaving a border 0.12 wide and the
        // left half solid.
        return std::fabs(x) < half && !(std::fabs(x) < half - 0.12f && y < 0.38f && y > -0.3f && x > 0.0f);
      };
    case 2:  // bomb: a ball with a lit fuse
      return [](float x, float y) {
        // Adding an offset moves the centre the other way: the ball sits at (-0.1, -0.14), the
        // spark below at (0.44, 0.5).
        const float bx = x + 0.1f, by = y + 0.14f;
        const float sx = x - 0.44f, sy = y - 0.5f;
        return bx * bx + by * by < 0.38f * 0.38f || OnSegment(x, y, 0.12f, 0.16f, 0.36f, 0.42f, 0.07f) ||
               sx * sx + sy * sy < 0.11f * 0.11f;
      };
    case 3:  // shrink: four arrows pointing at a small square
      return [](float x, float y) {
        if (std::fabs(x) < 0.16f && std::fabs(y) < 0.16f) return true;
        // Folding the point into the upper right quadrant lets one arrow, a shaft and two barbs
        // meeting at (0.3, 0.3), serve for all four corners.
        const float ax = std::fabs(x), ay = std::fabs(y);
        return OnSegment(ax, ay, 0.62f, 0.62f, 0.3f, 0.3f, 0.07f) || OnSegment(ax, ay, 0.3f, 0.3f, 0.3f, 0.5f, 0.07f) ||
               OnSegment(ax, ay, 0.3f, 0.3f, 0.5f, 0.3f, 0.07f);
      };
    case 4:
      return Text2('x', '2');
    case 5:  // ice: a snowflake
      return [](float x, float y) {
        for (int k = 0; k < 3; ++k) {
          // Strokes run through the centre from tip to tip, so three of them, 60 degrees apart,
          // make six arms.
          const float a = static_cast<float>(k) * Mathf::PI / 3.0f + Mathf::PI / 2.0f;
          const float c = std::cos(a) * 0.62f, s = std::sin(a) * 0.62f;
          if (OnSegment(x, y, -c, -s, c, s, 0.07f)) return true;
          // Small branches near both tips.
          for (float sign : {-1.0f, 1.0f}) {
            const float tx = sign * c * 0.62f, ty = sign * s * 0.62f;
            // At the far tip the direction is turned by half a circle, so that its branches also
            // lean outwards.
            const float b1 = a + (sign > 0 ? 0.0f : Mathf::PI);
            for (float turn : {-0.7f, 0.7f})
              if (OnSegment(x, y, tx, ty, tx + std::cos(b1 + turn) * 0.22f, ty + std::sin(b1 + turn) * 0.22f, 0.055f))
                return true;
          }
        }
        return false;
      };
    case 6:  // magnet: a horseshoe
      return [](float x, float y) {
        const float r = std::sqrt(x * x + (y + 0.05f) * (y + 0.05f));
        // The bend is half a ring below y = -0.05. The legs above it use the same limits, 0.22 and
        // 0.52, so the two parts meet without a step.
        if (y < -0.05f) return r > 0.22f && r < 0.52f;
        return y < 0.5f && std::fabs(x) > 0.22f && std::fabs(x) < 0.52f;
      };
    case 7:  // turbo: two chevrons
      return [](float x, float y) {
        for (float dx : {-0.22f, 0.22f})
          if (OnSegment(x, y, dx - 0.25f, 0.45f, dx + 0.2f, 0.0f, 0.09f) ||
              OnSegment(x, y, dx + 0.2f, 0.0f, dx - 0.25f, -0.45f, 0.09f))
            return true;
        return false;
      };
    case 8:
      return Text2('x', '4');
    default:
      return Text2('x', '8');
  }
}

SpritePtr MakeIcon(const Shape& sign, Color badge, const std::string& name) {
  auto texture = std::make_shared<Texture2D>(kIconPixels, kIconPixels);
  const Color rim{badge.r * 0.55f, badge.g * 0.55f, badge.b * 0.55f, 1.0f};
  for (int py = 0; py < kIconPixels; ++py)
    for (int px = 0; px < kIconPixels; ++px) {
      // Four samples a pixel smooth the edges.
      float r = 0, g = 0, b = 0, a = 0;
      for (int s = 0; s < 4; ++s) {
        // The low bit of s picks the left or right sample and the high bit the lower or upper one,
        // a quarter of a pixel in from the sides. Row 0 maps to y near -1, the bottom of the icon.
        const float x = (static_cast<float>(px) + 0.25f + 0.5f * static_cast<float>(s & 1)) / kIconPixels * 2.0f - 1.0f;
        const float y =
            (static_cast<float>(py) + 0.25f + 0.5f * static_cast<float>(s >> 1)) / kIconPixels * 2.0f - 1.0f;
        const float d = std::sqrt(x * x + y * y);
        if (d > 0.97f) continue;
        const Color c = sign(x, y) ? Color::white() : d > 0.84f ? rim : badge;
        r += c.r;
        g += c.g;
        b += c.b;
        a += 1.0f;
      }
      // Colour is averaged over the samples that hit the badge, while alpha counts the share of
      // hits. With two hits of four the colour sum is halved and alpha is 0.5, so the edge turns
      // transparent without darkening. The 1 avoids dividing by zero outside the badge.
      const float n = a > 0 ? a : 1.0f;
      texture->SetPixel(px, py, Color{r / n, g / n, b / n, a / 4.0f});
    }
  texture->SetFilterMode(FilterMode::Bilinear);
  texture->Apply();
  SpritePtr sprite = Sprite::Create(texture);
  sprite->name = name;
  return sprite;
}

Image* Picture(GameObject* go, Color color) {
  Image* image = go->AddComponent<Image>();
  image->color = color;
  image->raycastTarget = false;
  return image;
}

void SetShown(GameObject* go, bool shown) {
  if (go && go->activeSelf() != shown) go->SetActive(shown);
}

}  // namespace

const std::vector<SpritePtr>& PowerupDisplay::GeneratedIcons() {
  // The static's initialiser runs on the first call; later calls return the same vector, so
  // displays share these sprites.
  static const std::vector<SpritePtr> icons = [] {
    static const char* const kNames[10] = {"Repair", "Metal",  "Bomb",  "Shrink",        "Multiplier",
                                           "Ice",    "Magnet", "Turbo", "Multiplier x4", "Multiplier x8"};
    const auto& colours = PickupLooks::PowerupColors();
    std::vector<SpritePtr> out;
    for (int i = 0; i < 10; ++i) {
      // The two stacked multiplier badges borrow colour 4, the plain multiplier's.
      const Color badge = colours[static_cast<size_t>(i < 8 ? i : 4)];
      out.push_back(MakeIcon(SignOf(i), badge, kNames[i]));
    }
    return out;
  }();
  return icons;
}

PowerupDisplay* PowerupDisplay::BuildWidgets(Scene& scene, Transform& parent) {
  (void)scene;  // UI objects go into the parent's scene
  const int slots = PowerupManager::PowerupCount;
  // The row fills the parent; the slots sit side by side round its middle.
  GameObject* row = CreateUIObject("PowerupDisplay", &parent);
  row->GetComponent<RectTransform>()->Stretch();
  auto* display = row->AddComponent<PowerupDisplay>();
  const auto& icons = GeneratedIcons();
  display->powerupIcons.assign(icons.begin(), icons.begin() + 8);
  display->x4Multiplier = icons[8];
  display->x8Multiplier = icons[9];
  for (int i = 0; i < slots; ++i) {
    // Centres the row on the parent: with five slots, slot 0 lies at (0 - 2) * 76 = -152, slot 2
    // at 0 and slot 4 at 152.
    const float x = (static_cast<float>(i) - static_cast<float>(slots - 1) * 0.5f) * kSlotSpacing;
    const std::string n = std::to_string(i);
    GameObject* icon =
        CreateUIObject("Icon " + n, row->transform(), {0.5f, 0.5f}, {x, kBarHeight}, {kIconSize, kIconSize});
    Image* iconImage = Picture(icon, Color::white());
    iconImage->preserveAspect = true;
    // The bar goes half an icon and one bar height below the icon's position: 10 - 32 - 10 = -32.
    GameObject* bar = CreateUIObject("Timebar " + n, row->transform(), {0.5f, 0.5f},
                                     {x, kBarHeight - kIconSize * 0.5f - kBarHeight}, {kIconSize, kBarHeight});
    Picture(bar, Color{0.05f, 0.05f, 0.08f, 0.75f});
    // The fill is a child of the bar, so hiding the bar hides both.
    GameObject* fill = CreateUIObject("Fill", bar->transform());
    fill->GetComponent<RectTransform>()->Stretch();
    Image* fillImage = Picture(fill, ColorHelpers::GetFillRedToGreen(1.0f));
    fillImage->type = Image::Type::Filled;
    fillImage->fillMethod = Image::FillMethod::Horizontal;
    fillImage->fillOrigin = Image::OriginLeft;
    display->iconImages.push_back(iconImage);
    display->timebars.push_back(bar);
    display->timebarFills.push_back(fillImage);
    // Slots start hidden; Update shows them once the manager reports a powerup.
    icon->SetActive(false);
    bar->SetActive(false);
  }
  return display;
}

// The result is not clamped: 3 seconds left of 12 give 0.25, and a timer below zero gives a
// negative fill, at which point Update has hidden the bar.
float PowerupDisplay::BarFill(float timer, float duration) { return duration > 0.0f ? timer / duration : 0.0f; }

// A negative slot becomes a huge unsigned number and fails the size tests, as does a slot past
// either list. The lists may differ in length.
void PowerupDisplay::ShowSlot(int slot, bool icon, bool bar) {
  const auto s = static_cast<size_t>(slot);
  if (s < iconImages.size() && iconImages[s]) SetShown(iconImages[s]->gameObject(), icon);
  if (s < timebars.size()) SetShown(timebars[s], bar);
}

void PowerupDisplay::Start() {
  // Widgets past the manager's five slots never show.
  const int slots = PowerupManager::PowerupCount;
  for (int i = slots; i < static_cast<int>(std::max(iconImages.size(), timebars.size())); ++i)
    ShowSlot(i, false, false);
}

void PowerupDisplay::Update() {
  // A manager set on the display takes precedence over the scene's one; with neither, the widgets
  // keep their last state.
  const PowerupManager* powerups = manager ? manager : PowerupManager::instance;
  if (!powerups) return;
  for (int i = 0; i < PowerupManager::PowerupCount; ++i) {
    const auto s = static_cast<size_t>(i);
    const PowerupTypes type = powerups->activePowerups[s];
    const float timer = powerups->powerupTimers[s];
    if (type == PowerupTypes::None || timer <= -1.0f) {
      ShowSlot(i, false, false);
      continue;
    }
    const auto t = static_cast<size_t>(type);
    const float duration = powerups->powerupDurations[s];
    const float fill = BarFill(timer, duration);
    // The icon stays for the second after the timer passes zero, while the bar needs time left and
    // a duration.
    ShowSlot(i, true, timer > 0.0f && duration > 0.0f);
    SpritePtr icon = t < powerupIcons.size() ? powerupIcons[t] : nullptr;
    if (type == PowerupTypes::Multiplier) {
      // The multiplier is read only while time is left, because it drops back to 1 when the effect
      // ends. The remembered value keeps an x4 badge from turning into x2 during its fade.
      if (timer > 0.0f) lastMultiplier = ScoreManager::Multiplier();
      if (lastMultiplier == 8 && x8Multiplier)
        icon = x8Multiplier;
      else if (lastMultiplier == 4 && x4Multiplier)
        icon = x4Multiplier;
    }
    if (s < iconImages.size() && iconImages[s]) {
      Image* image = iconImages[s];
      if (image->sprite != icon) image->sprite = icon;
      // Alpha is 1 until the timer reaches zero and then follows it down: -0.25 gives 0.75, and -1
      // gives 0.
      const Color tint{1, 1, 1, Mathf::Clamp01(timer + 1.0f)};
      if (image->color != tint) image->color = tint;
    }
    if (s < timebarFills.size() && timebarFills[s]) {
      Image* bar = timebarFills[s];
      if (bar->fillAmount != fill) bar->fillAmount = fill;
      const Color colour = ColorHelpers::GetFillRedToGreen(fill);
      if (bar->color != colour) bar->color = colour;
    }
  }
}

}  // namespace ovalon
