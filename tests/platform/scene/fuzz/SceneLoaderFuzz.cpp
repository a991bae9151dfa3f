// libFuzzer target for scene files: any input is checked; an accepted one is built into an
// engine and run for a frame. The loader must never crash, hang or leak, whatever it reads.
// Built only with clang (see run-fuzz.sh).

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Template.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::SetLogEcho(rt::LogEcho::None);
  rt::AssetFolders::SetTemplates(WR_FUZZ_TEMPLATES);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  rt::Engine engine;
  rt::SceneReader reader(std::move(text), "fuzz.json", &engine);
  reader.CheckAll();
  for (const auto& e : reader.Errors()) {
    if (e.Line().find('\n') != std::string::npos) __builtin_trap();  // every error is one line
  }
  if (reader.Ok()) {
    reader.Build(engine);
    engine.Frame(0.02f);
  }
  return 0;
}
