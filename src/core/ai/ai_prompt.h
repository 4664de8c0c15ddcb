#pragma once
// The prompt that both AI services get, and the reading and repair of their answers.

#include <QPair>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

// A real track name and the kind of parody wanted.
using PromptExample = QPair<QString, QString>;

// Twelve examples drawn from the pool, in the order drawn: one draw for a whole set, so
// that every part of it is asked with the same examples.
QList<PromptExample> draw_examples();

// The examples (drawn anew when none are given), the rules, then the numbered names as
// text: the history's escapes decoded, each on one line. Each name bears its number in the
// set (numbers, as long as the names), or its place counted from 1 when no numbers are given.
QString build_prompt(const QStringList& real_names, const QList<int>& numbers = {},
                     const std::optional<QList<PromptExample>>& examples = std::nullopt);

// One name of a numbered answer: the track number it names, and the name.
struct NumberedName {
    int number;
    QString name;
    bool operator==(const NumberedName&) const = default;
};

// The names of an answer {"names": [{"n": 1, "name": "…"}, …]} in the order written;
// elements of another shape are left out (their numbers are then missing). Throws Failure
// unless the value is such an object.
QList<NumberedName> numbered_names_from_json(const nlohmann::ordered_json& value);

// Counts the names of a numbered answer while its text arrives: the objects closed inside the
// list, however the text is cut. Its work is linear in the text.
class AnswerItemCounter {
public:
    int feed(QStringView text);  // the count so far
private:
    int depth_ = 0, items_ = 0;
    bool in_string_ = false, escaped_ = false;
};

// The JSON value an answer holds, after an optional ```label fence. Throws Failure.
nlohmann::ordered_json parse_ai_response(const QString& text);

// A line holding two names at once ("A - B - C - D") keeps its second half.
QString split_keep_second(const QString& name);

// Fake names whose artist is (nearly) the real one get that artist altered.
// The result is as long as the shorter list.
QStringList fix_unchanged_artists(const QStringList& fake_names, const QStringList& real_names);

// Inner steps of fix_unchanged_artists, open for tests.
QString smart_fix(const QString& artist);
bool too_sim(const QString& fake_artist, const QString& real_artist);

}  // namespace quillory
