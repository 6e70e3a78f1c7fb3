/*
 * Lists a component with its object's RectTransform on enable, and unlists it through m_listedBy
 * on disable.
 */
#include "engine/ui/UIBehaviour.h"

#include "engine/ui/RectTransform.h"

namespace ovalon {

void UIBehaviour::OnEnableInternal() {
  if (RectTransform* rt = RectTransform::Of(gameObject())) rt->List(this);
}

void UIBehaviour::OnDisableInternal() {
  if (RectTransform* rt = m_listedBy.get()) rt->Unlist(this);
  m_listedBy.Reset();
}

}  // namespace ovalon
