/*
 * Holds the default running-speed table and the trimming of blanks from names.
 */
#include "documents/document_options.h"

namespace sb {

std::map<int, int> default_running_speeds() {
  return {{30, 30},  {70, 65},  {75, 70},   {80, 75},   {90, 85},  {95, 85},
          {100, 90}, {105, 95}, {120, 115}, {130, 120}, {160, 150}};
}

std::string trimmed_name(std::string_view name) {
  const std::size_t first = name.find_first_not_of(' ');
  // Only spaces are trimmed, and a name made only of spaces gives an empty string.
  if (first == std::string_view::npos) return {};
  return std::string(name.substr(first, name.find_last_not_of(' ') - first + 1));
}

}  // namespace sb
