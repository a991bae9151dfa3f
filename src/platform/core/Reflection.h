#pragma once
// The type registry: the one description of every component type.
//
// Each component class describes itself once, in its .cpp file, inside RT_REGISTER: its
// type name, its base, its execution order, its fields (read by scene files and copied by
// Instantiate), its operations callable by name (delayed calls, button bindings, animation
// events) and the named messages it receives. Scene loading, delayed calls, messages and
// button wiring all look names up here; there is no second list of names anywhere.
//
//   class Door : public rt::Behaviour {
//     RT_COMPONENT(Door, rt::Behaviour)
//    public:
//     float angle = 40;              // opening angle (degrees)
//     void Toggle();
//   };
//   RT_REGISTER(Door) {
//     RT_FIELD(angle);
//     RT_OP(Toggle);
//   }
//
// Descriptions are built lazily on first use and are immutable afterwards.

#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "platform/core/Value.h"
#include "platform/math/Math.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rt {

class Component;
class GameObject;
class TypeInfo;
struct RecordInfo;

enum class FieldKind : uint8_t {
  Bool, Int, Float, String, Vec2, Vec3, Vec4, Quat, Color, Enum,
  ObjectRef,     // Ref<GameObject>
  ComponentRef,  // Ref<T> for a component type T (Transform included)
  Array,         // std::vector<E>
  Record,        // a plain struct with a static Describe(RecordBuilder<T>&)
  Asset,         // Asset<T>: shared, immutable data loaded by name (templates, clips, sprites...)
};

struct EnumEntry {
  std::string_view name;
  int64_t value;
};

// How to read, write and copy one field's value, whatever its owner.
struct FieldType {
  FieldKind kind{};
  std::string_view typeName;  // for messages: "int", "Vec3", "Ref<Image>", "LevelDetails[]"
  void (*copy)(void* dst, const void* src) = nullptr;
  // Enum
  std::span<const EnumEntry> enumEntries;
  void (*setEnum)(void* field, int64_t value) = nullptr;
  int64_t (*getEnum)(const void* field) = nullptr;
  // ObjectRef / ComponentRef
  const TypeInfo& (*refType)() = nullptr;  // ComponentRef: the referenced component type
  void (*setRef)(void* field, Object* target) = nullptr;
  Object* (*getRef)(const void* field) = nullptr;
  // Array
  const FieldType& (*element)() = nullptr;
  size_t (*arraySize)(const void* field) = nullptr;
  void (*arrayResize)(void* field, size_t size) = nullptr;
  void* (*arrayAt)(void* field, size_t index) = nullptr;
  // Record
  const RecordInfo& (*record)() = nullptr;
  // Asset
  std::string_view assetKind;
  void (*setAsset)(void* field, std::string name, std::shared_ptr<const void> data) = nullptr;
  const std::string& (*assetName)(const void* field) = nullptr;
};

struct FieldInfo {
  std::string name;
  const FieldType* type = nullptr;
  void* (*address)(void* owner) = nullptr;  // owner: the declaring class, as void*
};

// A plain record nested in components (a level record, a parameter set).
struct RecordInfo {
  std::string_view name;
  std::vector<FieldInfo> fields;
  const FieldInfo* FindField(std::string_view fieldName) const;
};

// Data shared between objects and loaded by name: an object template, an audio clip, a
// sprite, an animator controller. T declares `static constexpr std::string_view kAssetKind`.
template <class T>
struct Asset {
  std::string name;
  std::shared_ptr<const T> data;
  const T* get() const { return data.get(); }
  const T* operator->() const { return data.get(); }
  explicit operator bool() const { return data != nullptr; }
};

template <class T>
const FieldType& FieldTypeOf();

