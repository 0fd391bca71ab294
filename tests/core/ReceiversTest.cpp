/*
 * Checks that a scene text is refused at load when an object named in a field lacks the message
 * handler that field requires. The types registered here set up the rule: a sender whose targets
 * must take "refill" with an int, a taker that does, and one whose "refill" takes a string. Each
 * case passes its text through loadError, which turns a thrown SceneError into a string for the
 * test to compare. No runtime is started, so parsing alone decides the outcome.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/core/Receivers.h"
#include "platform/core/Registry.h"
#include "platform/core/Scenes.h"

using namespace sky;

namespace {

// Sends "refill" (int) to every object in `targets`, which must handle it, and "ping" to `spare`,
// which need not.
class RefillSender : public Component {
 public:
  std::vector<ObjectRef> targets;
  // No requirement is registered for this field, so a target without handlers still loads.
  ObjectRef spare;
};

class RefillTaker : public Component {
 public:
  void refill(int) {}
};

// Has a "refill" that takes a text, which an int cannot reach.
class TextRefill : public Component {
 public:
  // The operation name matches but the argument kind does not, which shows that a name alone does
  // not satisfy the requirement.
  void refill(std::string) {}
};

// Runs while the program's globals are initialised, so the types and the requirement are in place
// before a test body parses a scene.
const bool registered = [] {
  registerComponent<RefillSender>(
      "RefillSender", [](auto& t) { t.field("targets", &RefillSender::targets).field("spare", &RefillSender::spare); });
  registerComponent<RefillTaker>("RefillTaker", [](auto& t) { t.op("refill", &RefillTaker::refill); });
  registerComponent<TextRefill>("TextRefill", [](auto& t) { t.op("refill", &TextRefill::refill); });
  // The requirement belongs to the type and field name, so it covers objects, templates and values
  // set on an instance alike.
  requireReceiver("RefillSender", "targets", "refill", ArgKind::Int);
  return true;
}();

// Returns an empty string when the text loads. Only SceneError is turned into text; another
// exception would escape into the test.
std::string loadError(const std::string& text) {
  try {
    Scenes::parseText(text, "Refill", "scenes/Refill.json");
  } catch (const SceneError& e) {
    return e.what();
  }
  return {};
}

struct ReceiverCase {
  const char* what;
  const char* text;
  const char* error;  // empty: the file loads
};

class RequiredReceivers : public ::testing::TestWithParam<ReceiverCase> {};

TEST_P(RequiredReceivers, AreCheckedWhenTheFileLoads) {
  const std::string error = loadError(GetParam().text);
  if (std::string(GetParam().error).empty()) {
    EXPECT_EQ(error, "") << GetParam().what;
  } else {
    EXPECT_NE(error.find("scenes/Refill.json"), std::string::npos) << error;
    // The expected text need only be part of the message, so a case can check a fragment such as
    // "object 'rig/Gun' has no handler".
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << GetParam().what << ": " << error;
  }
}

// Targets are given by id, by a "ref" object and by a path such as "rig/Gun". The template in the
// failing template case is never placed, so templates are checked even without an instance. In the
// case after it the template leaves targets unset, and the list set on the instance is what has to
// pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequiredReceivers,
    ::testing::Values(
        ReceiverCase{"every target handles it",
                     R"({"objects": [{"id": "a", "components": [{"type": "RefillTaker"}]},
                        {"name": "S", "components": [{"type": "RefillSender", "targets": ["a", {"ref": "a"}]}]}]})",
                     ""},
        ReceiverCase{"one target of the list lacks it",
                     R"({"objects": [{"id": "a", "components": [{"type": "RefillTaker"}]}, {"id": "b"},
                        {"name": "S", "components": [{"type": "RefillSender", "targets": ["a", "b"]}]}]})",
                     "object 'S': RefillSender.targets: object 'b' has no handler for the message \"refill\""},
        ReceiverCase{"a child reached by path lacks it",
                     R"({"objects": [{"id": "rig", "children": [{"name": "Gun"}]},
                        {"name": "S", "components": [{"type": "RefillSender", "targets": ["rig/Gun"]}]}]})",
                     "object 'rig/Gun' has no handler"},
        ReceiverCase{"a handler of another argument is not one",
                     R"({"objects": [{"id": "t", "components": [{"type": "TextRefill"}]},
                        {"name": "S", "components": [{"type": "RefillSender", "targets": ["t"]}]}]})",
                     "object 't' has no handler for the message \"refill\""},
        ReceiverCase{"inside a template, within its own scope",
                     R"({"templates": {"Rig": {"components": [{"type": "RefillSender", "targets": ["g"]}],
                        "children": [{"id": "g", "name": "Gun"}]}}})",
                     "object 'Rig': RefillSender.targets: object 'g' has no handler"},
        ReceiverCase{"a template instance set to a target that handles it",
                     R"({"templates": {"Rig": {"components": [{"type": "RefillSender"}]}},
                        "objects": [{"id": "t", "components": [{"type": "RefillTaker"}]},
                        {"template": "Rig", "set": {"RefillSender": {"targets": ["t"]}}}]})",
                     ""},
        ReceiverCase{
            "a message that needs no receiver stays legal without one",
            R"({"objects": [{"id": "b"}, {"name": "S", "components": [{"type": "RefillSender", "spare": "b"}]}]})",
            ""}));

}  // namespace
