#pragma once
// How one widget enters and leaves the screen: it slides in from an edge (and out to one), fades its
// graphic's colour, or fades a whole canvas group. A transition group (UITransitionGroup) starts the
// transitions of a panel together; a transition can also be driven alone through SetState.
//
// Transitions run on the unscaled clock, so panels move while the game is paused. Each frame advances the
// progress by at most 1/30 s of the duration, so a hitch does not make a panel jump; the motion eases in and
// out (smooth step). A slide moves the widget's anchored position between its rest position (where it was
// placed when the transition first needed it) and 1.5 screens past an edge of the root canvas.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace ovalon {

class CanvasGroup;
class Graphic;
class RectTransform;

enum class TransitionType : int32_t { Slide = 0, GraphicFade = 1, CanvasGroupFade = 2 };
enum class SlideDirection : int32_t { Bottom = 0, Top = 1, Left = 2, Right = 3 };
enum class TransitionState : int32_t { In = 0, Out = 1, None = 2 };

class UITransition : public Behaviour {
 public:
  static constexpr float defaultTransitionTime = 0.32f;
  // The longest step one frame may take, in seconds.
  static constexpr float maxFrameStep = 1.0f / 30.0f;

  // The widget's settings.
  TransitionType TransitionIn = TransitionType::Slide;
  TransitionType TransitionOut = TransitionType::Slide;
  SlideDirection DirectionIn = SlideDirection::Bottom;
  SlideDirection DirectionOut = SlideDirection::Bottom;
  Color StartColorIn = Color::clear();
  Color EndColorIn = Color::white();
  Color StartColorOut = Color::white();
  Color EndColorOut = Color::clear();
  float StartAlphaIn = 0, EndAlphaIn = 1;
  float StartAlphaOut = 1, EndAlphaOut = 0;
  bool CustomTimeInEnabled = false;
  float CustomTimeIn = defaultTransitionTime;
  bool CustomTimeOutEnabled = false;
  float CustomTimeOut = defaultTransitionTime;

  TransitionState state() const { return m_state; }
  float TransitionProgress() const { return m_progress; }
  bool isRunning() const { return m_state != TransitionState::None; }

  // Starts entering (In) or leaving (Out) from the beginning and shows its first frame at once; None stops
  // where it is.
  void SetState(TransitionState state);
  void SetStateToNone() { m_state = TransitionState::None; }
  // The seconds a direction lasts.
  float Duration(TransitionState direction) const;

  // Where the widget rests when it is in (a slide's end in, its start out). Taken from the widget the first
  // time a slide needs it; set it when the panel is moved for good.
  void SetRestPosition(Vector2 position);
  // The pieces the transition works on (found on the widget when first needed; a test or a builder may set
  // them).
  ObjectRef<RectTransform> SlideRect;
  ObjectRef<RectTransform> RootRect;
  ObjectRef<CanvasGroup> FadeCanvasGroup;
  ObjectRef<Graphic> FadeGraphic;

  void Start() override;
  void Update() override;

 private:
  // Shows the frame of `direction` at the current progress.
  void Apply(TransitionState direction);
  void ApplySlide(bool entering, SlideDirection direction, float s);
  void FindPieces(TransitionType type);

  TransitionState m_state = TransitionState::None;
  float m_progress = 0;
  Vector2 m_rest;
  bool m_hasRest = false;
};

}  // namespace ovalon
