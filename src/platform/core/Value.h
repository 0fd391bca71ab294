#pragma once
// Arguments of operations reached by name (buttons, delayed calls, messages).
#include <string>
#include <variant>

#include "platform/core/Math.h"

namespace sky {

enum class ArgKind { None, Int, Float, Bool, String, Vector };

using Value = std::variant<std::monostate, int, float, bool, std::string, Vec3>;

inline ArgKind kindOf(const Value& v) { return static_cast<ArgKind>(v.index()); }
const char* argKindName(ArgKind k);

}  // namespace sky
