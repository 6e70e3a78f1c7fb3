#pragma once
// Loads scenes by name from registered builder functions, keeps the active scene, and loads in the
// background with activation held back (progress stops at 0.9 until allowSceneActivation is set).
// Loads requested during a frame take effect at the end of that frame; outside a frame at once.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ovalon {

class Scene;

enum class LoadSceneMode { Single, Additive };
using SceneBuilder = std::function<void(Scene&)>;

class AsyncOperation {
 public:
  // Set to false right after LoadSceneAsync to hold the activation back.
  bool allowSceneActivation = true;
  // 0 .. 0.9 while loading, 0.9 while held back, 1 when done.
  float progress() const { return m_progress; }
  bool isDone() const { return m_done; }
  // Called once when the load is done (after the scene is built and activated).
  std::function<void(AsyncOperation&)> completed;
  Scene* scene() const { return m_scene; }

 private:
  friend class SceneManager;
  float m_progress = 0;
  bool m_done = false;
  Scene* m_scene = nullptr;
  std::string m_name;
  LoadSceneMode m_mode = LoadSceneMode::Single;
  int m_framesLoading = 0;
};

class SceneManager {
 public:
  static void RegisterScene(std::string name, SceneBuilder builder);
  static bool IsRegistered(std::string_view name);

  // An empty scene, loaded at once (additively). It becomes the active scene if there is none.
  static Scene* CreateScene(std::string name);
  // Single: every loaded scene (except the DontDestroyOnLoad scene) is unloaded first. The new scene is
  // built, its objects activated, and (Single) made the active scene. Unknown names are logged and ignored.
  static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  // Destroys the scene's objects (OnDisable, OnDestroy) and frees it; deferred inside a frame.
  static void UnloadScene(Scene* scene);

  // The scene new objects go into; an "Untitled" scene is created on demand when none is loaded.
  static Scene* GetActiveScene();
  // The active scene, or null when there is none (never creates one).
  static Scene* activeScene();
  static bool SetActiveScene(Scene* scene);
  static int sceneCount();
  static Scene* GetSceneAt(int index);
  static Scene* GetSceneByName(std::string_view name);
  // Where Instantiate puts an object without a parent: the scene whose builder is running, else the active one.
  static Scene* sceneForNewObjects();
  // The scene that single-mode loads keep (created on first use).
  static Scene* dontDestroyOnLoadScene();

  // Called with each scene after it has been loaded and activated.
  static int AddSceneLoadedListener(std::function<void(Scene&)> listener);
  static void RemoveSceneLoadedListener(int id);

  // Engine: end-of-frame processing of pending loads, unloads and background loads.
  static void ProcessPending();
  // Engine::Reset: unloads everything, forgets pending operations (registrations are kept).
  static void UnloadAll();

 private:
  static Scene* DoLoad(const std::string& name, LoadSceneMode mode);
  static void DoUnload(Scene* scene);
};

}  // namespace ovalon
