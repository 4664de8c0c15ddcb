/*
 * Turns the argument list into a CliOptions or throws UsageError, in which case nothing has been
 * started yet. The first argument picks the command, and that choice decides which rows of the
 * option table Qt's parser is told about. Qt splits the arguments, its complaints are reworded
 * here, and then the values are read and checked, followed by the single path and the combination
 * of name options. The order matters: help and version return before any option is looked at, and
 * the last checks need fields filled earlier.
 */
#include "cli/cli_options.h"

#include <QCommandLineParser>

namespace quillory::cli {

// Plain text that nothing derives from the option table below, so a change to an option has to be
// made in both. The extern declaration in the header gives this constant external linkage; a const
// at namespace scope would otherwise be private to its source file.
const char* const USAGE = R"(usage:
  quillory-cli preview  HISTORY.nml [common options]                      names -> stdout, one per line
  quillory-cli generate HISTORY.nml [common options] [generate options]   mockup path -> stdout
  quillory-cli cleanup  FOLDER [--dry | --yes] [--log-json]   --dry (or neither): only lists what would go
  quillory-cli --help | --version                       this text | the program's version

common options:
  --method M         claude (default), gemini, auto, shuffle_mix, word_scramble, txt_default, txt_custom
  --names-file F     the name list for --method txt_custom, one name per line
  --tracks N         number of tracks of the mockup, at least 1 (default 35)
  --cross            chaos booster: cross-track mix
  --scramble         chaos booster: word scramble
  --seed N           start the random draws from seed N (a whole number), so that the same
                     history, method, boosters, options and seed give the same names and mockup;
                     the environment variable QUILLORY_SEED does the same (--seed wins)
  --log-json         log lines on stderr as JSON objects {"tag": ..., "text": ...}; a wait on
                     an AI service as {"event": "waiting", "service": ..., "cancellable": ...}

generate options:
  --edited-names F   use these names (one per line, e.g. an edited preview) instead of the method
  --date Y-M-D       another date for the mockup's file name, e.g. 2023-12-31
  --start-nudge MIN  move every start time by MIN minutes (may be negative)
  --end-nudge MIN    move the last start time by MIN minutes (may be negative)
  --clean-first      first delete the earlier mockups of this history with what they made (the
                     links their records list); the folder's other mockups stay
  --own-links-folder put the links in one folder beside the mockup (named after it), so that
                     the mockup names no music folder
  --no-cover-art     leave the cover art id out of the played tracks' entries

cleanup options:
  --dry              list the mockups, links and files that would go; change nothing
  --yes              delete every mockup of the folder with its links, sidecar and record

exit status: 0 when the job did all it was asked, 1 when the job failed (see the log),
  2 for a usage error, 3 for a result with parts missing: a mockup some of whose links
  could not be made, or a clean-up that left links it meant to remove
)";

