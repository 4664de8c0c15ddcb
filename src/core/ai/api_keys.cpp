#include "core/ai/api_keys.h"

#include "core/ai/json_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace quillory {

namespace {

QString config_path() { return cache_dir() + QStringLiteral("/config.json"); }

// What config.json holds, when it can be read and holds JSON at all.
std::optional<nlohmann::ordered_json> read_config() {
    QFile file(config_path());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    // Strict parse: strings must be valid UTF-8, nothing may follow the value.
    auto value = nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file holds secrets: the new content goes to a private temporary file in the
// same folder (mkstemp makes it 0600), which then replaces config.json in one rename,
// so no reader ever meets half a file and no one else can read it, not even briefly.
bool replace_file_privately(const QString& path, const std::string& bytes) {
    QByteArray temp = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    const bool written = ::fchmod(fd, 0600) == 0 && write_all(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(temp.constData(), QFile::encodeName(path).constData()) == 0) return true;
    ::unlink(temp.constData());
    return false;
}

}  // namespace

QString cache_dir() { return QDir::homePath() + QStringLiteral("/.config/sablewick-mockup"); }

QString get_api_key(const QString& name) {
    const QString from_env = qEnvironmentVariable(name.toLocal8Bit().constData()).trimmed();
    if (!from_env.isEmpty()) return from_env;
    const auto config = read_config();
    if (!config || !config->is_object()) return {};
    const auto member = config->find(name.toStdString());
    if (member == config->end() || !member->is_string()) return {};
    return QString::fromStdString(member->get_ref<const std::string&>()).trimmed();
}

QString get_setting(const QString& name, const QString& fallback) {
    const QString value = get_api_key(name);
    return value.isEmpty() ? fallback : value;
}

void save_api_key(const QString& name, const QString& value) {
    const QString dir = cache_dir();
    if (!QFileInfo(dir).isDir()) {
        if (!QDir().mkpath(QFileInfo(dir).path())) return;
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST) return;
    }
    nlohmann::ordered_json config = read_config().value_or(nlohmann::ordered_json::object());
    if (!config.is_object()) return;
    config[name.toStdString()] = value.trimmed().toStdString();
    replace_file_privately(config_path(), json_line(config));
}

}  // namespace quillory
