// The JSON object that a page of `view` carries, read back as the page's
// script reads it, for the tests of the page and of the command.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace sb::testing {

inline nlohmann::json view_page_data(const std::string& page) {
  const std::string open = "<script type=\"application/json\" id=\"scenario-data\">";
  const std::size_t from = page.find(open);
  if (from == std::string::npos) throw std::runtime_error("no data in the page");
  const std::size_t begin = from + open.size();
  const std::size_t end = page.find("</script>", begin);
  if (end == std::string::npos) throw std::runtime_error("the data of the page is not closed");
  return nlohmann::json::parse(page.substr(begin, end - begin));
}

}  // namespace sb::testing
