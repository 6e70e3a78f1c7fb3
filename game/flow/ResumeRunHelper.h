#pragma once
// The offer on the run-ended screen to continue the wrecked run, paid with cash. A resume is offered once
// per run. The cash must cover the price and also the ended run's payout, because the resume takes that
// payout back.
#include <string>

#include "engine/ui/UIEvent.h"
#include "game/core/Singleton.h"

namespace ovalon {

class GameObject;
class Text;

class ResumeRunHelper : public Singleton<ResumeRunHelper> {
 public:
  // The actions that perform the resume: the game flow's ResumeRun, the screen change, and clearing
  // `canResume` (SetCanResume). Without any from the scene, the first two of the game's own are used (the
  // game flow's resume and SetCanResume).
  UIEvent<> resumeEvent;
  // The offer panel and its price text.
  GameObject* resumeMenu = nullptr;
  Text* resumeWithCoinsCost = nullptr;
  // A resume is still allowed in this run.
  bool canResume = true;
  // The offer is not shown while the first-run tutorial runs.
  bool inTutorial = false;

  // The price of a resume (the remote restart price).
  static int price();

  void Initialize() override;
  // A run starts: one resume is allowed.
  void ResetState() { canResume = true; }
  void SetCanResume() { canResume = false; }
  // Pays the price and resumes, when allowed and the cash covers price plus the run's payout.
  void ResumeWithCoins();
  // Performs the resume actions when allowed.
  void Resume();

  void Update() override;

 private:
  int m_shownPrice = -1;
  std::string m_priceText;
};

}  // namespace ovalon
