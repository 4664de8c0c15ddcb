#pragma once
// The user's API keys and the model settings: environment first, then config.json in
// CACHE_DIR; and the window's yes/no choices, from config.json only. Reading never fails;
// saving says why it failed.

#include "core/result.h"

#include <QString>

namespace quillory {

// CACHE_DIR, "~/.config/sablewick-mockup"; ~ is the home folder at the time of the call.
QString cache_dir();

// What is wrong with config.json, as one line ("… config.json is not a regular file", "… is
// not valid JSON: line 3"); empty when it is fine or not there. Its keys are then unknown.
QString config_file_problem();

// The trimmed environment variable, else the trimmed member of config.json, else "".
QString get_api_key(const QString& name);

// Sets the member to the trimmed value, keeping every other member and the order read.
// The reason is why config.json could not be written ("No space left on device").
Result<void> save_api_key(const QString& name, const QString& value);

// The same look-up as get_api_key, with fallback when both sources are empty.
QString get_setting(const QString& name, const QString& fallback);

// A yes/no choice of the window: true only when config.json holds the member as the JSON
// boolean true (a file written before the choice existed gives false).
bool get_flag(const QString& name);

// Sets the member to a JSON boolean, keeping every other member as save_api_key does.
Result<void> save_flag(const QString& name, bool on);

}  // namespace quillory
