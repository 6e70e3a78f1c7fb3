// Rich-text markup, and glyph layout from the DejaVu atlas: widths that grow with the text, bold wider than
// regular, wrapping, alignment, truncation, best fit and per-run colours.
#include <algorithm>

#include "UITestSupport.h"
#include "engine/render/Texture2D.h"

namespace ovalon::test {
namespace {

std::string Plain(const std::vector<StyledChar>& chars, const TextRun& r) {
  std::string s;
  for (int i = r.start; i < r.start + r.length; ++i) s.push_back(static_cast<char>(chars[static_cast<size_t>(i)].codepoint));
  return s;
}

TEST(RichTextTest, TagsParseIntoColourAndBoldRuns) {
  struct Expected {
    std::string text;
    bool bold;
    bool hasColor;
    Color color;
  };
  struct Case {
    std::string markup;
    std::vector<Expected> runs;
  };
  const Color red{1, 0, 0, 1}, green{0, 128 / 255.0f, 0, 1}, halfBlue{0, 0, 1, 128 / 255.0f}, lilac{0xB8 / 255.0f, 0x96 / 255.0f, 0xF2 / 255.0f, 1};
  const Case cases[] = {
      {"Lap 3", {{"Lap 3", false, false, {}}}},
      {"<b>Go</b>!", {{"Go", true, false, {}}, {"!", false, false, {}}}},
      {"<color=#FF0000>Wrecked</color> x2", {{"Wrecked", false, true, red}, {" x2", false, false, {}}}},
      {"<color=#ff0000>lower</color>", {{"lower", false, true, red}}},
      {"<color=#0000FF80>see-through", {{"see-through", false, true, halfBlue}}},
      {"<color=green>+500</color>", {{"+500", false, true, green}}},
      {"<COLOR=Red>Shout</color>", {{"Shout", false, true, red}}},
      {"<color=#B896F2><b>Legend</b> crate</color>", {{"Legend", true, true, lilac}, {" crate", false, true, lilac}}},
      {"<color=red>a<color=green>b</color>c</color>", {{"a", false, true, red}, {"b", false, true, green}, {"c", false, true, red}}},
      // Not tags: an unknown colour, an unknown tag, a close with nothing open, an unclosed bracket.
      {"<color=nope>x", {{"<color=nope>x", false, false, {}}}},
      {"<u>x</u>", {{"<u>x</u>", false, false, {}}}},
      {"a</b>", {{"a</b>", false, false, {}}}},
      {"1 < 2", {{"1 < 2", false, false, {}}}},
  };
  std::vector<StyledChar> chars;
  std::vector<TextRun> runs;
  for (const Case& c : cases) {
    RichText::Parse(c.markup, true, chars);
    RichText::Runs(chars, runs);
    ASSERT_EQ(runs.size(), c.runs.size()) << c.markup;
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(Plain(chars, runs[i]), c.runs[i].text) << c.markup;
      EXPECT_EQ(runs[i].bold, c.runs[i].bold) << c.markup;
      EXPECT_EQ(runs[i].hasColor, c.runs[i].hasColor) << c.markup;
      if (c.runs[i].hasColor) {
        EXPECT_EQ(runs[i].color.ToColor32(), c.runs[i].color.ToColor32()) << c.markup;
      }
    }
  }
  // Without rich text the tags are text; stripping keeps UTF-8 intact.
  RichText::Parse("<b>x</b>", false, chars);
  EXPECT_EQ(chars.size(), 8u);
  EXPECT_EQ(RichText::StripTags("<b>Café</b> <color=red>ü</color>"), "Café ü");
}

class TextTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    ASSERT_NE(Font::Default(), nullptr) << "DejaVu Sans must be installed";
    canvas = MakeCanvas();
  }
  Text* MakeText(const std::string& s, float w = 400, float h = 100) {
    Text* t = Child(canvas, "text", 100, 100, w, h)->AddComponent<Text>();
    t->text = s;
    t->fontSize = 20;
    return t;
  }
  // The box around the glyph quads of a text's mesh, in its local space.
  static Rect MeshBounds(const Text& t) {
    const auto& m = t.mesh();
    if (m.empty()) return {};
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const UIMeshVertex& v : m) {
      x0 = std::min(x0, v.position.x);
      y0 = std::min(y0, v.position.y);
      x1 = std::max(x1, v.position.x);
      y1 = std::max(y1, v.position.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  Canvas* canvas = nullptr;
};

TEST_F(TextTest, WidthGrowsWithTheTextAndBoldIsWider) {
  Text* t = MakeText("");
  EXPECT_EQ(t->preferredWidth(), 0);
  float last = 0;
  for (const char* s : {"1", "12", "123", "1,234", "12,345 pts"}) {
    t->text = s;
    float w = t->preferredWidth();
    EXPECT_GT(w, last) << s;
    last = w;
  }
  t->text = "Champion";
  float regular = t->preferredWidth();
  t->text = "<b>Champion</b>";
  float bold = t->preferredWidth();
  EXPECT_GT(bold, regular);
  t->supportRichText = false;
  EXPECT_GT(t->preferredWidth(), bold);  // the tags are now drawn as text
  // Twice the font size, about twice the width.
  t->supportRichText = true;
  t->text = "Champion";
  t->fontSize = 40;
  EXPECT_NEAR(t->preferredWidth() / regular, 2.0f, 0.1f);
}

TEST_F(TextTest, WrapsAlignsAndTruncates) {
  Text* t = MakeText("Take the inside line and hold it", 120, 400);
  float oneLine = MakeText("Take")->preferredHeight();
  Frame();
  EXPECT_GT(t->lineCount(), 2);
  EXPECT_GT(t->preferredHeight(), 2.5f * oneLine);
  EXPECT_LE(MeshBounds(*t).width, 120.5f);
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  Frame();
  EXPECT_EQ(t->lineCount(), 1);
  EXPECT_GT(MeshBounds(*t).width, 120);

  // Middle-centre: the glyphs sit in the middle of the rectangle (local space has the pivot at the centre).
  Text* label = MakeText("Go!", 300, 80);
  label->alignment = TextAnchor::MiddleCenter;
  Frame();
  Rect local = label->rectTransform()->rect();
  Rect b = MeshBounds(*label);
  EXPECT_NEAR(b.center().x, local.center().x, 2.0f);
  EXPECT_NEAR(b.center().y, local.center().y, 4.0f);
  label->alignment = TextAnchor::LowerRight;
  Frame();
  b = MeshBounds(*label);
  EXPECT_NEAR(b.xMax(), local.xMax(), 3.0f);
  EXPECT_LT(b.center().y, local.center().y);

  // Truncate: lines below the rectangle are dropped; Overflow keeps them.
  Text* box = MakeText("one\ntwo\nthree\nfour", 300, 60);
  Frame();
  size_t truncated = box->mesh().size();
  box->verticalOverflow = VerticalWrapMode::Overflow;
  Frame();
  EXPECT_GT(box->mesh().size(), truncated);
  EXPECT_GT(truncated, 0u);

  // Windows line ends lay out exactly like plain ones: the carriage return is neither drawn nor measured.
  Text* plain = MakeText("Score 120\nLaps 3", 300, 200);
  Text* windows = MakeText("Score 120\r\nLaps 3", 300, 200);
  Frame();
  EXPECT_EQ(windows->lineCount(), 2);
  EXPECT_EQ(windows->mesh().size(), plain->mesh().size());
  EXPECT_FLOAT_EQ(windows->preferredWidth(), plain->preferredWidth());
}

TEST_F(TextTest, BestFitShrinksLongTextIntoItsBox) {
  Text* t = MakeText("Sponsor bonus", 400, 60);
  t->resizeTextForBestFit = true;
  t->resizeTextMinSize = 8;
  t->resizeTextMaxSize = 40;
  Frame();
  int roomy = t->appliedFontSize();
  t->text = "Sponsor bonus for the longest clean streak of the season";
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  Frame();
  int tight = t->appliedFontSize();
  EXPECT_LT(tight, roomy);
  EXPECT_GE(tight, 8);
  EXPECT_LE(MeshBounds(*t).width, 400.5f);
}

TEST_F(TextTest, RunColoursReachTheMeshAndTheAtlasHoldsTheGlyphs) {
  Text* t = MakeText("ab<color=#00FF00>cd</color>");
  t->color = Color(1, 1, 1, 0.5f);
  Frame();
  const auto& mesh = t->mesh();
  ASSERT_EQ(mesh.size(), 4u * 6u);
  for (size_t i = 0; i < mesh.size(); ++i) {
    bool coloured = i >= 12;
    EXPECT_EQ(mesh[i].useGraphicColor, !coloured) << i;
    if (coloured) {
      EXPECT_EQ(mesh[i].color, Color(0, 1, 0, 1));
    }
  }
  // The glyph texels exist in the atlas: coverage somewhere inside each quad's texture rectangle.
  const Texture* atlas = t->mainTexture();
  ASSERT_EQ(atlas, Font::Default()->atlas().get());
  for (size_t q = 0; q < mesh.size(); q += 6) {
    int x0 = static_cast<int>(mesh[q].uv.x * atlas->width()), y0 = static_cast<int>(mesh[q].uv.y * atlas->height());
    int x1 = static_cast<int>(mesh[q + 2].uv.x * atlas->width()), y1 = static_cast<int>(mesh[q + 2].uv.y * atlas->height());
    int covered = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) covered += atlas->GetPixel32(x, y).a > 128;
    EXPECT_GT(covered, 3) << "glyph " << q / 6;
  }
  // In the draw list the coloured run keeps its colour with the text's alpha.
  const auto& verts = canvas->vertices();
  ASSERT_EQ(verts.size(), mesh.size());
  EXPECT_EQ(verts[0].color, (Color32{255, 255, 255, 128}));
  EXPECT_EQ(verts[12].color, (Color32{0, 255, 0, 128}));
}

