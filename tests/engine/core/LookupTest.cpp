// Finding objects and components: by type (also inactive), in children and parents, by tag and layer;
// messages sent up the hierarchy; layer names and masks.
#include "CoreTestSupport.h"

#include "engine/core/LayerMask.h"

namespace ovalon::test {
namespace {

class Marker : public Behaviour {};
// Derived from Marker so that the lookups can show a search for the base type finding it, while a
// search for this type passes plain Markers by.
class SpecialMarker : public Marker {};

class Listener : public Behaviour {
 public:
  void OnMessage(std::string_view message) override {
    if (message == "OnHit") journal().push_back(gameObject()->name + ".OnHit");
  }
};

class Lookup : public CoreTest {
 protected:
  // root (active) > mid (inactive) > leaf;  root > side;  other root (inactive)
  void SetUp() override {
    // The base fixture goes first, because the objects below are made in the scene it prepares.
    CoreTest::SetUp();
    root = Make("root");
    mid = Make("mid", root);
    leaf = Make("leaf", mid);
    side = Make("side", root);
    other = Make("other");
    leafMarker = leaf->AddComponent<SpecialMarker>();
    sideMarker = side->AddComponent<Marker>();
    otherMarker = other->AddComponent<Marker>();
    // Switched off only after the tree and its markers are in place. The leaf is never switched
    // off itself; it is inactive through mid, so searches have to look at the whole chain of
    // parents.
    mid->SetActive(false);
    other->SetActive(false);
  }
  GameObject *root, *mid, *leaf, *side, *other;
  Marker *leafMarker, *sideMarker, *otherMarker;
};

TEST_F(Lookup, ByTypeSkipsInactiveUnlessAsked) {
  EXPECT_EQ(FindObjectOfType<Marker>(), sideMarker);
  EXPECT_EQ(FindObjectOfType<SpecialMarker>(), nullptr);
  EXPECT_EQ(FindObjectOfType<SpecialMarker>(true), leafMarker);
  std::vector<Marker*> all;
  FindObjectsOfType(all);
  EXPECT_EQ(all, (std::vector<Marker*>{sideMarker}));
  // The vector still holds sideMarker from the call before. Exactly three results show that a
  // search replaces the contents instead of adding to them.
  FindObjectsOfType(all, true);
  EXPECT_EQ(all, (std::vector<Marker*>{leafMarker, sideMarker, otherMarker}));  // scene order
}

TEST_F(Lookup, InChildrenAndInParent) {
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), sideMarker);
  // With inactive objects included, the search goes down through mid to the leaf before it turns
  // to side, so the leaf's marker is met first.
  EXPECT_EQ(root->GetComponentInChildren<Marker>(true), leafMarker);
  std::vector<Marker*> found;
  root->GetComponentsInChildren(found, true);
  EXPECT_EQ(found, (std::vector<Marker*>{leafMarker, sideMarker}));
  root->GetComponentsInChildren(found);
  EXPECT_EQ(found, (std::vector<Marker*>{sideMarker}));
  // The upward search begins at the component's own object, so the leaf's transform is found, not
  // mid's.
  EXPECT_EQ(leafMarker->GetComponentInParent<Transform>(), leaf->transform());
  EXPECT_EQ(leaf->GetComponentInParent<Listener>(), nullptr);
  auto* rootListener = root->AddComponent<Listener>();
  EXPECT_EQ(leaf->GetComponentInParent<Listener>(), rootListener);
  EXPECT_EQ(leafMarker->GetComponent<Marker>(), leafMarker);  // derived types match
  std::vector<Behaviour*> behaviours;
  leaf->AddComponent<Marker>();
  // The two are the SpecialMarker from SetUp and the Marker just added. The transform is no
  // Behaviour and is not counted.
  leaf->GetComponents(behaviours);
  EXPECT_EQ(behaviours.size(), 2u);
}

TEST_F(Lookup, ByTagAndLayer) {
  side->tag = "Player";
  leaf->tag = "Player";
  side->layer = 8;
  other->layer = 8;
  EXPECT_EQ(GameObject::FindWithTag("Player"), side);  // the leaf is inactive
  EXPECT_EQ(GameObject::FindWithTag("Nobody"), nullptr);
  std::vector<GameObject*> found;
  GameObject::FindGameObjectsWithTag("Untagged", found);
  // Root alone is left: side and leaf carry another tag, while mid and other still have the
  // default one but are inactive.
  EXPECT_EQ(found, (std::vector<GameObject*>{root}));
  GameObject::FindGameObjectsInLayer(8, found);
  EXPECT_EQ(found, (std::vector<GameObject*>{side}));
  GameObject::FindGameObjectsInLayer(8, found, true);
  EXPECT_EQ(found, (std::vector<GameObject*>{side, other}));
  EXPECT_EQ(GameObject::Find("side"), side);
  EXPECT_EQ(GameObject::Find("leaf"), nullptr);
  EXPECT_TRUE(side->CompareTag("Player"));
}

TEST_F(Lookup, SendMessageUpwardsReachesTheObjectAndEveryAncestor) {
  // With mid active the leaf becomes active too, so the message starts from an active object.
  mid->SetActive(true);
  root->AddComponent<Listener>();
  leaf->AddComponent<Listener>();
  side->AddComponent<Listener>();
  leafMarker->SendMessageUpwards("OnHit");
  EXPECT_EQ(Take(), (Journal{"leaf.OnHit", "root.OnHit"}));  // mid has no receiver, side is not an ancestor
  leafMarker->SendMessageUpwards("OnNothing");               // nobody answers: no error
  // This object holds only a Marker, which ignores messages, and it has no parent to pass them to.
  other->SendMessageUpwards("OnHit");
  EXPECT_TRUE(Take().empty());
}

TEST(LayerMaskTest, NamesAndMasks) {
  LayerMask::SetLayerName(8, "Ground");
  LayerMask::SetLayerName(9, "Car");
  EXPECT_EQ(LayerMask::NameToLayer("Ground"), 8);
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
  EXPECT_EQ(LayerMask::LayerToName(9), "Car");
  // Layers run from 0 to 31, one for each bit of a mask. A number beyond them gives an empty name.
  EXPECT_EQ(LayerMask::LayerToName(40), "");
  EXPECT_EQ(LayerMask::GetMask("Ground", "Car"), (1 << 8) | (1 << 9));
  // An unknown name adds no bit. Its layer number of -1 must not be used as a shift.
  EXPECT_EQ(LayerMask::GetMask("Ground", "Nope"), 1 << 8);
  EXPECT_TRUE(LayerMask::Contains(LayerMask::GetMask("Car"), 9));
  EXPECT_FALSE(LayerMask::Contains(LayerMask::GetMask("Car"), 8));
  // Layer 31 is the top bit of the mask, the sign bit when the mask is held in an int.
  EXPECT_TRUE(LayerMask::Contains(LayerMask::everything(), 31));
}

}  // namespace
}  // namespace ovalon::test
