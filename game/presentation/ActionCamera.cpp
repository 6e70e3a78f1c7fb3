/*
 * Puts the rig on the target each frame, turns it towards a point further along the track, then
 * shifts it off the outer wall. The wall step comes last because it tests the lens's world
 * position, which depends on where the rig was just placed and turned.
 */
#include "game/presentation/ActionCamera.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/RunState.h"
#include "game/core/TrackManager.h"

namespace ovalon {

void ActionCamera::AlignView() {
  if (!m_rigidbody && target) m_rigidbody = target->gameObject()->GetComponent<Rigidbody>();
  if (!m_transform) m_transform = transform();
  Place();
}

void ActionCamera::LateUpdate() { Place(); }

void ActionCamera::Place() {
  if (!target) return;
  if (!m_transform) m_transform = transform();
  Vector3 p = target->position();
  float ahead = RunState::isRightTurn() ? -thetaAhead : thetaAhead;
  Vector3 look = TrackManager::instance ? TrackManager::instance->GetLookPointAhead(p, ahead) : p;
  Vector3 direction = look - p;
  // Without a track the look point is the car itself; a zero direction has no heading, so the old
  // rotation stays.
  if (direction.sqrMagnitude() > 0.0f)
    m_transform->SetPositionAndRotation(p, Quaternion::LookRotation(direction, Vector3::up()));
  else
    m_transform->SetPosition(p);
  KeepOnTrackSide();
}

void ActionCamera::KeepOnTrackSide() {
  const TrackManager* track = TrackManager::instance;
  if (!track) return;
  if (!m_lens && m_transform->childCount() > 0) m_lens = m_transform->GetChild(0);
  const Vector3 lens = m_lens ? m_lens->position() : m_transform->position();
  const Vector3 inside = track->KeepInsideOuterWall(lens, wallClearance);
  // Shifting the rig by the lens's correction carries the child lens along by the same amount.
  if (!(inside == lens)) m_transform->SetPosition(m_transform->position() + (inside - lens));
}

}  // namespace ovalon
