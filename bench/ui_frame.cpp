// The UI's share of a frame: a garage-like menu (a scroll view with a grid of 60 car buttons with labels,
// a filter bar, a title) and a run overlay (score, multiplier, lap, timer fill), on a 1280 x 720 screen.
//   SteadyMenu     — nothing changes, layout components off (as the menus leave them)
//   MenuWithLayout — the grid's layout group and fitter switched on
//   ChangingHud    — the score text and the timer fill change every frame (meshes and draw list rebuilt)
//   Rasterize      — the CPU drawing of both canvases into a 1280 x 720 target (headless screenshots)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/UI.h"

using namespace ovalon;

namespace {

// Measures engine frames and CPU drawing over one fixed scene of two canvases. Build resets the
// engine, creates the menu and the overlay, runs a few frames so that first-time work stays out of
// the timings, and returns this struct with pointers to the parts the benchmarks switch or change.
// The pointers belong to the scene, so a benchmark uses them only before its closing
// Engine::Reset. Each benchmark builds its own scene, which keeps the four independent of their
// order.
struct Scenario {
  Canvas* menu = nullptr;
  Canvas* hud = nullptr;
  GridLayoutGroup* grid = nullptr;
  ContentSizeFitter* fitter = nullptr;
  Text* score = nullptr;
  Image* timer = nullptr;
};

// Anchors and pivot both sit at the lower left, so x and y are the distance from the parent's
// lower-left corner to the object's own. The title at y 640 with height 80 thus ends at 720, the
// top of the screen. The object must already have a RectTransform.
RectTransform* Place(GameObject* go, float x, float y, float w, float h) {
  RectTransform* r = go->GetComponent<RectTransform>();
  r->SetAnchors({0, 0}, {0, 0});
  r->SetPivot({0, 0});
  r->SetAnchoredPosition({x, y});
  r->SetSizeDelta({w, h});
  return r;
}

Text* Label(GameObject* parent, const std::string& s, int size) {
  GameObject* go = CreateUIObject("Label", parent);
  go->GetComponent<RectTransform>()->Stretch();
  Text* t = go->AddComponent<Text>();
  t->text = s;
  t->fontSize = size;
  t->alignment = TextAnchor::MiddleCenter;
  // The label covers its whole parent, so it is taken out of raycasts to leave the hits to the
  // button beneath.
  t->raycastTarget = false;
  return t;
}

Scenario Build() {
  Engine::Reset();
  Canvas::SetScreenSize(1280, 720);
  Scenario s;
  GameObject* menuRoot = CreateUIObject("Garage");
  s.menu = menuRoot->AddComponent<Canvas>();
  s.menu->uiScaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
  // Equal to the screen size set above, so the menu's units match screen pixels one to one.
  s.menu->referenceResolution = {1280, 720};
  menuRoot->AddComponent<GraphicRaycaster>();
  Label(Place(CreateUIObject("Title", menuRoot), 0, 640, 1280, 80)->gameObject(), "<b>Garage</b>", 48);
  for (int i = 0; i < 3; ++i) {
    GameObject* filter = CreateUIObject("Filter", menuRoot);
    // The step of 220 leaves a gap of 20 between the 200-wide buttons, which start at 40, 260 and
    // 480.
    Place(filter, 40 + 220.0f * i, 580, 200, 44);
    filter->AddComponent<Image>()->color = Color(0.2f, 0.2f, 0.25f, 1);
    filter->AddComponent<Button>();
    Label(filter, i == 0 ? "All" : i == 1 ? "Legends Cup" : "Owned", 20);
  }
  GameObject* view = CreateUIObject("View", menuRoot);
  Place(view, 40, 40, 1200, 520);
  view->AddComponent<Image>()->color = Color(0, 0, 0, 0.4f);
  view->AddComponent<RectMask2D>();
  ScrollRect* scroll = view->AddComponent<ScrollRect>();
  GameObject* content = CreateUIObject("Content", view);
  RectTransform* cr = content->GetComponent<RectTransform>();
  // Spans the view's width and hangs from its top edge. With the pivot at the top as well, a
  // change of height by the fitter moves only the lower edge.
  cr->SetAnchors({0, 1}, {1, 1});
  cr->SetPivot({0.5f, 1});
  scroll->content = cr;
  s.grid = content->AddComponent<GridLayoutGroup>();
  // Six cells fit across the 1200-wide view (6 x 180 + 5 x 12 = 1140). Filled by width, 60 cars
  // make 10 rows, 1308 high, so most of them lie outside the 520-high view.
  s.grid->cellSize = {180, 120};
  s.grid->spacing = {12, 12};
  s.fitter = content->AddComponent<ContentSizeFitter>();
  s.fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  for (int i = 0; i < 60; ++i) {
    GameObject* car = CreateUIObject("Car", content);
    Image* bg = car->AddComponent<Image>();
    bg->color = Color(0.1f + 0.01f * i, 0.3f, 0.6f, 1);
    car->AddComponent<Button>()->targetGraphic = bg;
    Label(car, "<b>" + std::to_string(1960 + i) + "</b> Stocker", 18);
  }

  GameObject* hudRoot = CreateUIObject("Hud");
  s.hud = hudRoot->AddComponent<Canvas>();
  s.hud->sortingOrder = 1;
  s.score = Label(Place(CreateUIObject("Score", hudRoot), 40, 640, 400, 60)->gameObject(), "0", 40);
  Label(Place(CreateUIObject("Multiplier", hudRoot), 460, 640, 200, 60)->gameObject(), "<color=#FFCC00>x2</color>", 32);
  Label(Place(CreateUIObject("Lap", hudRoot), 1000, 640, 240, 60)->gameObject(), "Lap 3", 32);
  GameObject* timer = CreateUIObject("Timer", hudRoot);
  Place(timer, 1160, 540, 80, 80);
  s.timer = timer->AddComponent<Image>();
  s.timer->type = Image::Type::Filled;
  s.timer->fillMethod = Image::FillMethod::Radial360;
  Engine::RunFrames(5);
  return s;
}

void SteadyMenu(benchmark::State& state) {
  Scenario s = Build();
  // Switched off only after Build has run its frames, so the cells keep the places the grid gave
  // them.
  s.grid->SetEnabled(false);
  s.fitter->SetEnabled(false);
  Engine::RunFrames(5);
  for (auto _ : state) Engine::Frame(1.0 / 60.0);
  Engine::Reset();
}

void MenuWithLayout(benchmark::State& state) {
  [[maybe_unused]] Scenario s = Build();
  for (auto _ : state) Engine::Frame(1.0 / 60.0);
  Engine::Reset();
}

void ChangingHud(benchmark::State& state) {
  Scenario s = Build();
  s.grid->SetEnabled(false);
  s.fitter->SetEnabled(false);
  const std::string scores[] = {"12,340", "12,350", "12,360", "12,370"};
  int frame = 0;
  for (auto _ : state) {
    // Neighbouring entries differ, also from the last back to the first, so the text is new on
    // every frame.
    s.score->text = scores[frame % 4];
    // Runs from 0 to 0.99 and starts again every 100 frames; frame 250 gives 0.5.
    s.timer->fillAmount = static_cast<float>(frame % 100) / 100.0f;
    ++frame;
    Engine::Frame(1.0 / 60.0);
  }
  Engine::Reset();
}

void Rasterize(benchmark::State& state) {
  [[maybe_unused]] Scenario s = Build();
  RenderTexture target(1280, 720);
  // No engine frame runs in here, so the figure holds just the clear and the drawing of what Build
  // prepared.
  for (auto _ : state) {
    target.Clear(true, false, Color32{0, 0, 0, 255});
    UIRenderer::RasterizeCanvases(target);
    benchmark::DoNotOptimize(target.data());
  }
  Engine::Reset();
}

}  // namespace

BENCHMARK(SteadyMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK(MenuWithLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChangingHud)->Unit(benchmark::kMicrosecond);
BENCHMARK(Rasterize)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