namespace detail {
template <class T>
void CopyValue(void* dst, const void* src) {
  *static_cast<T*>(dst) = *static_cast<const T*>(src);
}
template <class T>
FieldType Plain(FieldKind kind, std::string_view name) {
  FieldType t;
  t.kind = kind;
  t.typeName = name;
  t.copy = &CopyValue<T>;
  return t;
}
template <class T>
concept Record = requires { T::kIsRecord; };
template <class T>
concept Enumeration = std::is_enum_v<T> && requires(T e) { EnumEntries(e); };
template <class T>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type { using Element = E; };
template <class T>
struct IsRef : std::false_type {};
template <class E>
struct IsRef<Ref<E>> : std::true_type { using Target = E; };
template <class T>
struct IsAsset : std::false_type {};
template <class E>
struct IsAsset<Asset<E>> : std::true_type { using Target = E; };
template <class T>
const RecordInfo& RecordOf();
template <class T>
std::string TypeNameOf();
}  // namespace detail

// Operations: a member function with no argument or one argument of a Value kind, whose
// result is ignored, except a Sequence result, which is started as a sequence of that name.
struct OpInfo {
  std::string name;
  void (*call)(Component& self, const Value& arg, std::string_view name) = nullptr;
  const TypeInfo* owner = nullptr;
  const char* paramKind = "none";  // what the operation takes, for error messages
};

// Which per-frame callbacks a Behaviour type overrides (so the engine skips the others).
enum CallbackBits : uint32_t {
  kHasFixedUpdate = 1u << 0,
  kHasUpdate = 1u << 1,
  kHasLateUpdate = 1u << 2,
};

class TypeInfo {
 public:
  std::string_view name;
  const TypeInfo* base = nullptr;
  int executionOrder = 0;       // lower runs first within every phase
  uint32_t callbacks = 0;       // CallbackBits
  bool isBehaviour = false;
  std::unique_ptr<Component> (*create)() = nullptr;  // null for abstract types
  void* (*fromComponent)(Component*) = nullptr;       // the component as this type, as void*
  std::vector<FieldInfo> fields;                      // own fields, declared order
  std::map<std::string, OpInfo, std::less<>> ops;     // own operations
  std::map<std::string, OpInfo, std::less<>> messages;  // own named-message receivers

  bool IsA(const TypeInfo& other) const;
  // Search this type, then its bases.
  const OpInfo* FindOp(std::string_view opName) const;
  const OpInfo* FindMessage(std::string_view messageName) const;
  // The field and the type that declared it.
  const FieldInfo* FindField(std::string_view fieldName, const TypeInfo** declaredBy = nullptr) const;
  // Every field of the type chain, base fields first, as (declaring type, field).
  void ForEachField(const std::function<void(const TypeInfo&, const FieldInfo&)>& fn) const;
  // Address of a field of `component` declared by this type.
  void* FieldAddress(Component& component, const FieldInfo& field) const {
    return field.address(fromComponent(&component));
  }
};

class TypeRegistry {
 public:
  static const TypeInfo* Find(std::string_view typeName);
  static std::vector<const TypeInfo*> All();
  static void Add(const TypeInfo& info);
};

template <class C>
class TypeBuilder;

template <class R>
class RecordBuilder {
 public:
  explicit RecordBuilder(RecordInfo& info) : info_(info) {}
  template <auto Member>
  RecordBuilder& Field(std::string name) {
    using M = std::remove_cvref_t<decltype(std::declval<R&>().*Member)>;
    info_.fields.push_back(FieldInfo{std::move(name), &FieldTypeOf<M>(),
                                     [](void* owner) -> void* { return &(static_cast<R*>(owner)->*Member); }});
    return *this;
  }

 private:
  RecordInfo& info_;
};

void StartSequenceByOp(Component& self, std::string_view name, Sequence sequence);
void LogOpArgumentMismatch(const Component& self, std::string_view name, const char* wanted, const Value& got);

