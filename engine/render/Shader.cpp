/*
 * Keeps three tables for the life of the program: shaders by name, property names with their ids,
 * and the global property block. Each sits in a function-local static, so it is built on first use
 * and static initialisers elsewhere can reach it in any order. Find registers the built-in shaders
 * before its first lookup, while Register and Declare write to the table through Entry. Globals
 * set or read by name go through PropertyToID first.
 */
#include "engine/render/Shader.h"

#include <map>
#include <unordered_map>
#include <vector>

#include "engine/render/BuiltinShaders.h"

namespace ovalon {

namespace {

struct Registry {
  // The unique_ptr keeps each Shader at a fixed address, so pointers from Find stay good as
  // shaders are added or registered again. The transparent std::less<> lets a string_view be
  // looked up without building a string.
  std::map<std::string, std::unique_ptr<Shader>, std::less<>> shaders;
  bool builtinsDone = false;
};
Registry& Shaders() {
  static Registry r;
  return r;
}

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct PropertyIds {
  std::unordered_map<std::string, int, StringHash, std::equal_to<>> ids;
  std::vector<std::string> names;
};
PropertyIds& Ids() {
  static PropertyIds p;
  return p;
}

PropertyBlock& Globals() {
  static PropertyBlock g;
  return g;
}

void EnsureBuiltins() {
  Registry& r = Shaders();
  if (r.builtinsDone) return;
  // Set before the call, so that a Find made during registration returns here instead of
  // registering again.
  r.builtinsDone = true;
  RegisterBuiltinShaders();
}

}  // namespace

const Shader* Shader::Find(std::string_view name) {
  EnsureBuiltins();
  auto& s = Shaders().shaders;
  auto it = s.find(name);
  return it == s.end() ? nullptr : it->second.get();
}

int Shader::PropertyToID(std::string_view name) {
  PropertyIds& p = Ids();
  auto it = p.ids.find(name);
  if (it != p.ids.end()) return it->second;
  // The id is the name's index in names: the first name gets 0, the next 1. Names are never
  // removed, which keeps ids stable and PropertyName a plain index.
  int id = static_cast<int>(p.names.size());
  p.names.emplace_back(name);
  p.ids.emplace(std::string(name), id);
  return id;
}

const std::string& Shader::PropertyName(int id) {
  static const std::string none;
  const PropertyIds& p = Ids();
  return id >= 0 && id < static_cast<int>(p.names.size()) ? p.names[id] : none;
}

void Shader::SetGlobalFloat(int id, float v) { Globals().SetFloat(id, v); }
void Shader::SetGlobalColor(int id, Color c) { Globals().SetColor(id, c); }
void Shader::SetGlobalVector(int id, Vector4 v) { Globals().SetVector(id, v); }
void Shader::SetGlobalTexture(int id, std::shared_ptr<Texture> t) { Globals().SetTexture(id, std::move(t)); }

float Shader::GetGlobalFloat(std::string_view name) {
  // Asking for an unknown name also gives it an id.
  const float* f = Globals().FindFloat(PropertyToID(name));
  return f ? *f : 0.0f;
}
Color Shader::GetGlobalColor(std::string_view name) {
  const Color* c = Globals().FindColor(PropertyToID(name));
  return c ? *c : Color::clear();
}
Vector4 Shader::GetGlobalVector(std::string_view name) {
  const Vector4* v = Globals().FindVector(PropertyToID(name));
  return v ? *v : Vector4{};
}
std::shared_ptr<Texture> Shader::GetGlobalTexture(std::string_view name) {
  const auto* t = Globals().FindTexture(PropertyToID(name));
  return t ? *t : nullptr;
}
const PropertyBlock& Shader::globals() { return Globals(); }
void Shader::ClearGlobals() { Globals() = PropertyBlock(); }

namespace {
Shader& Entry(std::string_view name) {
  auto& s = Shaders().shaders;
  auto it = s.find(name);
  if (it == s.end()) it = s.emplace(std::string(name), std::make_unique<Shader>()).first;
  return *it->second;
}
}  // namespace

const Shader& ShaderLibrary::Register(std::string_view name, CpuProgram program) {
  Shader& sh = Entry(name);
  sh.m_name = std::string(name);
  sh.m_queue = program.renderQueue;
  // Frees the previous program, so a pointer from cpuProgram() must not be kept across a second
  // Register of the same name.
  sh.m_cpu = std::make_unique<CpuProgram>(std::move(program));
  return sh;
}

const Shader& ShaderLibrary::Declare(std::string_view name, int renderQueue) {
  Shader& sh = Entry(name);
  sh.m_name = std::string(name);
  sh.m_queue = renderQueue;
  return sh;
}

}  // namespace ovalon