namespace {

// Which commands accept an option; applies() holds the meaning of each value.
enum class Scope { every_command, name_jobs, generate, cleanup };

struct OptionRule {
    const char* name;
    const char* value;  // nullptr for a flag
    Scope scope;
};

// A row here makes the parser accept the option and lets error messages recognise it, but
// parse_cli must still read its value into CliOptions. Names stand without dashes, as Qt reports
// them.
const OptionRule OPTIONS[] = {
    {"log-json", nullptr, Scope::every_command},
    {"method", "M", Scope::name_jobs},
    {"names-file", "F", Scope::name_jobs},
    {"tracks", "N", Scope::name_jobs},
    {"cross", nullptr, Scope::name_jobs},
    {"scramble", nullptr, Scope::name_jobs},
    {"seed", "N", Scope::name_jobs},
    {"edited-names", "F", Scope::generate},
    {"date", "Y-M-D", Scope::generate},
    {"start-nudge", "MIN", Scope::generate},
    {"end-nudge", "MIN", Scope::generate},
    {"clean-first", nullptr, Scope::generate},
    {"own-links-folder", nullptr, Scope::generate},
    {"no-cover-art", nullptr, Scope::generate},
    {"dry", nullptr, Scope::cleanup},
    {"yes", nullptr, Scope::cleanup},
};

// The pointer leads into the static table, so it stays valid for the whole run. It searches all
// scopes: a hit means the program knows the option, not that the current command takes it.
const OptionRule* find_option(const QString& name) {
    for (const OptionRule& rule : OPTIONS)
        if (name == QLatin1String(rule.name)) return &rule;
    return nullptr;
}

bool applies(Scope scope, Command command) {
    switch (scope) {
    case Scope::every_command: return true;
    // Testing against Cleanup alone is enough because Help and Version return from parse_cli
    // before any option is registered.
    case Scope::name_jobs: return command != Command::Cleanup;
    case Scope::generate: return command == Command::Generate;
    case Scope::cleanup: return command == Command::Cleanup;
    }
    return false;
}

// The option as the user wrote it, without its value: the parser names options without
// their dashes, and messages repeat what was typed.
QString as_written(const QStringList& args, const QString& name) {
    for (const QString& arg : args) {
        // Text without "=" comes back whole from section(), and "--tracks=5" gives "--tracks". The
        // first matching argument wins, and the double-dash form is the fallback when none
        // matches.
        const QString option = arg.section(QLatin1Char('='), 0, 0);
        if (option == QStringLiteral("--") + name || option == QStringLiteral("-") + name) return option;
    }
    return QStringLiteral("--") + name;
}

// A value the reader refuses is a usage error, in the reader's words.
template <class T>
T checked(Result<T> result) {
    // Throwing here lets the callers assign the value directly, with no test after each read.
    if (!result) throw UsageError{result.reason()};
    return *std::move(result);
}

// Qt's parser with the options of the command; one that belongs to another command stays
// unknown to it, so that it takes no value away from the arguments after it.
void parse_options(QCommandLineParser& parser, Command command, const QStringList& args) {
    // "-name" is read like "--name", so that a single dash never splits into letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionRule& rule : OPTIONS)
        if (applies(rule.scope, command))
            parser.addOption(QCommandLineOption(QLatin1String(rule.name), QString(),
                                                rule.value ? QLatin1String(rule.value) : QString()));
    // parse() takes the first entry for the program's name and skips it, so a name is put in front
    // and the command word is dropped. Unlike process(), it returns on an error instead of ending
    // the program, which leaves room for the checks below.
    const bool parsed = parser.parse(QStringList{QStringLiteral("quillory-cli")} + args.mid(1));

    // Qt's own messages differ from ours, so its complaints are told again in our words.
    const QString& command_word = args.first();
    // Unknown options come first because they explain more than what follows from them. With
    // "cleanup DIR --seed 5", --seed is not registered and 5 counts as a second path; the user
    // hears that --seed does not apply to cleanup, not that there are too many folders.
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().first();
        const QString option = as_written(args, name);
        if (find_option(name)) throw UsageError{option + QStringLiteral(" does not apply to ") + command_word};
        throw UsageError{QStringLiteral("unknown option ") + option};
    }
    const QStringList found = parser.optionNames();
    // Qt lists an option once per occurrence, so a missing value shows as a shortfall: "--tracks 5
    // --tracks" gives two occurrences but one value. Each name found was registered from the
    // table, so find_option cannot return null here.
    for (const QString& name : found) {
        // Only the last argument can miss its value: any other one is taken as the value.
        if (find_option(name)->value && parser.values(name).size() < found.count(name))
            throw UsageError{as_written(args, name) + QStringLiteral(" needs a value")};
    }
    if (!parsed) {
        // What is left is a flag given a value ("--cross=yes").
        for (const QString& arg : args.mid(1)) {
            const QString option = arg.section(QLatin1Char('='), 0, 0);
            // Equal sizes mean the argument has no "=" and so carries no attached value. For
            // "--cross=yes" the sizes are 7 and 11, and the check goes on to look up "cross".
            if (!option.startsWith(QLatin1Char('-')) || option.size() == arg.size()) continue;
            const QString name = option.mid(option.startsWith(QLatin1String("--")) ? 2 : 1);
            const OptionRule* rule = find_option(name);
            if (rule && !rule->value && found.contains(name))
                throw UsageError{option + QStringLiteral(" takes no value")};
        }
        // Any parse error the cases above do not explain is still refused, in Qt's own words.
        throw UsageError{parser.errorText()};
    }
}

}  // namespace

