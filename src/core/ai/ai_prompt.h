#pragma once
// The prompt that both AI services get, and the reading and repair of their answers.

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace quillory {

// Twelve examples drawn from the pool, the rules, then the numbered names as text: the
// history's escapes decoded, each on one line.
QString build_prompt(const QStringList& real_names);

// The JSON value an answer holds, after an optional ```label fence. Throws Failure.
nlohmann::ordered_json parse_ai_response(const QString& text);

// The names of an answer. Throws Failure unless the value is an array of texts.
QStringList names_from_json(const nlohmann::ordered_json& value);

// A line holding two names at once ("A - B - C - D") keeps its second half.
QString split_keep_second(const QString& name);

// Fake names whose artist is (nearly) the real one get that artist altered.
// The result is as long as the shorter list.
QStringList fix_unchanged_artists(const QStringList& fake_names, const QStringList& real_names);

// Inner steps of fix_unchanged_artists, open for tests.
QString smart_fix(const QString& artist);
bool too_sim(const QString& fake_artist, const QString& real_artist);

}  // namespace quillory
