#pragma once
// The one-line JSON form used for request bodies and config.json: ", " between
// members and elements, ": " after a name, every non-ASCII character as a \u
// escape of its UTF-16 units, so the text is plain ASCII.
// Written by hand: QJsonDocument sorts the members and writes no spaces; nlohmann writes no spaces.

#include <nlohmann/json.hpp>
#include <string>

namespace quillory {

std::string json_line(const nlohmann::ordered_json& value);

}  // namespace quillory
