#pragma once
// The user's API keys and the model settings: environment first, then
// config.json in CACHE_DIR. Reading and saving never fail and report nothing.

#include <QString>

namespace quillory {

// CACHE_DIR, "~/.config/sablewick-mockup"; ~ is the home folder at the time of the call.
QString cache_dir();

// The trimmed environment variable, else the trimmed member of config.json, else "".
QString get_api_key(const QString& name);

// Sets the member to the trimmed value, keeping every other member and the order read.
void save_api_key(const QString& name, const QString& value);

// The same look-up as get_api_key, with fallback when both sources are empty.
QString get_setting(const QString& name, const QString& fallback);

}  // namespace quillory
