/*
 * Builds the descriptions that tie C++ types to names and untyped accessors. A component's
 * StaticType() calls DefineType, whose describe callback adds fields through TypeBuilder; each
 * field asks FieldTypeOf for its type, which picks a branch of MakeFieldType at compile time. The
 * results are function-local statics, so the pointers and string views taken from them stay valid.
 * Element types are described on the spot, but records and referenced components are reached
 * through functions called later, which lets types refer to themselves.
 */
#pragma once
// Template machinery behind Reflection.h: how each C++ field type is described. Included at
// the end of Reflection.h only.

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace rt {

class Behaviour;

namespace detail {

template <class T>
FieldType MakeFieldType() {
  if constexpr (std::is_same_v<T, bool>) {
    return Plain<T>(FieldKind::Bool, "bool");
  } else if constexpr (std::is_same_v<T, int>) {
    return Plain<T>(FieldKind::Int, "int");
  } else if constexpr (std::is_same_v<T, float>) {
    return Plain<T>(FieldKind::Float, "float");
  } else if constexpr (std::is_same_v<T, std::string>) {
    return Plain<T>(FieldKind::String, "string");
  } else if constexpr (std::is_same_v<T, Vec2>) {
    return Plain<T>(FieldKind::Vec2, "Vec2");
  } else if constexpr (std::is_same_v<T, Vec3>) {
    return Plain<T>(FieldKind::Vec3, "Vec3");
  } else if constexpr (std::is_same_v<T, Vec4>) {
    return Plain<T>(FieldKind::Vec4, "Vec4");
  } else if constexpr (std::is_same_v<T, Quat>) {
    return Plain<T>(FieldKind::Quat, "Quat");
  } else if constexpr (std::is_same_v<T, Color>) {
    return Plain<T>(FieldKind::Color, "Color");
  } else if constexpr (Enumeration<T>) {
    static const std::string name = TypeNameOf<T>();
    FieldType t = Plain<T>(FieldKind::Enum, name);
    t.enumEntries = EnumEntries(T{});
    t.setEnum = [](void* f, int64_t v) { *static_cast<T*>(f) = static_cast<T>(v); };
    t.getEnum = [](const void* f) { return static_cast<int64_t>(*static_cast<const T*>(f)); };
    return t;
  } else if constexpr (IsRef<T>::value) {
    using Target = typename IsRef<T>::Target;
    FieldType t;
    t.copy = &CopyValue<T>;
    // A null object becomes a default Handle, so clearing a reference and setting one go through
    // the same call.
    t.setRef = [](void* f, Object* o) { *static_cast<T*>(f) = T::FromHandle(o ? o->handle() : Handle{}); };
    t.getRef = [](const void* f) -> Object* { return HandleTable::Resolve(static_cast<const T*>(f)->handle()); };
    if constexpr (std::is_same_v<Target, GameObject>) {
      t.kind = FieldKind::ObjectRef;
      t.typeName = "Ref<GameObject>";
    } else {
      t.kind = FieldKind::ComponentRef;
      t.refType = []() -> const TypeInfo& { return Target::StaticType(); };
      // The C++ name, not StaticType().name: a type may hold a Ref to its own kind (a
      // waypoint's next waypoint) while its description is still being built.
      static const std::string name = "Ref<" + TypeNameOf<Target>() + ">";
      t.typeName = name;
    }
    return t;
  } else if constexpr (IsVector<T>::value) {
    using E = typename IsVector<T>::Element;
    // The element's name comes first, so a vector of int is called int[] and a vector of those
    // int[][].
    static const std::string name = std::string(FieldTypeOf<E>().typeName) + "[]";
    FieldType t = Plain<T>(FieldKind::Array, name);
    t.element = []() -> const FieldType& { return FieldTypeOf<E>(); };
    t.arraySize = [](const void* f) { return static_cast<const T*>(f)->size(); };
    t.arrayResize = [](void* f, size_t n) { static_cast<T*>(f)->resize(n); };
    // The pointer is good only until the array is resized, and the index is not checked.
    t.arrayAt = [](void* f, size_t i) -> void* { return &(*static_cast<T*>(f))[i]; };
    return t;
  } else if constexpr (IsAsset<T>::value) {
    using A = typename IsAsset<T>::Target;
    static const std::string name = "Asset<" + std::string(A::kAssetKind) + ">";
    FieldType t = Plain<T>(FieldKind::Asset, name);
    t.assetKind = A::kAssetKind;
    t.setAsset = [](void* f, std::string n, std::shared_ptr<const void> data) {
      auto* a = static_cast<T*>(f);
      a->name = std::move(n);
      // The cast is not checked, so the caller must pass data of the kind named by assetKind.
      a->data = std::static_pointer_cast<const A>(data);
    };
    t.assetName = [](const void* f) -> const std::string& { return static_cast<const T*>(f)->name; };
    return t;
  } else if constexpr (Record<T>) {
    // Named without describing it, so a record may hold an array of its own kind.
    static const std::string name = TypeNameOf<T>();
    FieldType t = Plain<T>(FieldKind::Record, name);
    t.record = []() -> const RecordInfo& { return RecordOf<T>(); };
    return t;
  } else {
    // The condition depends on T so that it fails only when this branch is chosen for a type.
    static_assert(sizeof(T) == 0, "this field type cannot be described for scene files");
  }
}

template <class T>
std::string TypeNameOf() {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
  std::string full = status == 0 && demangled ? demangled : typeid(T).name();
  // The demangler allocates the name with malloc, so it is freed here; free accepts the null left
  // by a failure.
  std::free(demangled);
  // Keeps what follows the last scope mark: rt::Door becomes Door.
  auto colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

template <class T>
const RecordInfo& RecordOf() {
  static const RecordInfo info = [] {
    static const std::string name = TypeNameOf<T>();
    RecordInfo r;
    r.name = name;
    RecordBuilder<T> builder(r);
    T::Describe(builder);
    return r;
  }();
  return info;
}

}  // namespace detail

template <class T>
const FieldType& FieldTypeOf() {
  static const FieldType type = detail::MakeFieldType<T>();
  return type;
}

template <class C>
const TypeInfo& DefineType(std::string_view name, void (*describe)(TypeBuilder<C>&)) {
  // This must run once per class, which the static in StaticType() ensures: a second run would
  // append the class's fields again.
  static TypeInfo info;
  info.name = name;
  if constexpr (requires { typename C::Super; }) {
    // Finishing the base first makes its execution order available as the default, which Order()
    // in describe can then override.
    info.base = &C::Super::StaticType();
    info.executionOrder = info.base->executionOrder;
  }
  if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) {
    info.create = []() -> std::unique_ptr<Component> { return std::make_unique<C>(); };
  }
  // Field accessors cast the void pointer back to C, so it has to be converted from Component to C
  // before the type is dropped.
  info.fromComponent = [](Component* c) -> void* { return static_cast<C*>(c); };
  if constexpr (std::is_base_of_v<Behaviour, C>) {
    info.isBehaviour = true;
    // A type overrides a callback when &C::Update no longer names Behaviour's own.
    using Plain = void (Behaviour::*)();
    // If only an intermediate class Mid declares Update, &C::Update has the type void (Mid::*)(),
    // so C gets the bit as well.
    if (!std::is_same_v<decltype(&C::FixedUpdate), Plain>) info.callbacks |= kHasFixedUpdate;
    if (!std::is_same_v<decltype(&C::Update), Plain>) info.callbacks |= kHasUpdate;
    if (!std::is_same_v<decltype(&C::LateUpdate), Plain>) info.callbacks |= kHasLateUpdate;
  }
  TypeBuilder<C> builder(info);
  describe(builder);
  TypeRegistry::Add(info);
  return info;
}

}  // namespace rt

// In a record's body (a plain struct nested in components): lets RT_FIELD describe it.
#define RT_RECORD(Class)                                  \
  using Self = Class;                                     \
  static constexpr bool kIsRecord = true;                 \
  static void Describe(::rt::RecordBuilder<Class>& t)
