#include "core/ai/api_keys.h"

#include "core/ai/json_line.h"
#include "core/failure.h"
#include "core/support/write_all.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace quillory {

namespace {

using Json = nlohmann::ordered_json;

// Deeper than any setting ever is. A broken file may nest a hundred thousand levels,
// and the reader's copies and the one-line writer recurse through every level.
constexpr int MAX_NESTING = 512;

// Parses config.json's text strictly (valid UTF-8, nothing after the value), leaving out
// every member nested deeper than MAX_NESTING: its inner levels are never built, and the
// member itself is dropped once it ends, so the keys beside it survive.
Json parse_config(const QByteArray& bytes) {
    bool too_deep = false;
    const Json::parser_callback_t keep = [&too_deep](int depth, Json::parse_event_t event, Json&) {
        using Event = Json::parse_event_t;
        if ((event == Event::object_start || event == Event::array_start) && depth > MAX_NESTING) {
            too_deep = true;
            return false;
        }
        const bool member_ends = depth == 1 && (event == Event::value || event == Event::object_end || event == Event::array_end);
        if (member_ends && too_deep) {
            too_deep = false;
            return false;
        }
        return true;
    };
    Json value = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), keep);
    // The parser takes out only one dropped member per object.
    if (value.is_object())
        for (auto member = value.begin(); member != value.end();)
            member = member->is_discarded() ? value.erase(member) : std::next(member);
    return value;
}

QString config_path() { return cache_dir() + QStringLiteral("/config.json"); }

// The largest settings file read: a few keys and choices take a few hundred bytes.
constexpr qint64 MAX_CONFIG_BYTES = 1024 * 1024;

// What config.json holds, or why it cannot be read: only a regular file of at most
// MAX_CONFIG_BYTES, opened without blocking, so that a pipe cannot hang a job and a device
// cannot fill the memory. No file at all is no problem: the value is then empty.
struct Config {
    std::optional<Json> value;
    QString problem;
};

Config read_config_file() {
    const QString path = config_path();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        return {std::nullopt, path + QStringLiteral(" cannot be read: ") + system_error()};
    }
    struct stat st {};
    QByteArray bytes;
    QString problem;
    if (::fstat(fd, &st) != 0) problem = path + QStringLiteral(" cannot be read: ") + system_error();
    else if (!S_ISREG(st.st_mode)) problem = path + QStringLiteral(" is not a regular file");
    else if (st.st_size > MAX_CONFIG_BYTES) problem = path + QStringLiteral(" is larger than 1 MiB");
    else {
        bytes.resize(static_cast<qsizetype>(st.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) problem = path + QStringLiteral(" cannot be read: ") + system_error();
            if (n <= 0) break;
            done += n;
        }
        bytes.truncate(done);
    }
    ::close(fd);
    if (!problem.isEmpty()) return {std::nullopt, problem};
    try {
        return {parse_config(bytes), {}};
    } catch (const Json::parse_error& e) {
        // The parser counts the byte it stopped at from 1.
        const qsizetype at = std::min<qsizetype>(static_cast<qsizetype>(e.byte), bytes.size());
        const qsizetype line = 1 + bytes.left(std::max<qsizetype>(at - 1, 0)).count('\n');
        return {std::nullopt, path + QStringLiteral(" is not valid JSON: line %1").arg(line)};
    }
}

std::optional<Json> read_config() { return read_config_file().value; }

// The member of config.json, when the file holds a settings object with it.
std::optional<Json> config_member(const QString& name) {
    const std::optional<Json> config = read_config();
    if (!config || !config->is_object()) return std::nullopt;
    const auto member = config->find(name.toStdString());
    if (member == config->end()) return std::nullopt;
    return *member;
}

// The file at the end of a chain of symbolic links (the path itself when it is no link,
// also when nothing is there yet), or why a loop or a link that cannot be read leads nowhere.
Result<QByteArray> final_target(QByteArray path) {
    for (int hop = 0; hop < 40; ++hop) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        if (n < 0) {
            if (errno == EINVAL || errno == ENOENT) return path;
            return Reason{system_error()};
        }
        if (static_cast<std::size_t>(n) == sizeof target) return Reason{QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))};
        const QByteArray next(target, n);
        path = next.startsWith('/') ? next : path.left(path.lastIndexOf('/') + 1) + next;
    }
    return Reason{QString::fromLocal8Bit(std::strerror(ELOOP))};
}

// The file holds secrets: the new content goes to a private temporary file in the
// same folder (mkstemp makes it 0600), which then replaces the file in one rename,
// so no reader ever meets half a file and no one else can read it, not even briefly.
// A config.json kept as a link (into a dotfiles folder, say) stays a link: the file it
// leads to is the one replaced, from a temporary file in that file's folder.
Result<void> replace_file_privately(const QString& path, const std::string& bytes) {
    const Result<QByteArray> file = final_target(QFile::encodeName(path));
    if (!file) return Reason{file.reason()};
    QByteArray temp = *file + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return Reason{system_error()};
    QString error;
    if (::fchmod(fd, 0600) != 0) error = system_error();
    else if (const Result<void> written = write_all(fd, QByteArray::fromStdString(bytes)); !written) error = written.reason();
    else if (::fsync(fd) != 0) error = system_error();
    if (::close(fd) != 0 && error.isEmpty()) error = system_error();
    if (error.isEmpty() && ::rename(temp.constData(), file->constData()) == 0) return {};
    if (error.isEmpty()) error = system_error();
    ::unlink(temp.constData());
    return Reason{error};
}

// Sets one member of config.json, keeping every other member and the order read; the reason
// is why the file could not be written.
Result<void> save_member(const QString& name, Json value) {
    const QString dir = cache_dir();
    if (!QFileInfo(dir).isDir()) {
        if (!QDir().mkpath(QFileInfo(dir).path()))
            return Reason{QStringLiteral("cannot make the folder ") + QFileInfo(dir).path()};
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0) {
            const QString error = system_error();
            if (!QFileInfo(dir).isDir()) return Reason{error};  // another program may have just made it
        }
    }
    Json config = read_config().value_or(Json::object());
    // Anything else in the file is the user's, not to be written over with an object.
    if (!config.is_object()) return Reason{QStringLiteral("it holds no settings object")};
    config[name.toStdString()] = std::move(value);
    return replace_file_privately(config_path(), json_line(config));
}

}  // namespace

QString cache_dir() { return QDir::homePath() + QStringLiteral("/.config/sablewick-mockup"); }

QString config_file_problem() { return read_config_file().problem; }

QString get_api_key(const QString& name) {
    const QString from_env = qEnvironmentVariable(name.toLocal8Bit().constData()).trimmed();
    if (!from_env.isEmpty()) return from_env;
    const std::optional<Json> member = config_member(name);
    if (!member || !member->is_string()) return {};
    return QString::fromStdString(member->get_ref<const std::string&>()).trimmed();
}

QString get_setting(const QString& name, const QString& fallback) {
    const QString value = get_api_key(name);
    return value.isEmpty() ? fallback : value;
}

bool get_flag(const QString& name) {
    const std::optional<Json> member = config_member(name);
    return member && member->is_boolean() && member->get<bool>();
}

Result<void> save_api_key(const QString& name, const QString& value) {
    return save_member(name, Json(value.trimmed().toStdString()));
}

Result<void> save_flag(const QString& name, bool on) { return save_member(name, Json(on)); }

}  // namespace quillory
