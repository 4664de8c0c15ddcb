// The one-line JSON writer: whatever valid JSON it is given, its line reads back equal and is
// plain ASCII on one line.
#include "core/ai/json_line.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using nlohmann::ordered_json;
    const ordered_json value = ordered_json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return 0;
    const std::string line = quillory::json_line(value);
    for (const unsigned char c : line)
        if (c >= 0x80 || c == '\n' || c == '\r') std::abort();
    const ordered_json back = ordered_json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (back.is_discarded() || back != value) std::abort();
    return 0;
}
