#pragma once

#include <nlohmann/json.hpp>
#include <string>

// What k58ta prints with --json: one document per run, its keys in the order
// they were written.
namespace k58::cli {

using Json = nlohmann::ordered_json;

// A document as printed. What the adapter or a file held need not be UTF-8,
// and is replaced rather than refused.
inline std::string DocumentText(const Json& document) {
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace k58::cli
