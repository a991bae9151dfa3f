#include "ReaderTargets.h"

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/app/Settings.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/datafile/Quote.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Template.h"
#include "platform/setup/StandardSystems.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fuzz {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 0.02f;  // s

// A component with a field of every kind a scene file can set, beside the game's own.
enum class Pick { A, B, C };
std::span<const rt::EnumEntry> EnumEntries(Pick) {
  static constexpr rt::EnumEntry entries[] = {{"A", 0}, {"B", 1}, {"C", 2}};
  return entries;
}

struct Leaf {
  int n = 0;
  rt::Ref<rt::Transform> at;
  RT_RECORD(Leaf) {
    RT_FIELD(n);
    RT_FIELD(at);
  }
};

struct Entry {
  std::string title;
  std::vector<rt::Ref<rt::GameObject>> objects;
  std::vector<Leaf> leaves;
  RT_RECORD(Entry) {
    RT_FIELD(title);
    RT_FIELD(objects);
    RT_FIELD(leaves);
  }
};

class Everything : public rt::Behaviour {
  RT_COMPONENT(Everything, rt::Behaviour)
 public:
  bool b = false;
  int i = 0;
  float f = 0;
  std::string s;
  rt::Vec2 v2{};
  rt::Vec3 v3{};
  rt::Vec4 v4{};
  rt::Quat q{1, 0, 0, 0};
  rt::Color c;
  Pick pick = Pick::A;
  rt::Ref<rt::GameObject> object;
  rt::Ref<rt::Behaviour> behaviour;
  rt::Ref<Everything> same;
  std::vector<Entry> entries;
  rt::Asset<rt::Template> prefab;
};

RT_REGISTER(Everything) {
  RT_FIELD(b);
  RT_FIELD(i);
  RT_FIELD(f);
  RT_FIELD(s);
  RT_FIELD(v2);
  RT_FIELD(v3);
  RT_FIELD(v4);
  RT_FIELD(q);
  RT_FIELD(c);
  RT_FIELD(pick);
  RT_FIELD(object);
  RT_FIELD(behaviour);
  RT_FIELD(same);
  RT_FIELD(entries);
  RT_FIELD(prefab);
}

// The templates scenes may place: the bundled ones and the fuzz ones, side by side in a folder
// of this process's own, where the template target also writes its input.
fs::path& TemplatesFolder() {
  static fs::path folder;
  return folder;
}

// "" when `line` is one clean line: no control characters, no line breaks, well-formed UTF-8.
std::string LineProblem(std::string_view what, const std::string& line) {
  if (rt::OneLine(line) == line) return {};
  return std::string(what) + " is not one clean line: " + rt::OneLine(line);
}

std::string ErrorsProblem(const std::vector<rt::SceneError>& errors) {
  for (const auto& e : errors) {
    if (std::string p = LineProblem("an error", e.Line()); !p.empty()) return p;
  }
  return {};
}

// Every log entry of a run must be one clean line too.
class CleanLog {
 public:
  std::string Problem() const {
    for (const auto& e : log_.Entries()) {
      if (std::string p = LineProblem("a log line", e.text); !p.empty()) return p;
    }
    return {};
  }

 private:
  rt::LogCapture log_;
};

// The scene and template targets check the readers' errors; what the game's own components
// log about the objects they were given is theirs to say.
std::string Scene(std::string_view input) {
  rt::Engine engine;
  rt::InstallStandardSystems(engine);
  rt::SceneReader reader(std::string(input), "fuzz.json", &engine);
  reader.CheckAll();
  if (std::string p = ErrorsProblem(reader.Errors()); !p.empty()) return p;
  if (reader.Ok()) {
    reader.Build(engine);
    engine.RunFrames(2, kFrame);
  }
  return {};
}

std::string TemplateFile(std::string_view input) {
  const fs::path file = TemplatesFolder() / "Fuzz.json";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << input;
  std::vector<rt::SceneError> errors = rt::ValidateFile(file);
  if (std::string p = ErrorsProblem(errors); !p.empty()) return p;
  if (errors.empty()) {
    rt::Engine engine;
    rt::InstallStandardSystems(engine);
    std::string why;
    rt::Asset<rt::Template> made = rt::LoadTemplate("Fuzz", &why);
    if (!made) return "a template that passed its check was refused: " + rt::OneLine(why);
    rt::Instantiate(made, {0, 0, 0}, rt::Identity());
    engine.RunFrames(2, kFrame);
  }
  return {};
}

