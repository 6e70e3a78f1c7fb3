/*
 * Turns a state and a progress from 0 to 1 into one widget's look. SetState rewinds the progress
 * and shows the first frame; Update then advances it and passes each frame to Apply, which picks
 * the fade or slide set for that direction. Apply reads m_progress, so the progress has to be up
 * to date before the call. The types for In and Out are independent, so Apply looks up the pieces
 * again for whichever one it shows.
 */
#include "game/menus/UITransition.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace ovalon {

namespace {

Color SmoothColor(Color a, Color b, float t) {
  return {Mathf::SmoothStep(a.r, b.r, t), Mathf::SmoothStep(a.g, b.g, t), Mathf::SmoothStep(a.b, b.b, t),
          Mathf::SmoothStep(a.a, b.a, t)};
}

// Where a slide towards `direction` ends, 1.5 screens of `size` past that edge.
Vector2 OffScreen(SlideDirection direction, Vector2 size) {
  switch (direction) {
    case SlideDirection::Bottom: return {0, -1.5f * size.y};
    case SlideDirection::Top: return {0, 1.5f * size.y};
    case SlideDirection::Left: return {-1.5f * size.x, 0};
    case SlideDirection::Right: return {1.5f * size.x, 0};
  }
  return {};
}

}  // namespace

float UITransition::Duration(TransitionState direction) const {
  // A custom time of zero or less is passed on as it is, and Update then finishes in one frame.
  if (direction == TransitionState::In && CustomTimeInEnabled) return CustomTimeIn;
  if (direction == TransitionState::Out && CustomTimeOutEnabled) return CustomTimeOut;
  return defaultTransitionTime;
}

void UITransition::SetRestPosition(Vector2 position) {
  // Marks the rest as known, so FindPieces does not later replace it with wherever the widget then
  // stands.
  m_rest = position;
  m_hasRest = true;
}

void UITransition::Start() { FindPieces(TransitionIn); }

void UITransition::SetState(TransitionState state) {
  m_state = state;
  if (state == TransitionState::None) return;
  m_progress = 0;
  Apply(state);
}

void UITransition::Update() {
  if (m_state == TransitionState::None) return;
  const float duration = Duration(m_state);
  const float step = std::min(Time::unscaledDeltaTime(), maxFrameStep);
  // A default transition gains at most about 0.104 a frame (1/30 over 0.32), so it takes at least
  // ten frames.
  m_progress = duration > 0 ? m_progress + step / duration : 1.0f;
  // Kept because m_state may become None below, and Apply would treat None as Out.
  const TransitionState running = m_state;
  if (m_progress >= 1.0f) {
    m_progress = 1.0f;
    m_state = TransitionState::None;
  }
  // The last frame is still shown, in the direction that was running.
  Apply(running);
}

void UITransition::FindPieces(TransitionType type) {
  switch (type) {
    case TransitionType::CanvasGroupFade:
      if (!FadeCanvasGroup) FadeCanvasGroup = GetComponent<CanvasGroup>();
      break;
    case TransitionType::GraphicFade:
      if (!FadeGraphic) FadeGraphic = GetComponent<Graphic>();
      break;
    case TransitionType::Slide:
      if (!SlideRect) SlideRect = RectTransform::Of(gameObject());
      if (!RootRect) RootRect = RectTransform::Of(transform()->root()->gameObject());
      // Has to happen before ApplySlide first moves the widget, or an off-screen position would be
      // taken as the rest.
      if (SlideRect && !m_hasRest) SetRestPosition(SlideRect->anchoredPosition());
      break;
  }
}

void UITransition::Apply(TransitionState direction) {
  const bool entering = direction == TransitionState::In;
  const TransitionType type = entering ? TransitionIn : TransitionOut;
  FindPieces(type);
  switch (type) {
    case TransitionType::CanvasGroupFade:
      if (CanvasGroup* group = FadeCanvasGroup.get()) {
        group->alpha = entering ? Mathf::SmoothStep(StartAlphaIn, EndAlphaIn, m_progress)
                                : Mathf::SmoothStep(StartAlphaOut, EndAlphaOut, m_progress);
      }
      break;
    case TransitionType::GraphicFade:
      if (Graphic* graphic = FadeGraphic.get()) {
        const Color c = entering ? SmoothColor(StartColorIn, EndColorIn, m_progress)
                                 : SmoothColor(StartColorOut, EndColorOut, m_progress);
        graphic->color = c;
        // A graphic faded out to nothing no longer catches touches.
        graphic->SetEnabled(c.a > 0);
      }
      break;
    case TransitionType::Slide:
      ApplySlide(entering, entering ? DirectionIn : DirectionOut, Mathf::SmoothStep(0, 1, m_progress));
      break;
  }
}

void UITransition::ApplySlide(bool entering, SlideDirection direction, float s) {
  RectTransform* rect = SlideRect.get();
  if (!rect) return;
  const RectTransform* root = RootRect.get();
  const Rect screen = root ? root->rect() : Rect{};
  // With a root 1000 high, entering from Bottom starts at rest.y - 1500 and has reached rest.y -
  // 750 at s = 0.5.
  const Vector2 away = m_rest + OffScreen(direction, {screen.width, screen.height});
  const Vector2 from = entering ? away : m_rest;
  const Vector2 to = entering ? m_rest : away;
  rect->SetAnchoredPosition(from + (to - from) * s);
}

}  // namespace ovalon
