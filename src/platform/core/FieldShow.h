/*
 * Turns a field into text by choosing a FieldShow specialization from the field's static type at
 * compile time. Each writer appends to the caller's string and returns whether the type could be
 * shown, while the fieldshow helpers do the shared formatting. Containers call the writer of their
 * element type, so nested lists work and a failure inside passes outward.
 */
#pragma once
// Writing a field's value as a scene file would write it, so a run can be read from outside
// (the script command `print`). Numbers take their shortest exact form ("30", "0.5"), strings
// are quoted, lists and vectors are bracketed, references give the name of the object (or
// template) they name. A field type without a writer reports that it cannot be shown.
#include <array>
#include <charconv>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace sky {

struct TemplateRef;

namespace fieldshow {

inline void number(std::string& out, double v) {
  char buf[64];
  auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out.append(buf, end);
}
// Kept apart from the double overload because the shortest form depends on the type: 0.1f prints
// as 0.1 here, but widened to double it would print as 0.10000000149011612.
inline void number(std::string& out, float v) {
  char buf[64];
  auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out.append(buf, end);
}
inline void quoted(std::string& out, const std::string& s) {
  out += '"';
  for (char c : s) {
    // The backslash goes in before the character itself, so a"b is written as "a\"b". Control
    // characters other than the newline pass through as they are.
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  out += '"';
}
// The pointer must lead to at least n consecutive floats; the vector writers pass the address of x
// and rely on the other components following it.
inline void floats(std::string& out, const float* v, int n) {
  out += '[';
  for (int i = 0; i < n; ++i) {
    if (i) out += ", ";
    number(out, v[i]);
  }
  out += ']';
}
inline void objectName(std::string& out, const SceneObject* o) {
  if (o)
    quoted(out, o->name());
  else
    out += "null";
}

}  // namespace fieldshow

// Appends the value to `out`; false when the type has no writer.
template <class T, class Enable = void>
struct FieldShow {
  // Fallback for types no specialization matches; it leaves the string untouched.
  static bool write(const T&, std::string&) { return false; }
};
template <>
struct FieldShow<int> {
  static bool write(const int& v, std::string& out) {
    out += std::to_string(v);
    return true;
  }
};
template <>
struct FieldShow<float> {
  static bool write(const float& v, std::string& out) {
    fieldshow::number(out, v);
    return true;
  }
};
template <>
struct FieldShow<double> {
  static bool write(const double& v, std::string& out) {
    fieldshow::number(out, v);
    return true;
  }
};
template <>
struct FieldShow<bool> {
  static bool write(const bool& v, std::string& out) {
    out += v ? "true" : "false";
    return true;
  }
};
template <>
struct FieldShow<std::string> {
  static bool write(const std::string& v, std::string& out) {
    fieldshow::quoted(out, v);
    return true;
  }
};
// Enable lets this match every enum type; the value is shown as its number, not its enumerator
// name.
template <class E>
struct FieldShow<E, std::enable_if_t<std::is_enum_v<E>>> {
  static bool write(const E& v, std::string& out) {
    out += std::to_string(static_cast<long long>(v));
    return true;
  }
};
template <>
struct FieldShow<Vec2> {
  static bool write(const Vec2& v, std::string& out) {
    fieldshow::floats(out, &v.x, 2);
    return true;
  }
};
template <>
struct FieldShow<Vec3> {
  static bool write(const Vec3& v, std::string& out) {
    fieldshow::floats(out, &v.x, 3);
    return true;
  }
};
template <>
struct FieldShow<Vec4> {
  static bool write(const Vec4& v, std::string& out) {
    fieldshow::floats(out, &v.x, 4);
    return true;
  }
};
template <>
struct FieldShow<ObjectRef> {
  static bool write(const ObjectRef& v, std::string& out) {
    fieldshow::objectName(out, v.get());
    return true;
  }
};
template <class T>
struct FieldShow<Ref<T>> {
  static bool write(const Ref<T>& v, std::string& out) {
    const T* c = v.get();
    // A component reference shows its owner's name, so two components on one object read the same.
    fieldshow::objectName(out, c ? &c->object() : nullptr);
    return true;
  }
};
template <class T>
struct FieldShow<std::vector<T>> {
  static bool write(const std::vector<T>& v, std::string& out) {
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) out += ", ";
      // Stops at the first element that can't be shown, leaving the text so far, such as "[", in
      // the string, so a caller should discard it on false. An empty vector succeeds with "[]"
      // even when its element type has no writer.
      if (!FieldShow<T>::write(v[i], out)) return false;
    }
    out += ']';
    return true;
  }
};
template <class T, std::size_t N>
struct FieldShow<std::array<T, N>> {
  static bool write(const std::array<T, N>& v, std::string& out) {
    out += '[';
    for (std::size_t i = 0; i < N; ++i) {
      if (i) out += ", ";
      if (!FieldShow<T>::write(v[i], out)) return false;
    }
    out += ']';
    return true;
  }
};
template <>
struct FieldShow<std::vector<bool>> {
  static bool write(const std::vector<bool>& v, std::string& out) {
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) out += std::string(i ? ", " : "") + (v[i] ? "true" : "false");
    out += ']';
    return true;
  }
};

}  // namespace sky
