#include "core/ai/json_line.h"

namespace quillory {

namespace {

// nlohmann's own dump writes "," and ":" without spaces, so containers are
// written here and only scalars go through dump (which escapes with ensure_ascii).
std::string scalar(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

void write(std::string& out, const nlohmann::ordered_json& value) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [name, member] : value.items()) {
            if (!first) out += ", ";
            first = false;
            out += scalar(nlohmann::ordered_json(name));
            out += ": ";
            write(out, member);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) out += ", ";
            first = false;
            write(out, element);
        }
        out += ']';
    } else {
        out += scalar(value);
    }
}

}  // namespace

std::string json_line(const nlohmann::ordered_json& value) {
    std::string out;
    write(out, value);
    return out;
}

}  // namespace quillory
