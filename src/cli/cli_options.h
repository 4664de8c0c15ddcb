#pragma once
// Command-line arguments of quillory-cli.

#include "core/choices/choices.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace quillory::cli {

enum class Command { Preview, Generate, Cleanup, Help, Version };

struct CliOptions {
    Command command = Command::Help;
    QString path;  // history file, or folder for cleanup

    // preview and generate; a seed of QUILLORY_SEED is left to the random source
    NameChoice names;
    MockupOptions mockup;  // a preview takes its track count only

    // generate
    QString edited_names_file;

    // cleanup: --yes; without it (or with --dry) only a list of what would go
    bool yes = false;

    bool log_json = false;
};

// A wrong command line; main prints the message and the usage text and exits with 2.
struct UsageError {
    QString message;
};

extern const char* const USAGE;

// Arguments without the program name: the command (or --help, --version), then its options
// and its one path, read by QCommandLineParser. A QUILLORY_SEED that is no seed is a usage
// error of preview and generate as well. Throws UsageError.
CliOptions parse_cli(const QStringList& args);

}  // namespace quillory::cli