std::string Input(std::string_view input) {
  rt::InputScript script;
  try {
    script = rt::InputScript::Parse(input, "fuzz.json");
  } catch (const rt::InputScriptError& e) {
    return LineProblem("an error", e.what());
  }
  CleanLog log;
  rt::Engine engine;
  engine.Get<rt::InputSystem>().Play(script);
  engine.RunFrames(3, kFrame);
  return log.Problem();
}

std::string Animator(std::string_view input) {
  std::shared_ptr<const rt::AnimatorController> controller;
  try {
    controller = rt::AnimatorController::Parse(input, "fuzz.json");
  } catch (const rt::AnimatorControllerError& e) {
    return LineProblem("an error", e.what());
  }
  CleanLog log;
  rt::Engine engine;
  rt::Animator* animator = engine.CreateObject("Animal")->AddComponent<rt::Animator>();
  animator->controller = {"fuzz", controller};
  engine.RunFrames(2, kFrame);
  // Every parameter set once away from its default, so that transitions get their turn.
  for (const rt::AnimatorParameter& p : controller->parameters) {
    switch (p.type) {
      case rt::AnimatorParameterType::Bool: animator->SetBool(p.name, !p.defaultBool); break;
      case rt::AnimatorParameterType::Int: animator->SetInteger(p.name, p.defaultInt + 1); break;
      case rt::AnimatorParameterType::Float: animator->SetFloat(p.name, p.defaultFloat + 1); break;
      case rt::AnimatorParameterType::Trigger: animator->SetTrigger(p.name); break;
    }
  }
  engine.RunFrames(3, kFrame);
  return log.Problem();
}

// Each line is one "--set" assignment; then every key is read as every type.
std::string SettingsLines(std::string_view input) {
  CleanLog log;
  rt::Settings settings;
  for (size_t start = 0; start <= input.size();) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    if (auto problem = settings.Assign(input.substr(start, end - start))) {
      if (std::string p = LineProblem("an error", *problem); !p.empty()) return p;
    }
    start = end + 1;
  }
  for (const auto& [key, value] : settings.All()) {
    (void)settings.GetBool(key, false);
    (void)settings.GetInt(key, 0);
    (void)settings.GetFloat(key, 0);
  }
  return log.Problem();
}

// Anything a reader lets escape besides its own error is a fault.
template <std::string (*Target)(std::string_view)>
std::string Guarded(std::string_view input) {
  try {
    return Target(input);
  } catch (const std::exception& e) {
    return std::string("an exception escaped: ") + rt::OneLine(e.what());
  } catch (...) {
    return "an exception escaped";
  }
}

constexpr ReaderTarget kTargets[] = {
    {"scene", &Guarded<Scene>},         {"template", &Guarded<TemplateFile>},    {"input", &Guarded<Input>},
    {"animator", &Guarded<Animator>},   {"settings", &Guarded<SettingsLines>},
};

}  // namespace

std::span<const ReaderTarget> ReaderTargets() { return kTargets; }

const ReaderTarget* FindReaderTarget(std::string_view name) {
  for (const ReaderTarget& t : kTargets) {
    if (name == t.name) return &t;
  }
  return nullptr;
}

void PrepareReaders() {
  if (!TemplatesFolder().empty()) return;
  rt::SetLogEcho(rt::LogEcho::None);
  rt::AssetFolders::SetRoot(WR_ASSETS_DIR);
  TemplatesFolder() = fs::temp_directory_path() / ("wr-fuzz-templates-" + std::to_string(::getpid()));
  fs::create_directories(TemplatesFolder());
  for (const fs::path& from : {fs::path(WR_ASSETS_DIR) / "templates", fs::path(WR_FUZZ_DIR) / "templates"}) {
    for (const auto& entry : fs::directory_iterator(from)) {
      fs::copy_file(entry.path(), TemplatesFolder() / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
  }
  rt::AssetFolders::SetTemplates(TemplatesFolder());
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(TemplatesFolder(), ec);
  });
}

}  // namespace fuzz
