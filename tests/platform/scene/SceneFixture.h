#pragma once
// One engine with its scene manager, the scene and template folders pointing at the test
// data, and the shared journal and survivor state cleared.

#include "SceneTestTypes.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace scenetest {

inline const std::filesystem::path kTestDir = WR_SCENE_TEST_DIR;
inline const std::filesystem::path kData = kTestDir / "data";

class SceneFixture : public testing::Test {
 protected:
  void SetUp() override {
    rt::AssetFolders::SetScenes(kData);
    rt::AssetFolders::SetTemplates(kData / "templates");
    testsupport::Journal().clear();
    Survivor::instance = nullptr;
    Survivor::awakes = 0;
  }
  void TearDown() override { rt::AssetFolders::Reset(); }

  template <class T>
  T* Get(std::string_view path) {
    rt::GameObject* o = engine.Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }

  rt::Engine engine;
  rt::SceneManager& scenes = engine.Get<rt::SceneManager>();
};

}  // namespace scenetest
