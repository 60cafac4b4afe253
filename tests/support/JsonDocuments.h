#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Every document a k58ta run under test prints with --json is kept, with the
// arguments and the exit status, in the folder $K58_JSON_DOCUMENTS names;
// tests/schema checks each against its command's schema. Nothing is kept
// when the variable is unset.
namespace k58::test {

inline void KeepJsonDocument(const std::vector<std::string>& args, int code,
                             const std::string& out) {
  const char* folder = std::getenv("K58_JSON_DOCUMENTS");
  if (!folder || !*folder) return;
  // After "--" every word is a file.
  bool json = false;
  for (const std::string& arg : args) {
    if (arg == "--") break;
    json = json || arg == "--json";
  }
  if (!json) return;
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  static int kept = 0;
  std::string name = "document";
  if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
    name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name) {
    if (c == '/' || c == ' ') c = '_';
  }
  const std::string path =
      std::string(folder) + "/" + name + "-" + std::to_string(++kept) + ".json";
  const nlohmann::json record = {{"args", args}, {"exitStatus", code}, {"stdout", out}};
  std::ofstream file(path, std::ios::trunc);
  file << record.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  if (!file) ADD_FAILURE() << "cannot keep the document in " << path;
}

}  // namespace k58::test
