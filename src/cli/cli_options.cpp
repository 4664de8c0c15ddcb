#include "cli/cli_options.h"

#include "core/support/random_source.h"

#include <QRegularExpression>

namespace quillory::cli {

const char* const USAGE = R"(usage:
  quillory-cli preview  HISTORY.nml [common options]                      names -> stdout, one per line
  quillory-cli generate HISTORY.nml [common options] [generate options]   mockup path -> stdout
  quillory-cli cleanup  FOLDER [--yes] [--log-json]     without --yes: only says what it would do

common options:
  --method M         claude (default), gemini, auto, shuffle_mix, word_scramble, txt_default, txt_custom
  --names-file F     the name list for --method txt_custom, one name per line
  --tracks N         number of tracks of the mockup, at least 1 (default 35)
  --cross            chaos booster: cross-track mix
  --scramble         chaos booster: word scramble
  --seed N           start the random draws from seed N (a whole number), so that the same
                     history, method, boosters, options and seed give the same names and mockup;
                     the environment variable QUILLORY_SEED does the same (--seed wins)
  --log-json         log lines on stderr as JSON objects {"tag": ..., "text": ...}

generate options:
  --edited-names F   use these names (one per line, e.g. an edited preview) instead of the method
  --date Y-M-D       another date for the mockup's file name, e.g. 2023-12-31
  --start-nudge MIN  move every start time by MIN minutes (may be negative)
  --end-nudge MIN    move the last start time by MIN minutes (may be negative)
  --clean-first      when the folder holds a mockup: remove the symlinks in the history's music
                     folders and delete the folder's mockup and sidecar files, then generate

exit status: 0 with a result, 1 when the job failed (see the log), 2 for a usage error
)";

namespace {

NameMethod method(const QString& value) {
    if (const auto m = parse_name_method(value)) return *m;
    throw UsageError{QStringLiteral("unknown method \"") + value + QLatin1Char('"')};
}

int whole_number(const QString& option, const QString& value) {
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok) throw UsageError{option + QStringLiteral(" needs a whole number, not \"") + value + QLatin1Char('"')};
    return n;
}

std::uint64_t seed(const QString& option, const QString& value) {
    if (const auto n = rnd::parse_seed(value)) return *n;
    throw UsageError{option + QStringLiteral(" needs a whole number from 0 to 18446744073709551615, not \"") + value +
                     QLatin1Char('"')};
}

FakeDate fake_date(const QString& value) {
    static const QRegularExpression shape(QStringLiteral("^([0-9]+)-([0-9]+)-([0-9]+)$"));
    const QRegularExpressionMatch m = shape.match(value);
    if (!m.hasMatch()) throw UsageError{QStringLiteral("--date needs Y-M-D in digits, e.g. 2023-12-31, not \"") + value + QLatin1Char('"')};
    return FakeDate{m.captured(1), m.captured(2), m.captured(3)};
}

}  // namespace

CliOptions parse_cli(const QStringList& args) {
    CliOptions o;
    if (args.isEmpty()) throw UsageError{QStringLiteral("no command given")};
    const QString& command = args.first();
    if (command == QLatin1String("preview")) o.command = Command::Preview;
    else if (command == QLatin1String("generate")) o.command = Command::Generate;
    else if (command == QLatin1String("cleanup")) o.command = Command::Cleanup;
    else if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help"))
        return o;
    else throw UsageError{QStringLiteral("unknown command \"") + command + QLatin1Char('"')};

    const bool names_job = o.command != Command::Cleanup;
    const bool generate = o.command == Command::Generate;
    QStringList positional;
    QString method_text = name_method_text(o.method);
    for (qsizetype i = 1; i < args.size(); ++i) {
        QString arg = args.at(i);
        if (!arg.startsWith(QLatin1String("--"))) {
            positional.append(arg);
            continue;
        }
        std::optional<QString> inline_value;
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); eq > 0) {
            inline_value = arg.mid(eq + 1);
            arg.truncate(eq);
        }
        // A value may begin with "-" (a negative nudge), so the next argument is always taken.
        const auto value = [&]() -> QString {
            if (inline_value) return *inline_value;
            if (i + 1 >= args.size()) throw UsageError{arg + QStringLiteral(" needs a value")};
            return args.at(++i);
        };
        const auto flag = [&]() {
            if (inline_value) throw UsageError{arg + QStringLiteral(" takes no value")};
            return true;
        };
        const auto allowed = [&](bool ok) {
            if (!ok) throw UsageError{arg + QStringLiteral(" does not apply to ") + command};
        };

        if (arg == QLatin1String("--log-json")) o.log_json = flag();
        else if (arg == QLatin1String("--method")) { allowed(names_job); method_text = value(); }
        else if (arg == QLatin1String("--names-file")) { allowed(names_job); o.names_file = value(); }
        else if (arg == QLatin1String("--tracks")) { allowed(names_job); o.tracks = whole_number(arg, value()); }
        else if (arg == QLatin1String("--cross")) { allowed(names_job); o.cross = flag(); }
        else if (arg == QLatin1String("--scramble")) { allowed(names_job); o.scramble = flag(); }
        else if (arg == QLatin1String("--seed")) { allowed(names_job); o.seed = seed(arg, value()); }
        else if (arg == QLatin1String("--edited-names")) { allowed(generate); o.edited_names_file = value(); }
        else if (arg == QLatin1String("--date")) { allowed(generate); o.date = fake_date(value()); }
        else if (arg == QLatin1String("--start-nudge")) { allowed(generate); o.start_nudge_secs = 60LL * whole_number(arg, value()); }
        else if (arg == QLatin1String("--end-nudge")) { allowed(generate); o.end_nudge_secs = 60LL * whole_number(arg, value()); }
        else if (arg == QLatin1String("--clean-first")) { allowed(generate); o.clean_first = flag(); }
        else if (arg == QLatin1String("--yes")) { allowed(!names_job); o.yes = flag(); }
        else throw UsageError{QStringLiteral("unknown option ") + arg};
    }

    if (positional.size() != 1)
        throw UsageError{(names_job ? QStringLiteral("give one history file") : QStringLiteral("give one folder"))
                         + (positional.isEmpty() ? QString() : QStringLiteral(", not: ") + positional.join(QLatin1Char(' ')))};
    o.path = positional.first();
    if (names_job) {
        // The window refuses such a file too; a mockup of it could never be found by the clean-up.
        if (!o.path.endsWith(QLatin1String(".nml"), Qt::CaseInsensitive)) throw UsageError{QStringLiteral("not an .nml file.")};
        o.method = method(method_text);
        if (o.method == NameMethod::txt_custom && o.names_file.isEmpty())
            throw UsageError{QStringLiteral("no custom txt file selected.")};
        if (o.tracks < 1) throw UsageError{QStringLiteral("--tracks must be at least 1")};
        if (!o.seed && !qEnvironmentVariableIsEmpty("QUILLORY_SEED"))
            seed(QStringLiteral("QUILLORY_SEED"), qEnvironmentVariable("QUILLORY_SEED"));
    }
    return o;
}

}  // namespace quillory::cli