namespace detail {
template <class C, class Ret, class Arg>
void CallOp(Component& self, Ret (C::*fn)(Arg), const Value& arg, std::string_view name) {
  using P = std::remove_cvref_t<Arg>;
  using Q = std::conditional_t<std::is_same_v<P, GameObject*>, Ref<GameObject>,
                               std::conditional_t<std::is_same_v<P, std::string_view>, std::string, P>>;
  auto value = ValueAs<Q>(arg);
  if (!value) {
    LogOpArgumentMismatch(self, name, ValueKindName(Value{Q{}}), arg);
    return;
  }
  C& target = static_cast<C&>(self);
  auto invoke = [&]() -> decltype(auto) {
    if constexpr (std::is_same_v<P, GameObject*>) return (target.*fn)(value->Get());
    else return (target.*fn)(*value);
  };
  if constexpr (std::is_same_v<Ret, Sequence>) StartSequenceByOp(self, name, invoke());
  else invoke();
}
template <class C, class Ret>
void CallOp(Component& self, Ret (C::*fn)(), const Value&, std::string_view name) {
  C& target = static_cast<C&>(self);
  if constexpr (std::is_same_v<Ret, Sequence>) StartSequenceByOp(self, name, (target.*fn)());
  else (target.*fn)();
}
template <class T>
const char* ParamKindOf() {
  return "none";
}
}  // namespace detail

template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}
  TypeBuilder& Order(int executionOrder) {
    info_.executionOrder = executionOrder;
    return *this;
  }
  template <auto Member>
  TypeBuilder& Field(std::string name) {
    using M = std::remove_cvref_t<decltype(std::declval<C&>().*Member)>;
    info_.fields.push_back(FieldInfo{std::move(name), &FieldTypeOf<M>(),
                                     [](void* owner) -> void* { return &(static_cast<C*>(owner)->*Member); }});
    return *this;
  }
  template <auto Fn>
  TypeBuilder& Op(std::string name) {
    AddOp<Fn>(info_.ops, std::move(name));
    return *this;
  }
  template <auto Fn>
  TypeBuilder& Message(std::string name) {
    AddOp<Fn>(info_.messages, std::move(name));
    return *this;
  }

 private:
  template <auto Fn>
  void AddOp(std::map<std::string, OpInfo, std::less<>>& table, std::string name) {
    OpInfo op;
    op.name = name;
    op.owner = &info_;
    op.call = [](Component& self, const Value& arg, std::string_view n) { detail::CallOp(self, Fn, arg, n); };
    table.emplace(std::move(name), std::move(op));
  }
  TypeInfo& info_;
};

// Builds a TypeInfo for C once; used by RT_REGISTER.
template <class C>
const TypeInfo& DefineType(std::string_view name, void (*describe)(TypeBuilder<C>&));

}  // namespace rt

// In the class body: declares the type's description.
#define RT_COMPONENT(Class, Base)                                           \
 public:                                                                    \
  using Super = Base;                                                       \
  static const ::rt::TypeInfo& StaticType();                                \
  const ::rt::TypeInfo& Type() const override { return StaticType(); }      \
                                                                            \
 private:                                                                   \
  friend class ::rt::TypeBuilder<Class>;                                    \
  template <class X>                                                        \
  friend const ::rt::TypeInfo& ::rt::DefineType(std::string_view, void (*)(::rt::TypeBuilder<X>&)); \
  static void Describe(::rt::TypeBuilder<Class>& t);                        \
  using Self = Class;                                                       \
                                                                            \
 public:

// In the .cpp file, at namespace scope of the class: the body describes fields and operations
// through `t` (see RT_FIELD, RT_OP, RT_MESSAGE) and registers the type by its name.
#define RT_REGISTER(Class)                                                              \
  const ::rt::TypeInfo& Class::StaticType() {                                           \
    static const ::rt::TypeInfo& info = ::rt::DefineType<Class>(#Class, &Class::Describe); \
    return info;                                                                        \
  }                                                                                     \
  [[maybe_unused]] static const bool rtRegistered##Class = (Class::StaticType(), true); \
  void Class::Describe([[maybe_unused]] ::rt::TypeBuilder<Class>& t)

#define RT_FIELD(member) t.template Field<&Self::member>(#member)
#define RT_OP(fn) t.template Op<&Self::fn>(#fn)
#define RT_MESSAGE(fn) t.template Message<&Self::fn>(#fn)

#include "platform/core/ReflectionImpl.h"
