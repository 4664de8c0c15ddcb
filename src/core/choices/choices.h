#pragma once
// What a user chooses for a preview or a mockup, each choice as one value with its default,
// and the one reader of each from text: the command line's arguments and the window's fields
// both go through these, so that both accept and refuse the same and say it the same way.

#include "core/choices/name_method.h"
#include "core/history/mockup_date.h"
#include "core/result.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace quillory {

// How the fake names are made.
struct NameChoice {
    NameMethod method = NameMethod::claude;
    QString names_file{};  // the name list of txt_custom, one name per line
    bool cross = false, scramble = false;  // the chaos boosters
    std::optional<std::uint64_t> seed{};   // repeatable draws; absent: the random device
    bool operator==(const NameChoice&) const = default;
};

// What goes before a new mockup is written: nothing, the earlier mockups of its history (and
// what they made), or every mockup of its folder.
enum class CleanFirst { none, this_history, every_mockup };

inline constexpr int DEFAULT_TRACKS = 35;

// How the mockup differs from its source, beside its names.
struct MockupOptions {
    int tracks = DEFAULT_TRACKS;  // at least 1
    std::optional<MockupDate> date{};  // absent: the mockup keeps its source's date
    qint64 start_nudge_secs = 0, end_nudge_secs = 0;
    CleanFirst clean_first = CleanFirst::none;
    bool own_links_folder = false;  // the links in a folder beside the mockup, named after it
    bool no_cover_art = false;      // the played entries lose their COVERARTID
};

// The refusal of a path that names no history file, by its name alone.
inline const QString NOT_A_HISTORY_FILE = QStringLiteral("not an .nml file.");
bool has_history_file_name(QStringView path);

// A name choice that can run; the reason of one that cannot: txt_custom without its list.
Result<void> check_name_choice(const NameChoice& choice);

// The readers. `name` is what the user knows the field by (the option as typed); the reason
// starts with it ("--tracks needs a whole number, not \"x\"", "--tracks must be at least 1").
Result<NameMethod> read_method(QStringView text);  // reason: unknown method "x"
Result<int> read_tracks(const QString& name, const QString& text);
// Minutes, with a sign, as seconds.
Result<qint64> read_nudge(const QString& name, const QString& minutes);
Result<std::uint64_t> read_seed(const QString& name, const QString& text);
// "Y-M-D" in digits.
Result<MockupDate> read_date(const QString& name, const QString& text);
// The window's three date fields: all empty keep the source's date; the reason of a date
// that is none names its first wrong field (`month "13" is not 1 to 12`).
Result<std::optional<MockupDate>> read_date(const QString& year, const QString& month, const QString& day);

}  // namespace quillory