// An outline is eight copies of the glyphs in the outline colour, moved outlineWidth units round them and
// drawn first; the glyphs come last, unchanged, and the outline fades with the text.
TEST_F(TextTest, AnOutlineDrawsTheGlyphsInItsColourRoundAndUnderThem) {
  Text* t = MakeText("ab<color=#00FF00>c</color>");
  t->color = Color(1, 1, 1, 0.5f);
  Frame();
  const std::vector<UIMeshVertex> plain = t->mesh();
  ASSERT_EQ(plain.size(), 3u * 6u);
  t->outlineWidth = 2.0f;
  t->outlineColor = Color(0, 0, 0, 0.8f);
  Frame();
  const auto& mesh = t->mesh();
  ASSERT_EQ(mesh.size(), 9 * plain.size());
  const size_t n = plain.size();
  for (size_t d = 0; d < 8; ++d) {
    float moved = 0;
    for (size_t i = 0; i < n; ++i) {
      const UIMeshVertex& v = mesh[d * n + i];
      EXPECT_FALSE(v.useGraphicColor);
      EXPECT_EQ(v.color, Color(0, 0, 0, 0.8f));
      EXPECT_EQ(v.uv, plain[i].uv);
      moved = std::max(moved, (v.position - plain[i].position).magnitude());
    }
    EXPECT_NEAR(moved, 2.0f, 1e-4f) << "copy " << d;
  }
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(mesh[8 * n + i].position, plain[i].position);
    EXPECT_EQ(mesh[8 * n + i].useGraphicColor, plain[i].useGraphicColor);
  }
  // In the draw list the outline takes the text's alpha too.
  EXPECT_EQ(canvas->vertices()[0].color, (Color32{0, 0, 0, 102}));
  // And it goes again with its width.
  t->outlineWidth = 0;
  Frame();
  EXPECT_EQ(t->mesh().size(), n);
}

}  // namespace
}  // namespace ovalon::test
