#pragma once
// The rectangle of a UI object, laid out against the rectangle of its parent. It sits on the object next to
// its Transform and drives the Transform's local x and y (z, rotation and scale stay the game's), so world
// positions of UI objects are screen pixels for a screen-space canvas (origin bottom-left, y up).
//
// Anchors are fractions of the parent's rectangle: anchorMin and anchorMax equal pin a point (a corner, the
// centre), apart they stretch with the parent. The pivot is the point of the rectangle, as fractions of its
// own size, that anchoredPosition places relative to the anchor reference point; rotation and scale turn
// around it. sizeDelta is the size beyond the anchors' span (the whole size when the anchors meet).
// offsetMin / offsetMax are the lower-left / upper-right corners relative to the corresponding anchors.
//
// The setters apply at once; world queries (GetWorldCorners, ScreenPointToLocal) first bring the chain of
// parent rectangles up to date, so they are right straight after a change or a screen resize.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace ovalon {

class Canvas;
class Scene;
class UIBehaviour;

class RectTransform : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left, Right, Top, Bottom };

  RectTransform();

  Vector2 anchorMin() const { return m_anchorMin; }
  Vector2 anchorMax() const { return m_anchorMax; }
  Vector2 pivot() const { return m_pivot; }
  Vector2 anchoredPosition() const { return m_anchoredPosition; }
  Vector2 sizeDelta() const { return m_sizeDelta; }
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  void SetPivot(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  void SetSizeDelta(Vector2 v);
  // Moves the lower-left / upper-right corner, keeping the other one.
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  // Stretches to the parent with the given insets (all four anchors at the parent's corners).
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

  // The rectangle in the object's local space (the pivot at the origin).
  Rect rect() const;
  // Makes the size along `axis` `size` with the anchors as they are.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors the rectangle to one edge of the parent, `inset` from it, `size` long across that edge's axis.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // Corners in world space (screen pixels for a screen-space canvas): bottom-left, top-left, top-right,
  // bottom-right.
  void GetWorldCorners(Vector3 corners[4]) const;
  void GetLocalCorners(Vector3 corners[4]) const;
  // The axis-aligned screen rectangle around the world corners.
  Rect worldRect() const;
  // Whether a screen point falls inside the (possibly rotated or scaled) rectangle.
  bool ContainsScreenPoint(Vector2 screenPoint) const;
  // A screen point in the rectangle's local space (the pivot at the origin).
  Vector2 ScreenPointToLocal(Vector2 screenPoint) const;

  // The RectTransform of an object, or null (a table look-up once seen, no search by type).
  static RectTransform* Of(const GameObject* go) {
    if (go) {
      const ObjectHandle h = go->handle();
      if (h.slot < s_bySlot.size())
        if (const SlotEntry& e = s_bySlot[h.slot]; e.rect && e.generation == h.generation) return e.rect;
    }
    return Find(go);
  }
  // The RectTransform of the parent object, or null.
  RectTransform* parentRect() const {
    const Transform* p = transform()->parent();
    return p ? Of(p->gameObject()) : nullptr;
  }
  // The enabled UI components of this object, in component order.
  const std::vector<UIBehaviour*>& behaviours() const { return m_behaviours; }
  // The UIBehaviour::Kind bits of those components together.
  uint8_t kinds() const { return m_kinds; }
  // The enabled canvas on this object, or null.
  Canvas* canvasHere() const { return m_rootCanvas; }
  // Called by UIBehaviour when it is enabled / disabled.
  void List(UIBehaviour* b);
  void Unlist(UIBehaviour* b);
  // Writes the layout into the Transform's local position (the UI update does this every frame; queries do it
  // for the chain above them). Costs a few comparisons when nothing it depends on changed since the last time:
  // the parent's rectangle changes only with the rectangle version, this rectangle's own settings go through
  // setters that start over, and the local position it overwrites is compared with what it left.
  void ApplyLayout() {
    if (!m_rootCanvas && m_layoutVersion == CurrentRectVersion() && transform()->localPosition() == m_laidOut) return;
    Layout();
  }
  // The same for the UI walks, which count a change of screen size in once, at their start (SyncScreen):
  // nothing a walk calls changes the screen size.
  void ApplyLayoutInWalk() {
    if (!m_rootCanvas && m_layoutVersion == s_rectVersion && transform()->localPosition() == m_laidOut) return;
    Layout();
  }
  static void SyncScreen() { CurrentRectVersion(); }
  // Applies the layout of every RectTransform from the top of the chain down to this one.
  void RefreshChain() const;
  // Rectangles are cached until something that shapes one changes (a setter other than
  // SetAnchoredPosition, a parent change, the screen size, a canvas's size); this forgets every cache.
  static void InvalidateRects();

  void OnTransformParentChanged() override;

 protected:
  void OnEnableInternal() override;
  void OnDestroyInternal() override;

 private:
  friend class Canvas;
  // RectTransforms by the slot of their object's handle, with the generation of the object they were found
  // on: an entry names the same live object only while the generations agree, and a RectTransform clears its
  // entry when it is destroyed, so a match is the object's own live RectTransform.
  struct SlotEntry {
    RectTransform* rect = nullptr;
    uint32_t generation = 0;
  };
  static inline std::vector<SlotEntry> s_bySlot;
  // Bumped by every change that can reshape a rectangle; cached rectangles and layouts carry the value they
  // were made under.
  static inline uint64_t s_rectVersion = 1;
  static RectTransform* Find(const GameObject* go);
  // The version rectangles are cached under, a change of screen size counted in.
  static uint64_t CurrentRectVersion();
  void Layout();
  Vector2 ParentSize() const;
  void Changed();
  void Reshaped();
  void NoteKinds();

  Vector2 m_anchorMin{0.5f, 0.5f};
  Vector2 m_anchorMax{0.5f, 0.5f};
  Vector2 m_pivot{0.5f, 0.5f};
  Vector2 m_anchoredPosition;
  Vector2 m_sizeDelta{100, 100};
  Canvas* m_rootCanvas = nullptr;  // set by a canvas on this object while it is enabled
  std::vector<UIBehaviour*> m_behaviours;
  uint8_t m_kinds = 0;
  // What the last ApplyLayout saw: the rectangle version and the local position it left.
  uint64_t m_layoutVersion = 0;
  Vector3 m_laidOut;
  mutable Rect m_rect;
  mutable uint64_t m_rectVersion = 0;
};

// A new active object with a RectTransform, under `parent` (or a root of the active scene).
GameObject* CreateUIObject(std::string name, Transform* parent = nullptr);
GameObject* CreateUIObject(std::string name, Component* parent);
GameObject* CreateUIObject(std::string name, GameObject* parent);
// The same, anchored at one point of its parent and centred `position` away from it, `size` big.
GameObject* CreateUIObject(std::string name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size);

}  // namespace ovalon
