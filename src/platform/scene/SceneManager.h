#pragma once
// The scene manager: loads scenes by name from AssetFolders::Scenes() (NAME.json) and
// replaces the active scene with them.
//
// A load reads and checks the whole file first; a refused file leaves the current scene as
// it was, logs its one error line and creates nothing. An accepted scene replaces the
// active one (Engine::ReplaceActiveScene) and its objects are created in one creation batch,
// so every object exists and is awoken before any starts. Objects kept with
// Engine::DontDestroyOnLoad stay; so do process-wide values (static members). Each
// replacement is logged as a "scene" entry, "loaded NAME".
//
// LoadScene is synchronous (tools, tests, the front end); called during a frame's phases it
// checks at once and replaces the scene at the end of the frame. LoadSceneAsync spreads the
// work over frames while the current scene keeps running: the file is read in one frame,
// parsed in the next, its structure checked in the next, then the values of a share of its
// objects per frame. Once checked the load stands at progress 0.9 for one whole frame (so a
// loading screen is seen full), and the scene is replaced at the end of the next frame.
// Asynchronous loads run one after another in the order they were asked for.
// Main thread only.

#include "platform/core/Engine.h"
#include "platform/core/Sequence.h"
#include "platform/scene/SceneFile.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// The outcome of a synchronous load.
struct SceneLoadResult {
  std::vector<SceneError> errors;  // empty when the scene was accepted
  bool Ok() const { return errors.empty(); }
  explicit operator bool() const { return Ok(); }
  // The first error line (the one a refusal is reported with), or "".
  std::string Error() const { return errors.empty() ? std::string() : errors.front().Line(); }
};

// An asynchronous scene load: progress 0..1 over several frames; done once the new scene has
// replaced the old one, or once the file has been refused (then Failed() and Error()).
class SceneLoadOperation : public AsyncOperation {
 public:
  bool IsDone() const override { return done_; }
  float Progress() const override { return progress_; }
  bool Failed() const { return !result_.Ok(); }
  const SceneLoadResult& Result() const { return result_; }
  std::string Error() const { return result_.Error(); }
  const std::string& SceneName() const { return sceneName_; }

 private:
  friend class SceneManager;
  std::string sceneName_;
  float progress_ = 0;
  bool done_ = false;
  SceneLoadResult result_;
};

class SceneManager : public System {
 public:
  explicit SceneManager(Engine& engine) : engine_(engine) {}
  // The scene manager of the current engine.
  static SceneManager& Current() { return Engine::Current().Get<SceneManager>(); }

  // The file a scene name stands for: AssetFolders::Scenes()/NAME.json.
  static std::filesystem::path SceneFile(std::string_view name);

  SceneLoadResult LoadScene(std::string_view name);
  SceneLoadResult LoadSceneFile(const std::filesystem::path& file);
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
  std::shared_ptr<SceneLoadOperation> LoadSceneFileAsync(const std::filesystem::path& file);

  const std::string& ActiveSceneName() const { return engine_.ActiveScene().name; }
  bool Loading() const { return !pending_.empty(); }

  // Objects whose values are checked per frame by asynchronous loads.
  size_t objectsPerFrame = 32;

  void BeginFrame(float unscaledDeltaTime) override;

 private:
  struct Pending {
    std::shared_ptr<SceneLoadOperation> operation;
    std::shared_ptr<SceneReader> reader;
    bool replacing = false;  // checked; replaced at the end of the next frame
    bool scheduled = false;  // that replacement is queued
  };
  void Replace(SceneReader& reader);

  Engine& engine_;
  std::deque<Pending> pending_;
};

}  // namespace rt
