// The cases of service_cases.json, the table the Node stand-in of the service runs too.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#ifndef KELVORA_SERVICE_CASES
#error "KELVORA_SERVICE_CASES must name service_cases.json"
#endif

namespace sql_bridge::testing {

struct TableCase {
  nlohmann::json value;
  std::size_t index;
};

inline const nlohmann::json& service_cases() {
  static const nlohmann::json cases = [] {
    std::ifstream in(KELVORA_SERVICE_CASES);
    if (!in) throw std::runtime_error("cannot read " KELVORA_SERVICE_CASES);
    return nlohmann::json::parse(in);
  }();
  return cases;
}

// The cases of one table, numbered as they stand in the file.
inline std::vector<TableCase> table_cases(const std::string& table) {
  std::vector<TableCase> out;
  for (const auto& value : service_cases().at(table).at("cases")) out.push_back({value, out.size()});
  return out;
}

// Statements a table runs before each of its cases.
inline std::string table_setup(const std::string& table) {
  std::string script;
  for (const auto& statement : service_cases().at(table).value("setup", nlohmann::json::array())) {
    script += statement.get<std::string>() + ";";
  }
  return script;
}

inline void PrintTo(const TableCase& c, std::ostream* out) { *out << c.value.dump(); }

}  // namespace sql_bridge::testing
