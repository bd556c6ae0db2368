// What the user's system says of the language to speak: the variables that
// GNU gettext reads, and on Windows the user's interface language.
#pragma once

#include "translation/language.h"

namespace sb {

LocaleSettings read_locale_settings();

}  // namespace sb
