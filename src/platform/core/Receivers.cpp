/*
 * Keeps a table of declared sender, field and message rules and tests a scene document against it,
 * throwing at the first target that cannot take its message. Each template is checked as a tree of
 * its own, then the scene's objects together. A tree is walked once to gather id scopes and
 * senders, and only then are references resolved, so a reference may name an object described
 * later in the file. Rules must be declared before the documents they cover are checked.
 */
#include "platform/core/Receivers.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/core/Scenes.h"

namespace sky {
namespace {

struct Requirement {
  std::string sender;
  std::string field;
  std::string message;
  ArgKind arg;
};

// Built on first use, so declarations made while other files' static objects initialise find it
// ready.
std::vector<Requirement>& requirements() {
  static std::vector<Requirement> r;
  return r;
}

// Ids resolve as the scene builder resolves them: a template instance opens a scope of its own,
// and a name not found there is looked up in the scopes around it.
struct IdScope {
  std::map<std::string, const ObjectDesc*, std::less<>> ids;
  const IdScope* outer = nullptr;
};

// Points into the document, the requirement table and scopes_, so an entry is good only during one
// checkTree.
struct Sender {
  const ObjectDesc* object;
  const ComponentDesc* component;
  const Requirement* need;
  const IdScope* scope;
};

class ReceiverCheck {
 public:
  explicit ReceiverCheck(const SceneDoc& doc) : doc_(doc) {}

  void run() {
    for (const auto& [name, desc] : doc_.templates) checkTree({&desc});
    std::vector<const ObjectDesc*> roots;
    for (const ObjectDesc& d : doc_.objects) roots.push_back(&d);
    checkTree(roots);
  }

 private:
  void checkTree(const std::vector<const ObjectDesc*>& roots) {
    scopes_.clear();
    senders_.clear();
    scopes_.push_back(std::make_unique<IdScope>());
    for (const ObjectDesc* r : roots) collect(*r, scopes_.front().get());
    for (const Sender& s : senders_) checkSender(s);
  }

  void collect(const ObjectDesc& desc, IdScope* scope) {
    if (!desc.id.empty()) scope->ids[desc.id] = &desc;
    IdScope* inner = scope;
    if (desc.scope) {
      scopes_.push_back(std::make_unique<IdScope>());
      inner = scopes_.back().get();
      inner->outer = scope;
      // The instance's root is listed inside its own scope too, so references from within reach it
      // before an outer object of the same id.
      if (!desc.id.empty()) inner->ids[desc.id] = &desc;
    }
    for (const ComponentDesc& c : desc.components)
      for (const Requirement& need : requirements())
        if (c.fields.contains(need.field) && isSender(*c.type, need)) senders_.push_back({&desc, &c, &need, inner});
    for (const ObjectDesc& ch : desc.children) collect(ch, inner);
  }

  static bool isSender(const TypeInfo& type, const Requirement& need) {
    const TypeInfo* sender = TypeInfo::find(need.sender);
    return sender && type.isA(*sender);
  }

  // Finds the first part of the path in the nearest scope that has it, then steps down by child
  // name: "door/hinge" looks up id "door", then its child named "hinge". Once the first part is
  // found, a missing child gives null and outer scopes are not tried.
  static const ObjectDesc* resolve(const std::string& ref, const IdScope* scope) {
    const auto slash = ref.find('/');
    for (; scope; scope = scope->outer) {
      auto it = scope->ids.find(ref.substr(0, slash));
      if (it == scope->ids.end()) continue;
      const ObjectDesc* at = it->second;
      for (std::size_t from = slash; at && from != std::string::npos;) {
        const auto next = ref.find('/', from + 1);
        const std::string part = ref.substr(from + 1, next == std::string::npos ? next : next - from - 1);
        const ObjectDesc* child = nullptr;
        for (const ObjectDesc& ch : at->children)
          if (ch.name == part) child = &ch;
        at = child;
        from = next;
      }
      return at;
    }
    return nullptr;
  }

  static bool handles(const ObjectDesc& target, const Requirement& need) {
    for (const ComponentDesc& c : target.components)
      if (c.type->op(need.message, need.arg)) return true;
    return false;
  }

  void checkSender(const Sender& s) const {
    // The key exists, because collect kept only components whose fields contain it.
    const Json& value = s.component->fields[s.need->field];
    std::vector<const Json*> refs;
    if (value.is_array())
      for (const Json& e : value) refs.push_back(&e);
    else
      refs.push_back(&value);
    for (const Json* r : refs) {
      std::string ref;
      if (r->is_string()) ref = r->get<std::string>();
      if (r->is_object() && r->contains("ref") && (*r)["ref"].is_string()) ref = (*r)["ref"].get<std::string>();
      // Null, empty or otherwise shaped entries name no object and are skipped.
      if (ref.empty()) continue;
      const ObjectDesc* target = resolve(ref, s.scope);
      if (target && !handles(*target, *s.need))
        throw SceneError(doc_.path + ": object '" + s.object->name + "': " + s.component->type->name + "." +
                         s.need->field + ": object '" + ref + "' has no handler for the message \"" + s.need->message +
                         "\"");
    }
  }

  const SceneDoc& doc_;
  // Held by pointer, so outer links and Sender::scope stay valid as the vector grows.
  std::vector<std::unique_ptr<IdScope>> scopes_;
  std::vector<Sender> senders_;
};

}  // namespace

void requireReceiver(std::string sender, std::string field, std::string message, ArgKind arg) {
  requirements().push_back({std::move(sender), std::move(field), std::move(message), arg});
}

void checkRequiredReceivers(const SceneDoc& doc) { ReceiverCheck(doc).run(); }

}  // namespace sky
