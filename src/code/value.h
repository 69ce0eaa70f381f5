// RValue: the one value type of the game language, a real or a string.
//
// Sixteen bytes: the real and the string share storage, so a real costs no
// allocation. String text is immutable and reference-counted; copying a value
// shares the text, and every change makes new text, so sharing is never
// visible (copy on write). Reading the real part of a string gives 0 and the
// text of a real gives "".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace lx {

enum ValueKind : int32_t { kReal = 0, kString = 1 };

class RValue {
 public:
  RValue() : real_(0.0), kind_(kReal) {}
  RValue(double d) : real_(d), kind_(kReal) {}  // NOLINT: values convert freely
  RValue(int i) : real_(i), kind_(kReal) {}     // NOLINT
  RValue(std::string_view s) : str_(MakeText(s)), kind_(kString) {}  // NOLINT
  RValue(const char* s) : RValue(std::string_view(s)) {}              // NOLINT
  RValue(const std::string& s) : RValue(std::string_view(s)) {}       // NOLINT

  RValue(const RValue& o) : kind_(o.kind_) {
    if (kind_ == kString) {
      str_ = o.str_;
      if (str_) ++str_->refs;
    } else {
      real_ = o.real_;
    }
  }
  RValue(RValue&& o) noexcept : kind_(o.kind_) {
    if (kind_ == kString) {
      str_ = o.str_;
      o.kind_ = kReal;
      o.real_ = 0.0;
    } else {
      real_ = o.real_;
    }
  }
  RValue& operator=(const RValue& o) {
    if (this != &o) {
      if (o.kind_ == kString && o.str_) ++o.str_->refs;
      Release();
      kind_ = o.kind_;
      if (kind_ == kString) str_ = o.str_;
      else real_ = o.real_;
    }
    return *this;
  }
  RValue& operator=(RValue&& o) noexcept {
    if (this != &o) {
      Release();
      kind_ = o.kind_;
      if (kind_ == kString) {
        str_ = o.str_;
        o.kind_ = kReal;
        o.real_ = 0.0;
      } else {
        real_ = o.real_;
      }
    }
    return *this;
  }
  ~RValue() { Release(); }

  int32_t kind() const { return kind_; }
  bool is_real() const { return kind_ == kReal; }
  bool is_string() const { return kind_ == kString; }

  // The number; 0 for a string.
  double real() const { return kind_ == kReal ? real_ : 0.0; }
  // The text; empty for a real.
  std::string_view text() const {
    return kind_ == kString && str_ ? std::string_view(str_->data, str_->size) : std::string_view();
  }
  std::string str() const { return std::string(text()); }

  void SetReal(double d) {
    Release();
    kind_ = kReal;
    real_ = d;
  }
  void SetString(std::string_view s) {
    Text* t = MakeText(s);
    Release();
    kind_ = kString;
    str_ = t;
  }

  // Number of values sharing this text (1 when unshared, 0 for a real or "").
  uint32_t share_count() const { return kind_ == kString && str_ ? str_->refs : 0; }

 private:
  struct Text {
    uint32_t refs;
    uint32_t size;
    char data[1];
  };

  static Text* MakeText(std::string_view s) {
    if (s.empty()) return nullptr;  // "" needs no storage
    auto* t = static_cast<Text*>(::operator new(offsetof(Text, data) + s.size() + 1));
    t->refs = 1;
    t->size = static_cast<uint32_t>(s.size());
    std::memcpy(t->data, s.data(), s.size());
    t->data[s.size()] = '\0';
    return t;
  }
  void Release() {
    if (kind_ == kString && str_ && --str_->refs == 0) ::operator delete(str_);
  }

  union {
    double real_;
    Text* str_;
  };
  int32_t kind_;
};

static_assert(sizeof(RValue) <= 16, "RValue must stay at 16 bytes");

}  // namespace lx
