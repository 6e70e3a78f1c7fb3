#pragma once
// The title scene, where the game opens: the title over a dark backdrop and, once the start-up steps are
// done, the loading panel with its bar and percentage while the gameplay scene loads in the background. When
// that load has everything but its activation, the title leaves and the gameplay scene takes over (its
// managers start only then). The simulator and the tests load the gameplay scene directly.
//
// The informational log is switched off at the title's first step, so the player's game writes nothing in
// the course of play; warnings and errors (a damaged save, a failed write) still reach the error output.
// `keepLog` (ovalon --verbose) keeps the whole log for people diagnosing a problem.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace ovalon {

class AsyncOperation;
class GameObject;
class Image;
class Text;
class UITransitionGroup;

class TitleScreen : public Behaviour {
 public:
  // The preferences entry the start-up consent step keeps.
  static constexpr const char* PRIVACY_AGE_KEY = "UserPrivacyAge";
  static inline bool keepLog = false;

  std::string gameplayScene;
  GameObject* loadingParent = nullptr;
  Image* loadingBar = nullptr;
  Text* loadingPercent = nullptr;
  // The title panel, which leaves through its transition group before the handover.
  GameObject* titlePanel = nullptr;
  UITransitionGroup* transitionGroup = nullptr;
  std::shared_ptr<AsyncOperation> loading;
  bool canProceeed = false;

  void Start() override;
  // The consent step is done.
  void Proceed() { canProceeed = true; }
  // Lets the loaded gameplay scene activate; it replaces the title scene.
  void LoadNextScene();

  // The bar's fill for a load progress: full exactly at 0.9, where the load waits for its activation.
  static float LoadingFill(float progress);

 private:
  Routine Run();
  void ShowProgress();
  Routine Leave();
  RoutineHandle m_run;
  bool m_left = false;
};

class TitleScene {
 public:
  static constexpr std::string_view kName = "Title";

  // Registers the title scene (and the gameplay scene it loads) with the scene manager; later calls do nothing.
  static void Register();
  // Registers and loads it (single mode).
  static void Load();
  // The informational log off, warnings and errors on (see above).
  static void SwitchLogOff();
};

}  // namespace ovalon
