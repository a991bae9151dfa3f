#include "platform/scene/SceneManager.h"

#include "platform/core/Log.h"

namespace rt {

std::filesystem::path SceneManager::SceneFile(std::string_view name) {
  return AssetFolders::Scenes() / (std::string(name) + ".json");
}

SceneLoadResult SceneManager::LoadScene(std::string_view name) { return LoadSceneFile(SceneFile(name)); }

SceneLoadResult SceneManager::LoadSceneFile(const std::filesystem::path& file) {
  auto reader = std::make_shared<SceneReader>(file, &engine_);
  reader->CheckAll();
  SceneLoadResult result{reader->Errors()};
  if (!result.Ok()) {
    LogError(result.Error());
    return result;
  }
  // Never change the scene under the behaviours being called.
  if (engine_.InPhase()) engine_.AtEndOfFrame([this, reader] { Replace(*reader); });
  else Replace(*reader);
  return result;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  return LoadSceneFileAsync(SceneFile(name));
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneFileAsync(const std::filesystem::path& file) {
  auto operation = std::make_shared<SceneLoadOperation>();
  operation->sceneName_ = file.stem().string();
  pending_.push_back({operation, std::make_shared<SceneReader>(file, &engine_)});
  return operation;
}

void SceneManager::BeginFrame(float) {
  if (pending_.empty()) return;
  Pending& load = pending_.front();
  if (load.replacing) {
    // Checked in the previous frame, which showed it at 0.9: replace at the end of this one.
    if (!load.scheduled) {
      load.scheduled = true;
      engine_.AtEndOfFrame([this] {
        Pending done = std::move(pending_.front());
        pending_.pop_front();
        done.operation->sceneName_ = done.reader->SceneName();
        Replace(*done.reader);
        done.operation->progress_ = 1.0f;
        done.operation->done_ = true;
      });
    }
    return;
  }
  bool checked = load.reader->Step(objectsPerFrame);
  // Building and replacing is the last share of the work.
  load.operation->progress_ = 0.9f * load.reader->Progress();
  if (!checked) return;
  if (!load.reader->Ok()) {
    load.operation->result_.errors = load.reader->Errors();
    load.operation->done_ = true;
    LogError(load.operation->Error());
    pending_.pop_front();
    return;
  }
  // Checked and ready: like a load waiting to be activated, it stands at 0.9 for one whole
  // frame, so a loading screen is seen full before the scene is replaced.
  load.operation->progress_ = 0.9f;
  load.replacing = true;
}

void SceneManager::Replace(SceneReader& reader) {
  engine_.ReplaceActiveScene(reader.SceneName(), reader.File());
  reader.Build(engine_);
  LogEvent("scene", "loaded " + reader.SceneName());
}

}  // namespace rt
