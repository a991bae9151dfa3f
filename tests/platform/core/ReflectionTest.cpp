// The type registry: one description per type, used for fields, operations and messages.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

namespace {

// The values have gaps, so an entry's position and its value can't be mixed up unnoticed: Panic is
// entry 2 but has the value 7.
enum class Mood { Calm = 0, Alert = 3, Panic = 7 };
// The array is static because the returned span only points at it and must stay valid after the
// call.
inline std::span<const rt::EnumEntry> EnumEntries(Mood) {
  static constexpr rt::EnumEntry entries[] = {{"Calm", 0}, {"Alert", 3}, {"Panic", 7}};
  return entries;
}

struct Wave {
  std::vector<rt::Ref<rt::GameObject>> members;
  int size = 0;
  RT_RECORD(Wave) {
    RT_FIELD(members);
    RT_FIELD(size);
  }
};

class Herd : public rt::Behaviour {
  RT_COMPONENT(Herd, rt::Behaviour)
 public:
  Mood mood = Mood::Calm;
  std::vector<Wave> waves;
  rt::Ref<testsupport::Recorder> watcher;
  rt::Vec3 home{0, 0, 0};
  // Not listed in the registration below, so it is no described field; the tests change it through
  // the operation Count.
  int calls = 0;
  void Count(int n) { calls += n; }
};

RT_REGISTER(Herd) {
  // Read back below as executionOrder.
  t.Order(-5);
  RT_FIELD(mood);
  RT_FIELD(waves);
  RT_FIELD(watcher);
  RT_FIELD(home);
  RT_OP(Count);
}

TEST(ReflectionTest, TypesDescribeTheirFieldsAndChainToTheirBase) {
  const rt::TypeInfo* herd = rt::TypeRegistry::Find("Herd");
  ASSERT_NE(herd, nullptr);
  EXPECT_TRUE(herd->IsA(rt::Behaviour::StaticType()));
  EXPECT_EQ(herd->executionOrder, -5);
  EXPECT_TRUE(herd->create);

  struct Case {
    const char* field;
    rt::FieldKind kind;
    const char* typeName;
  };
  // One row for each shape of type name: the bare name for an enum or a plain value, "[]" after
  // the element for an array, and "Ref<...>" around the target for a reference.
  for (const Case& c : {Case{"mood", rt::FieldKind::Enum, "Mood"}, Case{"waves", rt::FieldKind::Array, "Wave[]"},
                        Case{"watcher", rt::FieldKind::ComponentRef, "Ref<Recorder>"},
                        Case{"home", rt::FieldKind::Vec3, "Vec3"}}) {
    const rt::FieldInfo* f = herd->FindField(c.field);
    ASSERT_NE(f, nullptr) << c.field;
    EXPECT_EQ(f->type->kind, c.kind) << c.field;
    EXPECT_EQ(f->type->typeName, c.typeName) << c.field;
  }
  // Descriptions nest: the field waves is an array, its element is the record Wave, and that
  // record's members is again an array, of object references.
  const rt::FieldType& waves = *herd->FindField("waves")->type;
  const rt::RecordInfo& wave = waves.element().record();
  EXPECT_EQ(wave.name, "Wave");
  EXPECT_EQ(wave.FindField("members")->type->element().kind, rt::FieldKind::ObjectRef);
  EXPECT_EQ(waves.enumEntries.size(), 0u);
  // The 2 is a position in the list of entries, not an enum value.
  EXPECT_EQ(herd->FindField("mood")->type->enumEntries[2].name, "Panic");

  const rt::TypeInfo* early = rt::TypeRegistry::Find("EarlyRecorder");
  ASSERT_NE(early, nullptr);
  EXPECT_NE(early->FindField("label"), nullptr) << "inherited fields are found through the base";
  EXPECT_NE(early->FindOp("Ping"), nullptr);
  EXPECT_TRUE(early->callbacks & rt::kHasUpdate);
}

TEST(ReflectionTest, FieldsAreWrittenThroughTheirDescription) {
  rt::Engine engine;
  auto* h = engine.CreateObject("H")->AddComponent<Herd>();
  const rt::TypeInfo* declaring = nullptr;
  // The field may belong to a base type, so the search also hands back the type that declares it,
  // and the address is asked of that type. The same variable is overwritten by the next search, so
  // it has to be used before then.
  const rt::FieldInfo* f = h->Type().FindField("waves", &declaring);
  void* address = declaring->FieldAddress(*h, *f);
  // Resizing comes first, because element 1 exists only once the array holds two. The address of
  // an element must be fetched again after any later resize, since a vector may move its elements.
  f->type->arrayResize(address, 2);
  auto* second = static_cast<Wave*>(f->type->arrayAt(address, 1));
  second->size = 6;
  EXPECT_EQ(h->waves.size(), 2u);
  EXPECT_EQ(h->waves[1].size, 6);

  const rt::FieldInfo* mood = h->Type().FindField("mood", &declaring);
  // Takes the enum's value, not its position: 7 gives Panic.
  mood->type->setEnum(declaring->FieldAddress(*h, *mood), 7);
  EXPECT_EQ(h->mood, Mood::Panic);
}

TEST(ReflectionTest, OperationsAreCalledByNameWithAConvertedArgument) {
  rt::Engine engine;
  auto* h = engine.CreateObject("H")->AddComponent<Herd>();
  const rt::OpInfo* count = h->Type().FindOp("Count");
  ASSERT_NE(count, nullptr);
  count->call(*h, rt::Value{2}, "Count");
  // 3.9 is cut to 3, not rounded to 4, so the calls add up to 2 + 3 = 5.
  count->call(*h, rt::Value{3.9f}, "Count");
  EXPECT_EQ(h->calls, 5) << "a float argument converts to the int parameter";

  rt::LogCapture log;
  // Text has no conversion to int here: the method is not called, the count stays at 5, and the
  // log names the type, object and operation.
  count->call(*h, rt::Value{std::string("many")}, "Count");
  EXPECT_EQ(h->calls, 5);
  EXPECT_TRUE(log.Contains("Herd.Count on H takes int, not string"));
}

// A type whose fields refer to its own kind: its description must not need itself.
struct Step {
  int size = 0;
  // A vector may be declared with an element type that is still incomplete, which is what allows
  // this nesting.
  std::vector<Step> substeps;
  RT_RECORD(Step) {
    RT_FIELD(size);
    RT_FIELD(substeps);
  }
};

class Waypoint : public rt::Behaviour {
  RT_COMPONENT(Waypoint, rt::Behaviour)
 public:
  rt::Ref<Waypoint> next;
  std::vector<Step> plan;
};

RT_REGISTER(Waypoint) {
  RT_FIELD(next);
  RT_FIELD(plan);
}

TEST(ReflectionTest, FieldsMayReferToTheirOwnType) {
  const rt::TypeInfo* waypoint = rt::TypeRegistry::Find("Waypoint");
  ASSERT_NE(waypoint, nullptr);
  const rt::FieldType& next = *waypoint->FindField("next")->type;
  EXPECT_EQ(next.typeName, "Ref<Waypoint>");
  // Compared by address: the reference leads back to the one registered description rather than to
  // an equal second one.
  EXPECT_EQ(&next.refType(), waypoint);
  const rt::FieldType& plan = *waypoint->FindField("plan")->type;
  EXPECT_EQ(plan.typeName, "Step[]");
  // The descriptions form a closed loop: plan, its element Step, and Step's substeps, whose type
  // is the very description of plan. Code that walks descriptions must therefore not assume that
  // it reaches an end.
  EXPECT_EQ(plan.element().record().FindField("substeps")->type, &plan);

  rt::Engine engine;
  auto* a = engine.CreateObject("A")->AddComponent<Waypoint>();
  auto* b = engine.CreateObject("B", &a->transform())->AddComponent<Waypoint>();
  // The two point at each other, parent to child and back, so whichever is copied first refers to
  // one not yet filled in. Both links must still end inside the copy.
  a->next = b;
  b->next = a;
  // Two levels deep, an outer step of size 1 holding one of size 2, so a copy that stopped at the
  // first level would lose the 2.
  a->plan = {Step{1, {Step{2, {}}}}};
  rt::GameObject* copy = engine.Instantiate(a->gameObject());
  auto* copyA = copy->GetComponent<Waypoint>();
  auto* copyB = copy->transform().GetChild(0)->gameObject().GetComponent<Waypoint>();
  EXPECT_EQ(copyA->next.Get(), copyB);
  EXPECT_EQ(copyB->next.Get(), copyA);
  ASSERT_EQ(copyA->plan.size(), 1u);
  EXPECT_EQ(copyA->plan[0].substeps[0].size, 2);
}

}  // namespace
