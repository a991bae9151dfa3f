#pragma once
// A behaviour that writes every callback it receives into one shared list, so a test can
// compare the whole order of events: "Awake A", "OnEnable A", "Start B", ...

#include "platform/core/Engine.h"

#include <string>
#include <vector>

namespace testsupport {

std::vector<std::string>& Journal();

class Recorder : public rt::Behaviour {
  RT_COMPONENT(Recorder, rt::Behaviour)
 public:
  std::string label;  // what this recorder calls itself in the journal
  bool recordFrames = false;  // also record Update / FixedUpdate / LateUpdate
  rt::Ref<rt::GameObject> partner;  // any object, to check how references are copied

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override {
    if (recordFrames) Note("FixedUpdate");
  }
  void Update() override {
    if (recordFrames) Note("Update");
  }
  void LateUpdate() override {
    if (recordFrames) Note("LateUpdate");
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Ping() { Note("Ping"); }
  void Say(const std::string& text) { Note("Say " + text); }
  void Hear(rt::GameObject* source) { Note(std::string("Hear ") + (source ? source->name : "nothing")); }

  void Note(const std::string& what) { Journal().push_back(what + " " + (label.empty() ? Name() : label)); }
};

// Same, with an execution order that puts it before every default-ordered behaviour.
class EarlyRecorder : public Recorder {
  RT_COMPONENT(EarlyRecorder, Recorder)
};

}  // namespace testsupport
