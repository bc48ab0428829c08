// Owning holders for GLib objects, so no unref or free is ever left to memory.
#pragma once

#include <glib-object.h>
#include <glib.h>

#include <utility>

namespace webview_shell::g {

// A reference to a GObject, dropped on destruction. `Object<T>::adopt` takes a reference the
// caller owns (a "transfer full" return); `Object<T>::retain` adds one.
template <class T>
class Object {
 public:
  Object() = default;
  static Object adopt(T* object) { return Object(object); }
  static Object retain(T* object) { return Object(object ? static_cast<T*>(g_object_ref(object)) : nullptr); }
  Object(const Object& other) : object_(other.object_ ? static_cast<T*>(g_object_ref(other.object_)) : nullptr) {}
  Object(Object&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Object& operator=(Object other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Object() {
    if (object_) g_object_unref(object_);
  }
  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit Object(T* object) : object_(object) {}
  T* object_ = nullptr;
};

template <class T>
Object<T> adopt(T* object) {
  return Object<T>::adopt(object);
}

// A GError out-parameter that frees itself.
class Error {
 public:
  Error() = default;
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;
  ~Error() {
    if (error_) g_error_free(error_);
  }
  GError** out() { return &error_; }
  GError* get() const { return error_; }
  explicit operator bool() const { return error_ != nullptr; }
  const char* message() const { return error_ ? error_->message : ""; }

 private:
  GError* error_ = nullptr;
};

// A string allocated by GLib.
class String {
 public:
  explicit String(gchar* text = nullptr) : text_(text) {}
  String(const String&) = delete;
  String& operator=(const String&) = delete;
  String(String&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  ~String() { g_free(text_); }
  const gchar* get() const { return text_; }
  explicit operator bool() const { return text_ != nullptr; }

 private:
  gchar* text_;
};

// A GVariant reference (floating references are sunk).
class Variant {
 public:
  explicit Variant(GVariant* variant = nullptr) : variant_(variant ? g_variant_ref_sink(variant) : nullptr) {}
  static Variant adopt(GVariant* variant) {
    Variant v;
    v.variant_ = variant;
    return v;
  }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  Variant(Variant&& other) noexcept : variant_(std::exchange(other.variant_, nullptr)) {}
  Variant& operator=(Variant&& other) noexcept {
    std::swap(variant_, other.variant_);
    return *this;
  }
  ~Variant() {
    if (variant_) g_variant_unref(variant_);
  }
  GVariant* get() const { return variant_; }
  explicit operator bool() const { return variant_ != nullptr; }

 private:
  GVariant* variant_ = nullptr;
};

}  // namespace webview_shell::g
