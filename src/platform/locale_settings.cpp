#include "platform/locale_settings.h"

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace sb {

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// The user's interface language as a locale name ("it_IT"); empty when
// Windows gives none.
std::string system_language() {
#ifdef _WIN32
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const LCID id = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  if (LCIDToLocaleName(id, name, LOCALE_NAME_MAX_LENGTH, 0) <= 0) return {};
  std::string out;
  for (const wchar_t* c = name; *c != 0; ++c) {
    // A locale name is ASCII: "it-IT" written as gettext writes it, "it_IT".
    if (*c > 0x7f) return {};
    out += *c == L'-' ? '_' : static_cast<char>(*c);
  }
  return out;
#else
  return {};
#endif
}

}  // namespace

LocaleSettings read_locale_settings() {
  return LocaleSettings{variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"),
                        variable("LANG"), system_language()};
}

}  // namespace sb
