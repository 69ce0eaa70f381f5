// System fonts through fontconfig.
#include <fontconfig/fontconfig.h>

#include <mutex>
#include <vector>

#include "platform/system_fonts.h"

namespace lx::platform {

namespace {

// Fonts of the same metrics for the names games use most, for systems whose
// fontconfig rules lack them (fontconfig's own metric aliases usually say
// the same).
struct Alias {
  // Name the game asks for; Request compares it to the family without regard to case.
  const char* name;
  // Metric-compatible family that Request adds to the pattern right after the requested one, so
  // the requested name still comes first.
  const char* family;
};
constexpr Alias kMetricAliases[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
};

// Runs FcInit once for the process; if it fails, the config stays null and both lookups below
// return nullopt every time.
FcConfig* Config() {
  static std::once_flag once;
  static FcConfig* config = nullptr;
  std::call_once(once, [] {
    if (FcInit()) config = FcConfigGetCurrent();
  });
  return config;
}

// Reads the file, face index and family from a matched pattern. It also works out which styles
// must be synthesised because the matched file does not supply them.
std::optional<SystemFontFace> FaceOf(FcPattern* match, bool bold, bool italic) {
  FcChar8* file = nullptr;
  // A match without a file path cannot be loaded, so there is no face.
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
  SystemFontFace face;
  face.file = reinterpret_cast<const char*>(file);
  int index = 0;
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
  FcChar8* family = nullptr;
  if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family) {
    face.family = reinterpret_cast<const char*>(family);
  }
  // Regular and roman are the defaults when the match carries no weight or slant, so a missing
  // value never asks for synthesis.
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  // Bold is faked only when the match is lighter than demibold. A bold request matched by a weight
  // of demibold or more is used as it is.
  face.embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
  // Only an upright match gets a synthetic slant. An oblique match counts as already slanted.
  face.slant = italic && slant == FC_SLANT_ROMAN;
  return face;
}

// The pattern asked for, after the system's substitutions.
FcPattern* Request(const char* family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  if (family) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // An alias is added only when the requested name equals an alias name, ignoring case. For
    // example, "arial" gets "Liberation Sans" as a second family.
    for (const Alias& alias : kMetricAliases) {
      if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(alias.name),
                             reinterpret_cast<const FcChar8*>(family)) == 0) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(alias.family));
      }
    }
  }
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Only scalable fonts are asked for.
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // The configuration's own rules run first; FcDefaultSubstitute then fills in whatever they left
  // unset.
  FcConfigSubstitute(Config(), pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// Guards every fontconfig call made here, so the two public lookups never run fontconfig at the
// same time.
std::mutex g_mutex;

}  // namespace

// Returns a face only when the matched font's family is one the request bound strongly. A generic
// fall-back picked by fontconfig gives nullopt, so the caller can tell that the font is missing.
std::optional<SystemFontFace> FindSystemFont(std::string_view family, bool bold, bool italic) {
  std::lock_guard lock(g_mutex);
  if (!Config()) return std::nullopt;
  const std::string name(family);
  // An empty name would only reach the generic fall-backs. A name with an embedded NUL would be
  // cut short by c_str.
  if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
  FcPattern* pattern = Request(name.c_str(), bold, italic);
  if (!pattern) return std::nullopt;
  // The families the request names with strong binding: the name itself and
  // what the rules put in its place (metric aliases); the weak ones after
  // them are the generic fall-backs, which are other fonts.
  std::vector<std::string> wanted;
  FcValue value;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch;
       ++i) {
    if (value.type == FcTypeString && binding != FcValueBindingWeak) {
      wanted.emplace_back(reinterpret_cast<const char*>(value.u.s));
    }
  }
  FcResult result;
  FcPattern* match = FcFontMatch(Config(), pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;
  bool found = false;
  FcChar8* got = nullptr;
  // Any of the match's family names may satisfy the check, compared without regard to case. The
  // outer loop stops at the first hit.
  for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &got) == FcResultMatch; ++i) {
    for (const std::string& w : wanted) {
      if (FcStrCmpIgnoreCase(got, reinterpret_cast<const FcChar8*>(w.c_str())) == 0) {
        found = true;
        break;
      }
    }
  }
  std::optional<SystemFontFace> face;
  // FaceOf runs before the match is destroyed, because the strings fontconfig hands back point
  // into the match.
  if (found) face = FaceOf(match, bold, italic);
  FcPatternDestroy(match);
  return face;
}

// Asks for sans-serif and accepts whatever fontconfig matches. No family check is done, since any
// fall-back is acceptable here.
std::optional<SystemFontFace> DefaultSystemFont(bool bold, bool italic) {
  std::lock_guard lock(g_mutex);
  if (!Config()) return std::nullopt;
  FcPattern* pattern = Request("sans-serif", bold, italic);
  if (!pattern) return std::nullopt;
  FcResult result;
  FcPattern* match = FcFontMatch(Config(), pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;
  std::optional<SystemFontFace> face = FaceOf(match, bold, italic);
  FcPatternDestroy(match);
  return face;
}

}  // namespace lx::platform
