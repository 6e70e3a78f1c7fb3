/*
 * Keeps a chosen index, its caption and a pop-up list in step. Setters, list choices and enabling
 * all go through Set(), which clamps, refreshes the caption and then notifies if asked. Show()
 * creates the blocker and the list under the outermost enabled canvas the first time, then reuses
 * them, updating place, colours and labels at each opening. An item click runs Choose(), which
 * closes the list and sets the value.
 */
#include "engine/ui/Dropdown.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace ovalon {

namespace {

// The climb goes on to the top and overwrites each find, so the outermost enabled canvas wins;
// null when there is none.
Canvas* RootCanvas(const Component& c) {
  Canvas* found = nullptr;
  for (const Transform* t = c.transform(); t; t = t->parent())
    if (Canvas* cv = t->gameObject()->GetComponent<Canvas>(); cv && cv->isActiveAndEnabled()) found = cv;
  return found;
}

}  // namespace

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

void Dropdown::Set(int v, bool notify) {
  int count = static_cast<int>(options.size());
  // With three options, 7 becomes 2 and -1 becomes 0; with no options the value is 0.
  v = count == 0 ? 0 : Mathf::Clamp(v, 0, count - 1);
  bool changed = v != m_value;
  m_value = v;
  // Refreshed even when the index is unchanged, because the option behind it may have been edited.
  // Listeners run last and so see the new value and caption.
  RefreshShownValue();
  if (changed && notify) onValueChanged.Invoke(m_value);
}

void Dropdown::RefreshShownValue() {
  // Null when the list is empty or was shortened directly to below the chosen index; the caption
  // is then blanked.
  const OptionData* o = m_value >= 0 && m_value < static_cast<int>(options.size()) ? &options[static_cast<size_t>(m_value)] : nullptr;
  if (Text* t = captionText.get()) t->text = o ? o->text : std::string();
  if (Image* i = captionImage.get()) {
    i->sprite = o ? o->image : nullptr;
    i->SetEnabled(o && o->image);
  }
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) options.push_back({t, nullptr});
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  // This reset does not call the onValueChanged listeners.
  m_value = 0;
  RefreshShownValue();
}

bool Dropdown::IsExpanded() const {
  GameObject* l = m_list.get();
  return l && l->activeSelf();
}

void Dropdown::OnPointerClick(PointerEventData& e) {
  (void)e;
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  if (IsExpanded()) Hide();
  else Show();
}

Button* Dropdown::Item(int index, Transform* list) {
  // Items are kept between openings; a slot whose reference is null gets a new button in the same
  // place.
  if (index < static_cast<int>(m_items.size()))
    if (Button* b = m_items[static_cast<size_t>(index)].get()) return b;
  GameObject* go = CreateUIObject("Item " + std::to_string(index), list);
  Image* bg = go->AddComponent<Image>();
  Button* b = go->AddComponent<Button>();
  b->targetGraphic = bg;
  GameObject* label = CreateUIObject("Label", go->transform());
  label->GetComponent<RectTransform>()->Stretch(10, 0, 10, 0);
  Text* t = label->AddComponent<Text>();
  t->alignment = TextAnchor::MiddleLeft;
  // Keeps the label out of raycasts, so the pointer hits the item's background image.
  t->raycastTarget = false;
  if (index >= static_cast<int>(m_items.size())) m_items.resize(static_cast<size_t>(index) + 1);
  m_items[static_cast<size_t>(index)] = b;
  return b;
}

