#pragma once
// A UI text: UTF-8 with optional rich-text tags (RichText.h), drawn from a font's glyph atlas at the pixel
// size it appears at (fontSize canvas units times the canvas scale factor), so it stays sharp on any
// screen. Settings are plain fields, noticed by the UI update every frame.
//
// Alignment places the block of lines in the rectangle (upper / middle / lower, left / center / right).
// horizontalOverflow Wrap breaks lines at the rectangle's width, Overflow lets them run past it;
// verticalOverflow Truncate drops lines below the rectangle, Overflow keeps them. With
// resizeTextForBestFit the font size is the largest in [resizeTextMinSize, resizeTextMaxSize] that fits.
// For layout it prefers its unwrapped width and its height wrapped at the current width.
//
// With outlineWidth above 0 every glyph is drawn first in outlineColor, moved outlineWidth canvas units in
// eight directions, then over that in its own colour: the outline is part of the text's mesh, so every
// renderer of the canvas draws it, and it fades with the text.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextGenerator.h"

namespace ovalon {

class Font;

class Text : public Graphic, public ILayoutElement {
 public:
  Text();

  std::string text;
  std::shared_ptr<Font> font;  // null: Font::Default()
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1.0f;
  bool supportRichText = true;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  float outlineWidth = 0.0f;
  Color outlineColor{0, 0, 0, 0.85f};

  ILayoutElement* AsLayoutElement() override { return this; }
  Font* activeFont() const;
  const Texture* mainTexture() const override;

  // The visible characters of `text` with their styles, and the same as runs.
  const std::vector<StyledChar>& styledCharacters() const;
  void GetRuns(std::vector<TextRun>& out) const;
  // The font size of the last mesh (differs from fontSize with best fit).
  int appliedFontSize() const { return m_appliedFontSize; }
  int lineCount() const { return m_generator.lineCount(); }

  float preferredWidth() const override;
  float preferredHeight() const override;

 protected:
  void OnPopulateMesh(std::vector<UIMeshVertex>& out, float scaleFactor) override;
  bool SettingsChanged() override;

 private:
  struct Settings {
    Font* font = nullptr;
    int fontSize = 0;
    FontStyle style = FontStyle::Normal;
    float lineSpacing = 0;
    bool rich = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode h = HorizontalWrapMode::Wrap;
    VerticalWrapMode v = VerticalWrapMode::Truncate;
    bool bestFit = false;
    int minSize = 0, maxSize = 0;
    float outline = 0;
    Color outlineColor;
    bool operator==(const Settings&) const = default;
  };
  Settings Take() const;
  // Re-parses when the text or a setting changed; true when it did.
  bool Refresh() const;
  float Scale() const;
  TextLayoutSettings Layout(int fontSizeUnits, float scale) const;
  // Puts the outline copies of the glyph vertices out[from..] under them.
  void AddOutline(std::vector<UIMeshVertex>& out, size_t from);
  std::vector<UIMeshVertex> m_glyphs;  // the glyphs while their outline is made (kept for its capacity)

  mutable std::string m_parsedText;
  mutable Settings m_settings;
  mutable std::vector<StyledChar> m_chars;
  mutable uint64_t m_version = 0;
  mutable TextGenerator m_generator;
  mutable TextGenerator m_measure;
  uint64_t m_builtVersion = ~0ull;
  uint32_t m_builtGeneration = 0;
  int m_appliedFontSize = 0;
};

class GameObject;
// A label on `go`: text that spills out of its box rather than wrapping and takes no clicks.
Text* AddLabel(GameObject* go, const char* text, int size, Color color, FontStyle style = FontStyle::Normal,
               TextAnchor alignment = TextAnchor::MiddleCenter);

}  // namespace ovalon
