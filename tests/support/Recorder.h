#pragma once
// Recorders write what the engine does into one shared journal, so a test can compare the
// whole order of events of a few frames against the expected list: "Awake A",
// "OnEnable A", "Start B", "FixedStep Physics", ...
//
// Each line is "WHAT LABEL". A Recorder notes its behaviour callbacks (the frame calls only
// when recordFrames is set), the delayed calls it receives ("Ping A", "Say hello A") and
// each resumption of its Pulse sequence ("Resume A"). A RecordingSystem notes every system
// hook. The journal is process-wide and main-thread only; tests clear it in their set-up.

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
  float pulseSeconds = 0;  // game time between two resumptions of Pulse (s); 0: every frame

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

  // Operations for delayed calls and bindings by name.
  void Ping() { Note("Ping"); }
  void Say(const std::string& text) { Note("Say " + text); }
  void Hear(rt::GameObject* source) { Note(std::string("Hear ") + (source ? source->name : "nothing")); }
  // Asks the engine to destroy the partner at once; the engine refuses while a frame phase runs.
  void DestroyPartnerNow();
  // A sequence that runs until stopped, noting "Resume" each time its wait ends.
  rt::Sequence Pulse();

  void Note(const std::string& what) { Journal().push_back(what + " " + (label.empty() ? Name() : label)); }
};

// Same, with an execution order that puts it before every default-ordered behaviour.
class EarlyRecorder : public Recorder {
  RT_COMPONENT(EarlyRecorder, Recorder)
};

// A system that notes each hook the engine calls on it: "BeginFrame System",
// "FixedStep System", "AfterUpdate System", "AnimationPass System", "EndFrame System" and
// "SceneUnloading System Level1" (with the name of the scene being unloaded). Engine::Get
// makes one per type, so a test that needs several derives its own, each with its label
// and hook order.
class RecordingSystem : public rt::System {
 public:
  explicit RecordingSystem(std::string label = "System", int order = 0) : label_(std::move(label)), order_(order) {}
  int Order() const override { return order_; }
  void BeginFrame(float) override { Note("BeginFrame"); }
  void FixedStep(float) override { Note("FixedStep"); }
  void AfterUpdate(float) override { Note("AfterUpdate"); }
  void AnimationPass(float) override { Note("AnimationPass"); }
  void EndFrame() override { Note("EndFrame"); }
  void SceneUnloading(rt::Scene& scene) override { Note("SceneUnloading", scene.name); }

 private:
  void Note(const std::string& what, const std::string& detail = {}) {
    Journal().push_back(what + " " + label_ + (detail.empty() ? "" : " " + detail));
  }
  std::string label_;
  int order_;
};

}  // namespace testsupport
