/*
 * Finds the asset folders, and checks and builds scene files. SceneReader is a small state
 * machine: Step runs one stage per call, passing text to a parsed document and then to a list of
 * nodes, and problems gather in the shared LoadContext. Build runs once, and only after the checks
 * end without errors. ValidateFile drives the same reader for a scene, but runs the stages itself
 * for a template, which needs its own context.
 */
#include "platform/scene/SceneFile.h"

#include "platform/core/Log.h"
#include "platform/scene/internal/ScenePlan.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#ifndef WR_ASSETS_DIR
#define WR_ASSETS_DIR "assets"
#endif

namespace rt {

namespace {
// An empty optional means no override, so the folder is worked out afresh at each request; Reset
// gets back to that by assigning an empty struct.
struct FolderSettings {
  std::optional<std::filesystem::path> root, scenes, templates;
};
FolderSettings& Folders() {
  static FolderSettings folders;
  return folders;
}
}  // namespace

std::filesystem::path AssetFolders::Root() {
  if (Folders().root) return *Folders().root;
  // A variable that is set but empty counts as unset, and the compiled-in folder is used.
  if (const char* env = std::getenv("WR_ASSETS_DIR"); env && *env) return env;
  return WR_ASSETS_DIR;
}
// Root is asked for at call time, so a later SetRoot moves this folder too, unless SetScenes has
// fixed it.
std::filesystem::path AssetFolders::Scenes() { return Folders().scenes ? *Folders().scenes : Root() / "scenes"; }
std::filesystem::path AssetFolders::Templates() {
  return Folders().templates ? *Folders().templates : Root() / "templates";
}
void AssetFolders::SetRoot(std::filesystem::path folder) { Folders().root = std::move(folder); }
void AssetFolders::SetScenes(std::filesystem::path folder) { Folders().scenes = std::move(folder); }
void AssetFolders::SetTemplates(std::filesystem::path folder) { Folders().templates = std::move(folder); }
void AssetFolders::Reset() { Folders() = {}; }

SceneReader::SceneReader(std::filesystem::path file, Engine* engine)
    : ctx_(std::make_unique<scene::LoadContext>()), plan_(std::make_unique<scene::FilePlan>()), path_(std::move(file)) {
  ctx_->engine = engine;
  plan_->file = path_.string();
  plan_->sceneName = path_.stem().string();
}

SceneReader::SceneReader(std::string text, std::string file, Engine* engine)
    : ctx_(std::make_unique<scene::LoadContext>()), plan_(std::make_unique<scene::FilePlan>()), text_(std::move(text)) {
  ctx_->engine = engine;
  plan_->file = file;
  plan_->sceneName = std::filesystem::path(file).stem().string();
  // The text is already here, so the Read stage, which would open the empty path_, is skipped.
  stage_ = Stage::Parse;
}

// Defined here because the header only forward-declares LoadContext and FilePlan, and unique_ptr
// needs the complete types to delete them.
SceneReader::~SceneReader() = default;

bool SceneReader::Step(size_t objectBudget) {
  switch (stage_) {
    case Stage::Read: {
      std::string why;
      if (scene::ReadFileText(path_, text_, why)) {
        stage_ = Stage::Parse;
      } else {
        ctx_->errors.push_back(SceneError{plan_->file, {}, "expected a scene file, found " + why, 0, 0});
        stage_ = Stage::Done;
      }
      break;
    }
    case Stage::Parse:
      plan_->document = scene::ParseDocument(*ctx_, plan_->file, text_);
      // The parsed document takes over from here. Clearing alone would keep the capacity, so
      // shrink_to_fit asks for the memory back.
      text_.clear();
      text_.shrink_to_fit();
      stage_ = plan_->document ? Stage::Structure : Stage::Done;
      break;
    case Stage::Structure:
      scene::CheckStructure(*ctx_, *plan_);
      nextNode_ = 0;
      stage_ = plan_->nodes.empty() ? Stage::Done : Stage::Values;
      break;
    case Stage::Values: {
      // A budget of 0 is raised to 1 so that each call moves forward. With 70 nodes and a budget
      // of 32, successive calls end at 32, 64 and 70.
      size_t end = std::min(plan_->nodes.size(), nextNode_ + std::max<size_t>(objectBudget, 1));
      scene::CheckValues(*ctx_, *plan_, nextNode_, end);
      nextNode_ = end;
      if (nextNode_ == plan_->nodes.size()) stage_ = Stage::Done;
      break;
    }
    // Returning here keeps a repeated call from ordering the errors again; that happens once, in
    // the call that reaches Done.
    case Stage::Done: return true;
  }
  if (stage_ == Stage::Done) scene::OrderErrors(*ctx_, *plan_);
  return stage_ == Stage::Done;
}

void SceneReader::CheckAll() {
  while (!Step()) {
  }
}

bool SceneReader::Checked() const { return stage_ == Stage::Done; }

float SceneReader::Progress() const {
  switch (stage_) {
    case Stage::Read: return 0.0f;
    case Stage::Parse: return 0.1f;
    case Stage::Structure: return 0.25f;
    case Stage::Values:
      // The value checks fill the span from 0.4 to 1: with 32 of 128 nodes checked this gives 0.4
      // + 0.6 * 0.25 = 0.55.
      return 0.4f + 0.6f * static_cast<float>(nextNode_) / static_cast<float>(std::max<size_t>(plan_->nodes.size(), 1));
    case Stage::Done: return 1.0f;
  }
  return 0.0f;
}

const std::vector<SceneError>& SceneReader::Errors() const { return ctx_->errors; }
std::string SceneReader::SceneName() const { return plan_->sceneName; }
const std::string& SceneReader::File() const { return plan_->file; }

void SceneReader::Build(Engine& engine) {
  if (!Ok() || built_) {
    LogError("scene " + plan_->file + " cannot be built: " + (built_ ? "it was built already" : "it is not checked and accepted"));
    return;
  }
  // Set before any object is created, so a second call is refused whatever the outcome of this
  // one.
  built_ = true;
  // The reader may have been made without an engine, or with another one; building uses the one
  // given here.
  ctx_->engine = &engine;
  const size_t errorsBefore = ctx_->errors.size();
  engine.BeginCreation();
  scene::BuildFile(*ctx_, *plan_, engine);
  // A setting the plan does not hold leaves the engine's current value alone.
  if (plan_->fixedDeltaTime) engine.SetFixedDeltaTime(*plan_->fixedDeltaTime);
  if (plan_->timeScale) engine.SetTimeScale(*plan_->timeScale);
  engine.EndCreation();
  // A checked file builds without errors; anything here is a fault of the loader itself.
  for (size_t i = errorsBefore; i < ctx_->errors.size(); ++i) LogError("while building: " + ctx_->errors[i].Line());
}

std::vector<SceneError> ValidateFile(const std::filesystem::path& file) {
  // A file somewhere below a folder named "templates" is a template; that folder holds the
  // templates it places.
  std::optional<std::filesystem::path> templates;
  // Walks upwards from the file's folder, so the nearest "templates" folder wins. The root folder
  // is its own parent, which is why the loop also stops when p no longer changes.
  for (auto p = file.parent_path(); !p.empty(); p = p.parent_path()) {
    if (p.filename() == "templates") {
      templates = p;
      break;
    }
    if (p == p.parent_path()) break;
  }
  if (!templates) {
    SceneReader reader(file);
    reader.CheckAll();
    return reader.Errors();
  }
  scene::LoadContext ctx;
  ctx.templatesFolder = *templates;
  scene::FilePlan plan;
  plan.file = file.string();
  plan.isTemplate = true;
  std::string text, why;
  if (!scene::ReadFileText(file, text, why)) {
    ctx.errors.push_back(SceneError{plan.file, {}, "expected a template file, found " + why, 0, 0});
    return ctx.errors;
  }
  // Templates it places are checked by name; the file itself is entered under its own name
  // so that a placement of itself is seen as the cycle it is.
  std::error_code ec;
  // The name is the path below the templates folder without its extension, with forward slashes on
  // every platform: templates/ui/Bomb.json becomes "ui/Bomb".
  std::string name = std::filesystem::relative(file, *templates, ec).replace_extension().generic_string();
  auto self = std::make_shared<scene::TemplateEntry>();
  self->name = name;
  self->file = plan.file;
  self->checking = true;
  ctx.templates.emplace(name, self);
  ctx.placing.push_back(name);
  plan.document = scene::ParseDocument(ctx, plan.file, text);
  if (plan.document) {
    scene::CheckStructure(ctx, plan);
    // All nodes are checked in one range, as nothing here is spread over frames.
    scene::CheckValues(ctx, plan, 0, plan.nodes.size());
  }
  scene::OrderErrors(ctx, plan);
  return ctx.errors;
}

std::vector<SceneError> ValidateSceneText(std::string text, std::string file) {
  SceneReader reader(std::move(text), std::move(file));
  reader.CheckAll();
  return reader.Errors();
}

}  // namespace rt
