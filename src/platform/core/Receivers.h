#pragma once
// Messages that must reach a handler. A component type that sends such a message to the objects
// one of its fields names declares it here; every scene file is then checked when it loads, so a
// target without the handler is a scene error rather than a failure in play.
#include <string>

#include "platform/core/Value.h"

namespace sky {

class SceneDoc;

// Components of type `sender` send `message` (argument of kind `arg`) to each object that their
// field `field` names (one reference or a list), and each of those objects must handle it.
void requireReceiver(std::string sender, std::string field, std::string message, ArgKind arg);

// Throws SceneError naming the file, the object, the field and the target that lacks a handler.
// References that do not resolve within the document are left to the reference check.
void checkRequiredReceivers(const SceneDoc& doc);

}  // namespace sky
