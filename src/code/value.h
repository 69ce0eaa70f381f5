// RValue: the one value type of the game language, a real or a string.
//
// Sixteen bytes: the real and the string share storage, so a real costs no
// allocation. String text is reference-counted; copying a value shares the
// text, and a change makes new text unless this value is its only user (copy
// on write), so sharing is never visible. Reading the real part of a string
// gives 0 and the text of a real gives "".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

// The small value operations sit on the interpreter's hottest paths.
#define LX_INLINE [[gnu::always_inline]] inline

namespace lx {

enum ValueKind : int32_t { kReal = 0, kString = 1 };

class RValue {
 public:
  RValue() : real_(0.0), kind_(kReal) {}
  RValue(double d) : real_(d), kind_(kReal) {}  // NOLINT: values convert freely
  RValue(int i) : real_(i), kind_(kReal) {}     // NOLINT
  RValue(std::string_view s) : str_(MakeText(s, s.size())), kind_(kString) {}  // NOLINT
  RValue(const char* s) : RValue(std::string_view(s)) {}                       // NOLINT
  RValue(const std::string& s) : RValue(std::string_view(s)) {}                // NOLINT

  LX_INLINE RValue(const RValue& o) : kind_(o.kind_) {
    if (kind_ == kString) {
      str_ = o.str_;
      if (str_) ++str_->refs;
    } else {
      real_ = o.real_;
    }
  }
  LX_INLINE RValue(RValue&& o) noexcept : kind_(o.kind_) {
    if (kind_ == kString) {
      str_ = o.str_;
      o.kind_ = kReal;
      o.real_ = 0.0;
    } else {
      real_ = o.real_;
    }
  }
  LX_INLINE RValue& operator=(const RValue& o) {
    if (o.kind_ != kString) {
      Release();
      kind_ = o.kind_;
      real_ = o.real_;
    } else if (this != &o) {
      if (o.str_) ++o.str_->refs;
      Release();
      kind_ = kString;
      str_ = o.str_;
    }
    return *this;
  }
  LX_INLINE RValue& operator=(RValue&& o) noexcept {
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
  LX_INLINE ~RValue() { Release(); }

  int32_t kind() const { return kind_; }
  bool is_real() const { return kind_ == kReal; }
  bool is_string() const { return kind_ == kString; }

  // The number; 0 for a string.
  double real() const { return kind_ == kReal ? real_ : 0.0; }
  // The number of a value known to be real (the interpreter's typed paths).
  double number() const { return real_; }
  // The text; empty for a real.
  std::string_view text() const {
    return kind_ == kString && str_ ? std::string_view(str_->data, str_->size) : std::string_view();
  }
  std::string str() const { return std::string(text()); }

  LX_INLINE void SetReal(double d) {
    if (kind_ != kReal) {
      Release();
      kind_ = kReal;
    }
    real_ = d;
  }
  void SetString(std::string_view s) {
    Text* t = MakeText(s, s.size());
    Release();
    kind_ = kString;
    str_ = t;
  }

  // Appends to the text (a real counts as ""). When this value is the only
  // user of its text and there is room, the text grows in place; otherwise it
  // is copied into new text with spare room, so that repeated appends to one
  // variable cost amortised linear time.
  void Append(std::string_view s) {
    if (s.empty()) {
      if (kind_ == kReal) SetString({});
      return;
    }
    if (kind_ == kString && str_ && str_->refs == 1 && str_->cap - str_->size >= s.size()) {
      std::memcpy(str_->data + str_->size, s.data(), s.size());
      str_->size += static_cast<uint32_t>(s.size());
      str_->data[str_->size] = '\0';
      return;
    }
    std::string_view old = text();
    size_t need = old.size() + s.size();
    Text* t = MakeText(old, need < 16 ? 16 : need + need / 2);
    std::memcpy(t->data + t->size, s.data(), s.size());
    t->size = static_cast<uint32_t>(need);
    t->data[need] = '\0';
    Release();
    kind_ = kString;
    str_ = t;
  }

  // Interpreter registers only: a `var` local not written yet. Such a value
  // is neither real nor string; the interpreter never lets it out.
  static constexpr int32_t kUnsetKind = 2;
  void MarkUnset() {
    Release();
    kind_ = kUnsetKind;
  }
  bool is_unset() const { return kind_ == kUnsetKind; }

  // Number of values sharing this text (1 when unshared, 0 for a real or "").
  uint32_t share_count() const { return kind_ == kString && str_ ? str_->refs : 0; }

 private:
  struct Text {
    uint32_t refs;
    uint32_t size;
    uint32_t cap;  // room for this many characters (plus the terminating zero)
    char data[1];
  };

  // New unshared text holding `s`, with room for `cap` characters.
  static Text* MakeText(std::string_view s, size_t cap) {
    if (cap == 0) return nullptr;  // "" needs no storage
    auto* t = static_cast<Text*>(::operator new(offsetof(Text, data) + cap + 1));
    t->refs = 1;
    t->size = static_cast<uint32_t>(s.size());
    t->cap = static_cast<uint32_t>(cap);
    if (!s.empty()) std::memcpy(t->data, s.data(), s.size());
    t->data[s.size()] = '\0';
    return t;
  }
  LX_INLINE void Release() {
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
