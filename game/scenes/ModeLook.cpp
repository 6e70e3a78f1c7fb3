/*
 * Keeps one list of materials with painted pictures and one of materials with plain tints, and
 * pushes the selected mode's colours into both. Update compares that mode with the last one
 * applied and leaves the work to Apply, which swaps textures, tints and camera clear colours in
 * one go.
 */
#include "game/scenes/ModeLook.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "game/core/RunState.h"

namespace ovalon {

void ModeLook::AddPicture(std::shared_ptr<Material> material, Painter paint) {
  Picture p;
  // Read before the move below empties `material`. Pictures belong in the list before the first
  // Apply, or another mode's picture would be taken as the base.
  p.base = material->mainTexture();
  p.material = std::move(material);
  p.paint = std::move(paint);
  m_pictures.push_back(std::move(p));
}

void ModeLook::AddColor(std::shared_ptr<Material> material, Color TrackTuning::Colors::*field) {
  m_tints.push_back({std::move(material), field});
}

void ModeLook::Update() {
  // Only what shows changes: a headless run nobody watches never paints a picture.
  if (!Engine::watched()) return;
  const GameMode mode = RunState::mode();
  if (!m_applied || mode != m_shown) Apply(mode);
}

void ModeLook::Apply(GameMode mode) {
  // An invalid mode uses entry 0, which keeps the index inside the arrays.
  const auto index = static_cast<size_t>(GameModes::Valid(static_cast<int>(mode)) ? static_cast<int>(mode) : 0);
  const TrackTuning::Look& look = looks[index];
  for (Picture& p : m_pictures) {
    std::shared_ptr<Texture> texture = p.base;
    if (look.own) {
      if (!p.painted[index]) p.painted[index] = p.paint(look.colors);
      texture = p.painted[index];
    }
    p.material->SetMainTexture(texture);
  }
  for (Tint& t : m_tints) t.material->SetColor(look.colors.*t.field);
  // Every camera of the scene clears to the look's horizon.
  if (Scene* s = gameObject()->scene())
    s->ForEachObject([&](GameObject& go) {
      if (auto* camera = go.GetComponent<Camera>()) camera->backgroundColor = look.colors.sky;
    }, true);
  m_shown = mode;
  m_applied = true;
}

}  // namespace ovalon
