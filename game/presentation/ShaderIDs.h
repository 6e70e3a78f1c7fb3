#pragma once
// The names and values the game hands to its shader programs. The programs themselves are assets of the
// scene; these names bind every replacement, so code never spells a property name twice.
#include <string_view>

namespace ovalon::ShaderIDs {

// ---- Programs, by the name their materials ask for ----
// Car livery compositing: each layer draws its main texture times its colour over what lies behind.
inline constexpr std::string_view TextureGenerationShader = "Ovalon/CarLayer";
// Fills the underlay mesh with its colour.
inline constexpr std::string_view UnderlayShader = "Ovalon/Underlay";
// Final pass copying the composed image into the car texture.
inline constexpr std::string_view ConservativeRasterizer = "Ovalon/ConservativeRasterizer";
// Race-number digits and their shadows.
inline constexpr std::string_view NumberShader = "Ovalon/RaceNumber";
// The two looks of a car body.
inline constexpr std::string_view NormalCarShader = "Ovalon/Car";
inline constexpr std::string_view MetalCarShader = "Ovalon/MetalCar";
// The full-screen turbo stretch and vignette.
inline constexpr std::string_view TurboStretchShader = "Ovalon/TurboStretch";
// Blur and floodlight-shadow programs reading the global blur radii.
inline constexpr std::string_view BlurShader = "Ovalon/Blur";
inline constexpr std::string_view ShadowShader = "Ovalon/FloodlightShadow";
// The stadium's big screen.
inline constexpr std::string_view JumbotronShader = "Unlit/Texture";
// Sky dome, sun disc and its back face.
inline constexpr std::string_view SkyShader = "Ovalon/Sky";
inline constexpr std::string_view SunShader = "Ovalon/Sun";
// Particles of the pooled effects.
inline constexpr std::string_view ParticleShader = "Sprites/Default";

// ---- Properties ----
inline constexpr std::string_view MainTex = "_MainTex";
inline constexpr std::string_view ColorProperty = "_Color";
// Final pass: one texel of the car texture, 1 / width.
inline constexpr std::string_view Offset = "_Offset";
// Race numbers.
inline constexpr std::string_view Outline = "_Outline";
inline constexpr std::string_view MainColor = "_MainColor";
inline constexpr std::string_view OutlineColor = "_OutlineColor";
inline constexpr std::string_view OutlineThickness = "_OutlineThickness";
inline constexpr std::string_view Skew = "_Skew";
// Metal car look.
inline constexpr std::string_view Blend = "_Blend";
inline constexpr std::string_view Cube = "_Cube";
// Turbo effect (the two intensities are globals).
inline constexpr std::string_view TurboStretchIntensity = "_TurboStretchIntensity";
inline constexpr std::string_view TurboVignetteIntensity = "_TurboVignetteIntensity";
inline constexpr std::string_view EffectTex = "_EffectTex";
// Blur radii (globals).
inline constexpr std::string_view ShadowBlur = "_ShadowBlur";
inline constexpr std::string_view BlurHalf = "_BlurHalf";
inline constexpr std::string_view BlurFull = "_BlurFull";
inline constexpr std::string_view BlurDiagonal = "_BlurDiagonal";
inline constexpr std::string_view BlurDiagonalHalf = "_BlurDiagonalHalf";
// Sky and night.
inline constexpr std::string_view TopColor = "_TopColor";
inline constexpr std::string_view HorizonColor = "_HorizonColor";
inline constexpr std::string_view NightBlend = "_NightBlend";

// ---- Values ----
// The car texture's size when the game shuts down: the final pass's offset is one texel of it.
inline constexpr int ShutdownCarTextureWidth = 1024;
inline constexpr float ShutdownOffset = 1.0f / static_cast<float>(ShutdownCarTextureWidth);
// One texel of a car texture of the given width.
inline constexpr float OffsetForWidth(int textureWidth) { return 1.0f / static_cast<float>(textureWidth); }
// Race numbers: digits draw after their shadows.
inline constexpr int NumberDigitQueue = 3000;
inline constexpr int NumberShadowQueue = 2999;
// A negative outline thickness draws no outline.
inline constexpr float NoOutline = -1.0f;
// Metal blend: the normal look and the full metal look.
inline constexpr float BlendNormal = 0.0f;
inline constexpr float BlendMetal = 1.0f;

}  // namespace ovalon::ShaderIDs