CliOptions parse_cli(const QStringList& args) {
    CliOptions o;
    if (args.isEmpty()) throw UsageError{QStringLiteral("no command given")};
    const QString& command = args.first();
    // The words for help match none of the assignments and leave the command at its default,
    // Command::Help; the last test only keeps them from being refused as unknown.
    if (command == QLatin1String("preview")) o.command = Command::Preview;
    else if (command == QLatin1String("generate")) o.command = Command::Generate;
    else if (command == QLatin1String("cleanup")) o.command = Command::Cleanup;
    else if (command == QLatin1String("--version")) o.command = Command::Version;
    else if (command != QLatin1String("--help") && command != QLatin1String("-h") && command != QLatin1String("help"))
        throw UsageError{QStringLiteral("unknown command \"") + command + QLatin1Char('"')};

    if (o.command == Command::Help || o.command == Command::Version) return o;  // whatever follows is passed over

    QCommandLineParser parser;
    parse_options(parser, o.command, args);
    // A later value overrides an earlier one, but every value given must be well formed.
    const auto last = [&parser](const char* name) {
        const QStringList values = parser.values(QLatin1String(name));
        return values.isEmpty() ? QString() : values.last();
    };
    // Hands every occurrence to take in command-line order, so each is checked and the last
    // assignment stands.
    const auto each = [&](const char* name, const auto& take) {
        for (const QString& value : parser.values(QLatin1String(name))) take(as_written(args, QLatin1String(name)), value);
    };

    const bool names_job = o.command != Command::Cleanup;
    o.log_json = parser.isSet(QStringLiteral("log-json"));
    // Options are read only under the commands that registered them, since Qt prints a warning
    // when asked about an option it does not know. The groups here must therefore match the scopes
    // in the table.
    if (names_job) {
        o.names.names_file = last("names-file");
        each("tracks", [&](const QString& option, const QString& value) { o.mockup.tracks = checked(read_tracks(option, value)); });
        o.names.cross = parser.isSet(QStringLiteral("cross"));
        o.names.scramble = parser.isSet(QStringLiteral("scramble"));
        each("seed", [&](const QString& option, const QString& value) { o.names.seed = checked(read_seed(option, value)); });
    }
    if (o.command == Command::Generate) {
        o.edited_names_file = last("edited-names");
        each("date", [&](const QString& option, const QString& value) { o.mockup.date = checked(read_date(option, value)); });
        each("start-nudge", [&](const QString& option, const QString& value) { o.mockup.start_nudge_secs = checked(read_nudge(option, value)); });
        each("end-nudge", [&](const QString& option, const QString& value) { o.mockup.end_nudge_secs = checked(read_nudge(option, value)); });
        // Without the flag, clean_first keeps the default that MockupOptions gives it.
        if (parser.isSet(QStringLiteral("clean-first"))) o.mockup.clean_first = CleanFirst::this_history;
        o.mockup.own_links_folder = parser.isSet(QStringLiteral("own-links-folder"));
        o.mockup.no_cover_art = parser.isSet(QStringLiteral("no-cover-art"));
    }
    // The command is tested first so that the parser is not asked about --yes elsewhere. Listing
    // is what happens when yes stays false, so --dry needs no field of its own and matters only as
    // a contradiction to --yes.
    o.yes = o.command == Command::Cleanup && parser.isSet(QStringLiteral("yes"));
    if (o.yes && parser.isSet(QStringLiteral("dry"))) throw UsageError{QStringLiteral("--dry and --yes exclude each other")};

    const QStringList positional = parser.positionalArguments();
    // Both none and several are refused, and the extra ones are repeated: "preview a.nml b.nml"
    // ends in "give one history file, not: a.nml b.nml".
    if (positional.size() != 1)
        throw UsageError{(names_job ? QStringLiteral("give one history file") : QStringLiteral("give one folder"))
                         + (positional.isEmpty() ? QString() : QStringLiteral(", not: ") + positional.join(QLatin1Char(' ')))};
    o.path = positional.first();
    if (names_job) {
        // The window refuses such a file too; a mockup of it could never be found by the clean-up.
        if (!has_history_file_name(o.path)) throw UsageError{NOT_A_HISTORY_FILE};
        const QStringList methods = parser.values(QStringLiteral("method"));
        if (!methods.isEmpty()) o.names.method = checked(read_method(methods.last()));
        // Judges the name options together, so it has to come after the names file, the boosters,
        // the seed and the method have been stored.
        if (const Result<void> runs = check_name_choice(o.names); !runs) throw UsageError{runs.reason()};
        // The variable is only checked here and its value is dropped; o.names.seed stays empty. A
        // given --seed skips the check, so a malformed variable cannot stop a run that does not
        // use it.
        if (!o.names.seed && !qEnvironmentVariableIsEmpty("QUILLORY_SEED"))
            (void)checked(read_seed(QStringLiteral("QUILLORY_SEED"), qEnvironmentVariable("QUILLORY_SEED")));
    }
    return o;
}

}  // namespace quillory::cli