void Dropdown::Show() {
  if (!isActiveAndEnabled() || !IsInteractable() || IsExpanded()) return;
  Canvas* canvas = RootCanvas(*this);
  RectTransform* self = GetComponent<RectTransform>();
  if (!canvas || !self) return;
  Transform* root = canvas->transform();

  GameObject* blocker = m_blocker.get();
  if (!blocker) {
    blocker = CreateUIObject("Blocker", root);
    blocker->GetComponent<RectTransform>()->Stretch();
    Image* img = blocker->AddComponent<Image>();
    img->color = Color(0, 0, 0, 0);
    Button* b = blocker->AddComponent<Button>();
    b->transition = Transition::None;
    // Added only on creation, so reopening the list does not pile up listeners.
    b->onClick.AddListener([this] { Hide(); });
    m_blocker = blocker;
  }
  GameObject* list = m_list.get();
  if (!list) {
    list = CreateUIObject("Dropdown List", root);
    list->AddComponent<Image>();
    m_list = list;
  }
  blocker->SetActive(true);
  list->SetActive(true);
  // The order matters: the list is moved last and ends up in front of the blocker, which itself
  // covers the canvas's other children. Swapped, the blocker would take the clicks meant for the
  // items.
  blocker->transform()->SetAsLastSibling();
  list->transform()->SetAsLastSibling();
  list->GetComponent<Image>()->color = listColor;

  // Under the dropdown, as wide as it, in the canvas's own units.
  RectTransform* canvasRect = canvas->rectTransform();
  Vector3 corners[4];
  self->GetWorldCorners(corners);
  const Matrix4x4& toCanvas = root->worldToLocalMatrix();
  Vector3 bottomLeft = toCanvas.MultiplyPoint3x4(corners[0]), bottomRight = toCanvas.MultiplyPoint3x4(corners[3]);
  Rect cr = canvasRect ? canvasRect->rect() : Rect{};
  const int count = static_cast<int>(options.size());
  RectTransform* lr = list->GetComponent<RectTransform>();
  lr->SetAnchors({0, 0}, {0, 0});
  // A top-left pivot makes the list hang down from the dropdown's bottom-left corner.
  lr->SetPivot({0, 1});
  lr->SetSizeDelta({bottomRight.x - bottomLeft.x, itemHeight * static_cast<float>(count)});
  // Converts from canvas local space to an offset from the canvas's bottom-left corner, where the
  // anchors are: with xMin = -400, a local x of -100 becomes 300.
  lr->SetAnchoredPosition({bottomLeft.x - cr.xMin(), bottomLeft.y - cr.yMin()});

  for (int i = 0; i < count; ++i) {
    Button* b = Item(i, list->transform());
    GameObject* go = b->gameObject();
    go->SetActive(true);
    // Item i starts i heights below the top, so with a height of 30 item 2 covers 60 to 90.
    go->GetComponent<RectTransform>()->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, itemHeight * static_cast<float>(i), itemHeight);
    go->GetComponent<RectTransform>()->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 0, lr->rect().width);
    go->GetComponent<Image>()->color = i == m_value ? selectedItemColor : itemColor;
    Text* label = go->GetComponentInChildren<Text>();
    if (label) {
      label->text = options[static_cast<size_t>(i)].text;
      label->fontSize = itemFontSize;
      label->color = itemTextColor;
      if (Text* caption = captionText.get()) label->font = caption->font;
    }
    // Set rather than added, because the button may still carry the listener from an earlier
    // opening.
    b->onClick.SetListener([this, i] { Choose(i); });
  }
  // Buttons left over from a longer option list are hidden and kept for later use.
  for (size_t i = static_cast<size_t>(count); i < m_items.size(); ++i)
    if (Button* b = m_items[i].get()) b->gameObject()->SetActive(false);
}

void Dropdown::Hide() {
  if (GameObject* l = m_list.get()) l->SetActive(false);
  if (GameObject* b = m_blocker.get()) b->SetActive(false);
}

void Dropdown::Choose(int index) {
  // Closing first means the onValueChanged listeners run with the list already shut.
  Hide();
  SetValue(index);
}

void Dropdown::OnEnableInternal() {
  Selectable::OnEnableInternal();
  // Options may have been edited directly, so the stored index is clamped again and the caption
  // refreshed, without notifying.
  Set(m_value, false);
}

void Dropdown::OnDisableInternal() {
  // The list and blocker hang from the canvas, not from this object, so they would stay visible if
  // not hidden here.
  Hide();
  Selectable::OnDisableInternal();
}

void Dropdown::OnDestroyInternal() {
  // For the same reason both must be destroyed explicitly; the item buttons are children of the
  // list and go with it.
  if (GameObject* l = m_list.get()) Destroy(l);
  if (GameObject* b = m_blocker.get()) Destroy(b);
}

}  // namespace ovalon
